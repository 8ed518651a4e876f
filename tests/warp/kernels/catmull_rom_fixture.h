// Images of one sample type, maps, spans and the subjects of the Catmull-Rom
// and f64 row-kernel tests, and the check that runs a kernel against a
// per-pixel reference.
//
// A flipped image stores its rows bottom-up and so has a negative row step.
// Rows are padded by a few bytes so that steps are no multiple of the
// sample size. A check compares every byte of
// the destination, padding and rows outside the spans included, so a write
// outside the spans or into the fourth sample of 3of4ch shows up.
#ifndef QMV_TESTS_WARP_KERNELS_CATMULL_ROM_FIXTURE_H
#define QMV_TESTS_WARP_KERNELS_CATMULL_ROM_FIXTURE_H

#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/warp/warp_image.h"
#include "warp/contract.h"

namespace qmv::crtest {

using testing::layout_is_planar;
using testing::layout_written_samples;
using testing::WarpImage;

template <class T>
constexpr int32_t type_group_of() {
    return std::is_same_v<T, uint8_t> ? type_u8 : std::is_same_v<T, float> ? type_f32
                                                : std::is_same_v<T, uint16_t> ? type_u16 : type_f64;
}

// An image of samples of type T, its rows `padding` bytes longer than their
// pixels, and stored bottom-up when `flipped`.
template <class T>
WarpImage image(int32_t w, int32_t h, int32_t layout, bool flipped = false, int32_t padding = 3) {
    return WarpImage(make_pixel_format(type_group_of<T>(), layout), w, h, padding, 0,
                     flipped ? testing::RowOrder::bottom_up : testing::RowOrder::top_down);
}

// Random bytes everywhere (padding and the fourth samples included), then
// samples of the type's range. Float images mix ordinary values with tiny
// ones down into the subnormals, so that results near zero occur.
inline void fill_random(WarpImage& img, uint32_t seed) {
    std::mt19937 rng(seed);
    for (auto& plane : img.planes)
        for (auto& b : plane) b = static_cast<unsigned char>(rng());
    std::uniform_real_distribution<double> wide(-1000.0, 1000.0), tiny(-1e-37, 1e-37);
    for (int32_t y = 0; y < img.height; ++y)
        for (int32_t x = 0; x < img.width; ++x)
            for (int32_t c = 0; c < img.samples; ++c) {
                if (img.type == type_u8) {
                    img.set_as(c, x, y, static_cast<uint8_t>(rng()));
                } else if (img.type == type_u16) {
                    img.set_as(c, x, y, static_cast<uint16_t>(rng()));
                } else {
                    const double v = rng() % 4 == 0 ? tiny(rng) : wide(rng);
                    if (img.type == type_f32) {
                        img.set_as(c, x, y, static_cast<float>(v));
                    } else {
                        img.set_as(c, x, y, v);
                    }
                }
            }
}

// Destination-to-source map: turn by `angle` radians and scale by `scale`
// about the destination centre, which lands on the source centre, then
// shift by (dx, dy).
inline AffineCoeffs turn_map(double angle, double scale, int32_t dstW, int32_t dstH, int32_t srcW, int32_t srcH,
                             double dx = 0.0, double dy = 0.0) {
    AffineCoeffs m;
    m.c0 = scale * cos(angle);
    m.c1 = -scale * sin(angle);
    m.c3 = scale * sin(angle);
    m.c4 = scale * cos(angle);
    const double cx = (dstW - 1) / 2.0, cy = (dstH - 1) / 2.0;
    m.c2 = (srcW - 1) / 2.0 - (m.c0 * cx + m.c1 * cy) + dx;
    m.c5 = (srcH - 1) / 2.0 - (m.c3 * cx + m.c4 * cy) + dy;
    return m;
}

// The kernels' row walk: row base (yFirst*c1 + c2, yFirst*c4 + c5) plus
// (c1, c4) per row; first*c0 + base, then plus (c0, c3) per pixel.
template <class Fn>
void for_each_position(int32_t yFirst, int32_t rows, const WarpRowSpan* spans, const AffineCoeffs& m, Fn&& fn) {
    double bx = static_cast<double>(yFirst) * m.c1 + m.c2;
    double by = static_cast<double>(yFirst) * m.c4 + m.c5;
    for (int32_t i = 0; i < rows; ++i) {
        if (spans[i].last >= spans[i].first) {
            double sx = static_cast<double>(spans[i].first) * m.c0 + bx;
            double sy = static_cast<double>(spans[i].first) * m.c3 + by;
            for (int32_t x = spans[i].first; x <= spans[i].last; ++x) {
                fn(yFirst + i, x, sx, sy);
                sx += m.c0;
                sy += m.c3;
            }
        }
        bx += m.c1;
        by += m.c4;
    }
}

// Spans of rows yFirst..yFirst+rows-1 over columns 0..dstW-1: the pixels
// whose walked position lies in [lo, xMax + hi] x [lo, yMax + hi]. Row
// `empty_row` (if in range) is made empty.
inline std::vector<WarpRowSpan> spans_inside(const AffineCoeffs& m, int32_t yFirst, int32_t rows, int32_t dstW,
                                             int32_t xMax, int32_t yMax, double lo, double hi, int32_t empty_row) {
    std::vector<WarpRowSpan> all(rows, WarpRowSpan{0, dstW - 1}), spans(rows, WarpRowSpan{1, 0});
    for_each_position(yFirst, rows, all.data(), m, [&](int32_t y, int32_t x, double sx, double sy) {
        if (sx < lo || sy < lo || sx > xMax + hi || sy > yMax + hi) return;
        WarpRowSpan& s = spans[y - yFirst];
        if (s.last < s.first) s = {x, x};
        s.last = x;
    });
    if (empty_row >= 0 && empty_row < rows) spans[empty_row] = {5, 4};
    return spans;
}

// A kernel under test and the arithmetic it must follow.
struct KernelCase {
    std::string name;
    WarpRowKernel kernel;
    bool vector;  // the SSSE3/SSE4.1/AVX arithmetic rather than the SSE2 one
};

// A `testref` row kernel, which takes no scratch row, as a table entry.
template <auto Row>
void as_table_entry(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst, int32_t yLast,
                    const WarpRowSpan* spans, const AffineCoeffs* inverse, SourceLimits limits, float*) {
    Row(src, dst, srcStep, dstStep, yFirst, yLast, spans, inverse, limits);
}

// Rows::row<L> for a layout L known only at run time.
template <class Rows>
WarpRowKernel testref_kernel(int32_t layout) {
    static constexpr WarpRowKernel kernels[kLayoutCount] = {
        &as_table_entry<Rows::template row<0>>, &as_table_entry<Rows::template row<1>>,
        &as_table_entry<Rows::template row<2>>, &as_table_entry<Rows::template row<3>>,
        &as_table_entry<Rows::template row<4>>, &as_table_entry<Rows::template row<5>>};
    return kernels[layout];
}

// What a test of these kernels runs on: one of the two arithmetic variants,
// compiled into the test as the `testref` build, or one build's table.
struct KernelSubject {
    const char* name;
    int build;    // the build's index, or kVariantSubject
    bool vector;  // the SSSE3/SSE4.1/AVX arithmetic rather than the SSE2 one
};
constexpr int kVariantSubject = -1;

inline std::vector<KernelSubject> kernel_subjects() {
    std::vector<KernelSubject> subjects = {{"variant_sse2", kVariantSubject, false},
                                           {"variant_vector", kVariantSubject, true}};
    for (const testing::BuildInfo& build : testing::kAllBuilds)
        subjects.push_back({build.name, build.index, build.index != 0});
    return subjects;
}

// The subject's kernel for (pixel_format, code): its variant, or the entry
// of its build's table.
inline KernelCase kernel_of(const KernelSubject& subject, WarpRowKernel sse2_variant, WarpRowKernel vector_variant,
                            int32_t pixel_format, int32_t code) {
    if (subject.build == kVariantSubject)
        return {subject.name, subject.vector ? vector_variant : sse2_variant, subject.vector};
    const auto& table = *QMV_PER_BUILD(warp_kernel_table)[subject.build];
    return {subject.name, table[warp_kernel_index(pixel_format, code)], subject.vector};
}

// Runs a test on every subject; a build this processor cannot run is
// reported as skipped.
class KernelSubjects : public ::testing::TestWithParam<KernelSubject> {
protected:
    void SetUp() override {
        if (subject.build != kVariantSubject && !testing::build_runnable(subject.build))
            GTEST_SKIP() << "this processor cannot run the " << subject.name << " build";
    }

