// Test images, maps, spans and kernel lists for the Catmull-Rom and f64 row
// kernels, and the check that runs a kernel against a per-pixel reference.
//
// Images are held in logical rows; a flipped image stores them bottom-up
// and so has a negative row step. Rows are padded by a few bytes so that
// steps are no multiple of the sample size. A check compares every byte of
// the destination, padding and rows outside the spans included, so a write
// outside the spans or into the fourth sample of 3of4ch shows up.
#ifndef QMV_TESTS_WARP_KERNELS_CATMULL_ROM_FIXTURE_H
#define QMV_TESTS_WARP_KERNELS_CATMULL_ROM_FIXTURE_H

#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/warp/samples.h"
#include "warp/contract.h"

namespace qmv::crtest {

using testing::layout_is_planar;
using testing::layout_pixel_samples;
using testing::layout_planes;
using testing::layout_written_samples;

template <class T>
struct Image {
    int32_t width = 0, height = 0, layout = 0;
    bool flipped = false;
    int32_t stored_step = 0;  // bytes per stored row
    std::vector<std::vector<unsigned char>> store;
    mutable std::vector<void*> plane_args;

    Image(int32_t w, int32_t h, int32_t lay, bool flip = false, int32_t pad = 3)
        : width(w), height(h), layout(lay), flipped(flip) {
        stored_step = w * layout_pixel_samples(lay) * static_cast<int32_t>(sizeof(T)) + pad;
        store.assign(layout_planes(lay), std::vector<unsigned char>(static_cast<size_t>(stored_step) * h));
    }

    int32_t step() const { return flipped ? -stored_step : stored_step; }
    unsigned char* row0(int32_t p) {
        return store[p].data() + (flipped ? static_cast<ptrdiff_t>(height - 1) * stored_step : 0);
    }
    const unsigned char* row0(int32_t p) const { return const_cast<Image*>(this)->row0(p); }

    unsigned char* addr(int32_t c, int32_t x, int32_t y) {
        const ptrdiff_t row = static_cast<ptrdiff_t>(y) * step();
        if (layout_is_planar(layout)) return row0(c) + row + static_cast<ptrdiff_t>(x) * sizeof(T);
        return row0(0) + row + (static_cast<ptrdiff_t>(x) * layout_pixel_samples(layout) + c) * sizeof(T);
    }
    T get(int32_t c, int32_t x, int32_t y) const {
        T v;
        memcpy(&v, const_cast<Image*>(this)->addr(c, x, y), sizeof(T));
        return v;
    }
    void set(int32_t c, int32_t x, int32_t y, T v) { memcpy(addr(c, x, y), &v, sizeof(T)); }

    // Samples a pixel holds in memory (3of4ch: four) or planes.
    int32_t stored_channels() const {
        return layout_is_planar(layout) ? layout_planes(layout) : layout_pixel_samples(layout);
    }

    // The kernel's source argument.
    const void* src_arg() const {
        if (!layout_is_planar(layout)) return row0(0);
        plane_args.clear();
        for (int32_t p = 0; p < layout_planes(layout); ++p) plane_args.push_back(const_cast<Image*>(this)->row0(p));
        return plane_args.data();
    }
    // The kernel's destination argument for a first row; planar layouts
    // fill `holder` with plane addresses at that row.
    void* dst_arg(int32_t yFirst, std::vector<void*>& holder) {
        const ptrdiff_t row = static_cast<ptrdiff_t>(yFirst) * step();
        if (!layout_is_planar(layout)) return row0(0) + row;
        holder.clear();
        for (int32_t p = 0; p < layout_planes(layout); ++p) holder.push_back(row0(p) + row);
        return holder.data();
    }
};

// Random bytes everywhere (padding and the fourth samples included), then
// samples of the type's range. Float images mix ordinary values with tiny
// ones down into the subnormals, so that results near zero occur.
template <class T>
void fill_random(Image<T>& img, uint32_t seed) {
    std::mt19937 rng(seed);
    for (auto& plane : img.store)
        for (auto& b : plane) b = static_cast<unsigned char>(rng());
    std::uniform_real_distribution<double> wide(-1000.0, 1000.0), tiny(-1e-37, 1e-37);
    for (int32_t y = 0; y < img.height; ++y)
        for (int32_t x = 0; x < img.width; ++x)
            for (int32_t c = 0; c < img.stored_channels(); ++c) {
                if constexpr (sizeof(T) == 1 || sizeof(T) == 2) {
                    img.set(c, x, y, static_cast<T>(rng()));
                } else {
                    img.set(c, x, y, static_cast<T>(rng() % 4 == 0 ? tiny(rng) : wide(rng)));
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
// reference: ref(src, c, sx, sy, &value) gives channel (plane) c of a pixel,
// or false to leave the pixel as it was. Also checks the plane-address
// array the kernel got is unchanged.
template <class T, class Ref>
void expect_matches_reference(const KernelCase& kc, const Image<T>& src, const Image<T>& dst0, int32_t yFirst,
                              const std::vector<WarpRowSpan>& spans, const AffineCoeffs& inverse, Ref&& ref) {
    SCOPED_TRACE(kc.name);
    Image<T> expected = dst0, actual = dst0;
    const int32_t channels = layout_written_samples(src.layout);
    for_each_position(yFirst, static_cast<int32_t>(spans.size()), spans.data(), inverse,
                      [&](int32_t y, int32_t x, double sx, double sy) {
        for (int32_t c = 0; c < channels; ++c) {
            T v;
            if (ref(src, c, sx, sy, &v)) expected.set(c, x, y, v);
        }
    });
    std::vector<void*> holder;
    void* dst = actual.dst_arg(yFirst, holder);
    const std::vector<void*> holder_before = holder;
    const int32_t yLast = yFirst + static_cast<int32_t>(spans.size()) - 1;
    kc.kernel(src.src_arg(), dst, src.step(), actual.step(), yFirst, yLast, spans.data(), &inverse,
              SourceLimits{src.width - 1, src.height - 1}, nullptr);
    EXPECT_EQ(holder, holder_before) << "plane-address array written";
    for (size_t p = 0; p < actual.store.size(); ++p) {
        const auto& a = actual.store[p];
        const auto& e = expected.store[p];
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] != e[i]) {
                const size_t row = i / static_cast<size_t>(actual.stored_step);
                ADD_FAILURE() << "plane " << p << " stored row " << row << " byte "
                              << i % static_cast<size_t>(actual.stored_step) << ": got " << int(a[i])
                              << ", expected " << int(e[i]);
                return;
            }
        }
    }
}

// One pixel at exact position (sx, sy): a 1x1 destination whose map is
// the constant (sx, sy). Returns the written channels (planes).
template <class T>
std::vector<T> probe(WarpRowKernel kernel, const Image<T>& src, double sx, double sy) {
    Image<T> dst(1, 1, src.layout);
    fill_random(dst, 99);
    const WarpRowSpan span{0, 0};
    const AffineCoeffs m{0.0, 0.0, sx, 0.0, 0.0, sy};
    std::vector<void*> holder;
    kernel(src.src_arg(), dst.dst_arg(0, holder), src.step(), dst.step(), 0, 0, &span, &m,
           SourceLimits{src.width - 1, src.height - 1}, nullptr);
    std::vector<T> out;
    for (int32_t c = 0; c < layout_written_samples(src.layout); ++c) out.push_back(dst.get(c, 0, 0));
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