    const KernelSubject subject = GetParam();
};

inline void PrintTo(const KernelSubject& subject, std::ostream* os) { *os << subject.name; }

#define QMV_INSTANTIATE_PER_SUBJECT(suite)                                                       \
    INSTANTIATE_TEST_SUITE_P(Kernels, suite, ::testing::ValuesIn(::qmv::crtest::kernel_subjects()), \
                             ::qmv::testing::ParamName())

// A whole warp: the source turned by `angle` and scaled about the
// destination centre, shifted by (dx, dy), over the spans of rows
// kFirstRow .. dstH - 3 (row 3 empty) whose positions lie within `margin`
// outside the source.
struct WarpCase {
    static constexpr int32_t kFirstRow = 2;

    const char* what;
    int32_t srcW, srcH, dstW, dstH;
    double angle, scale, dx, dy;
    double margin;
    bool flipped;  // destination rows bottom-up: a negative step

    AffineCoeffs map() const { return turn_map(angle, scale, dstW, dstH, srcW, srcH, dx, dy); }
    std::vector<WarpRowSpan> spans(const AffineCoeffs& m, double reach) const {
        return spans_inside(m, kFirstRow, dstH - 4, dstW, srcW - 1, srcH - 1, -reach, reach, 3);
    }
};

// Runs `kernel` over the spans and compares the whole destination with the
// reference: ref(src, c, sx, sy, &value) gives channel (plane) c of a pixel
// as a T, or false to leave the pixel as it was. Also checks the
// plane-address array the kernel got is unchanged.
template <class T, class Ref>
void expect_matches_reference(const KernelCase& kc, const WarpImage& src, const WarpImage& dst0, int32_t yFirst,
                              const std::vector<WarpRowSpan>& spans, const AffineCoeffs& inverse, Ref&& ref) {
    SCOPED_TRACE(kc.name);
    WarpImage expected = dst0, actual = dst0;
    const int32_t channels = layout_written_samples(src.layout);
    for_each_position(yFirst, static_cast<int32_t>(spans.size()), spans.data(), inverse,
                      [&](int32_t y, int32_t x, double sx, double sy) {
        for (int32_t c = 0; c < channels; ++c) {
            T v;
            if (ref(src, c, sx, sy, &v)) expected.set_as(c, x, y, v);
        }
    });
    testing::KernelDestination dst(actual, yFirst);
    const std::vector<void*> planes_before = dst.moved;
    const int32_t yLast = yFirst + static_cast<int32_t>(spans.size()) - 1;
    kc.kernel(src.arg(), dst.arg, src.step, actual.step, yFirst, yLast, spans.data(), &inverse,
              SourceLimits{src.width - 1, src.height - 1}, nullptr);
    EXPECT_EQ(dst.moved, planes_before) << "plane-address array written";
    for (size_t p = 0; p < actual.planes.size(); ++p) {
        const auto& a = actual.planes[p];
        const auto& e = expected.planes[p];
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] != e[i]) {
                const size_t row = i / static_cast<size_t>(actual.row_bytes);
                ADD_FAILURE() << "plane " << p << " stored row " << row << " byte "
                              << i % static_cast<size_t>(actual.row_bytes) << ": got " << int(a[i])
                              << ", expected " << int(e[i]);
                return;
            }
        }
    }
}

// One pixel at exact position (sx, sy): a 1x1 destination whose map is
// the constant (sx, sy), holding random samples or every sample `before`.
// Returns the written channels (planes).
template <class T>
std::vector<T> probe(WarpRowKernel kernel, const WarpImage& src, double sx, double sy,
                     std::optional<T> before = std::nullopt) {
    WarpImage dst = image<T>(1, 1, src.layout);
    fill_random(dst, 99);
    if (before) dst.fill([&](int32_t, int32_t, int32_t) { return static_cast<double>(*before); });
    const WarpRowSpan span{0, 0};
    const AffineCoeffs m{0.0, 0.0, sx, 0.0, 0.0, sy};
    testing::KernelDestination d(dst, 0);
    kernel(src.arg(), d.arg, src.step, dst.step, 0, 0, &span, &m, SourceLimits{src.width - 1, src.height - 1},
           nullptr);
    std::vector<T> out;
    for (int32_t c = 0; c < layout_written_samples(src.layout); ++c) out.push_back(dst.get_as<T>(c, 0, 0));
    return out;
}

template <class T>
uint64_t bits_of(T v) {
    uint64_t b = 0;
    memcpy(&b, &v, sizeof(T));
    return b;
}

}  // namespace qmv::crtest

#endif  // QMV_TESTS_WARP_KERNELS_CATMULL_ROM_FIXTURE_H
