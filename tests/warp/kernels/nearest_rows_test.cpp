// The nearest kernels walk two rows at a time and copy whole pixels by byte
// offsets; their bytes must be those of the walk one pixel at a time, kept
// here as the reference: every format, every build, random maps and spans
// (rows of different lengths, empty and single-pixel spans, an odd number
// of rows), cells on the image's first and last columns and rows, maps
// shrinking far below a pixel, negative row steps, row steps and cells
// beyond the 16-bit offsets.
#include <emmintrin.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "tests/warp/kernels/kernel_calls.h"

namespace qmv {
namespace {

using testing::FormatInfo;
using testing::TestImage;

int32_t cell_of(double biased) { return _mm_cvttsd_si32(_mm_set_sd(biased)); }

// An image as a kernel sees it: row 0 first in memory, or (flipped) last,
// reached through a negative step.
struct ImageView {
    TestImage* image;
    bool flipped;

    int32_t row(int32_t j) const { return flipped ? image->height - 1 - j : j; }
    unsigned char* at(int32_t c, int32_t i, int32_t j) const { return image->at(c, i, row(j)); }
    int32_t step() const { return flipped ? -image->step : image->step; }
    // The kernel argument with row `first` at the origin (planar: an array
    // of the planes, kept in `planes`).
    void* arg(int32_t first, std::vector<void*>& planes) const {
        planes.clear();
        for (int32_t p = 0; p < image->planes; ++p) planes.push_back(image->at(p, 0, row(first)));
        return image->planar() ? static_cast<void*>(planes.data()) : planes[0];
    }
};

// Empties the rows in which a cell leaves the source, as the engines do,
// so that the kernels get spans they accept.
void keep_rows_inside(std::vector<WarpRowSpan>& spans, int32_t yFirst, const AffineCoeffs& m, int32_t w, int32_t h) {
    double base_x = static_cast<double>(yFirst) * m.c1 + m.c2;
    double base_y = static_cast<double>(yFirst) * m.c4 + m.c5;
    for (WarpRowSpan& span : spans) {
        double sx = static_cast<double>(span.first) * m.c0 + base_x;
        double sy = static_cast<double>(span.first) * m.c3 + base_y;
        sx = sx + 0.5;
        sy = sy + 0.5;
        for (int64_t x = span.first; x <= span.last; ++x) {
            const int32_t i = cell_of(sx), j = cell_of(sy);
            if (i < 0 || i >= w || j < 0 || j >= h) span = WarpRowSpan{1, 0};
            sx += m.c0;
            sy += m.c3;
        }
        base_x += m.c1;
        base_y += m.c4;
    }
}

// The walk one pixel at a time: the row base gains (c1, c4) per row, the
// span start first*c0 + base then 0.5, then (c0, c3) per pixel; each
// written sample is copied from the cell trunc(s + 0.5).
void reference_rows(const ImageView& src, const ImageView& dst, int32_t yFirst, const std::vector<WarpRowSpan>& spans,
                    const AffineCoeffs& m) {
    const TestImage& s = *src.image;
    double base_x = static_cast<double>(yFirst) * m.c1 + m.c2;
    double base_y = static_cast<double>(yFirst) * m.c4 + m.c5;
    for (size_t r = 0; r < spans.size(); ++r) {
        const WarpRowSpan span = spans[r];
        if (span.last >= span.first) {
            double sx = static_cast<double>(span.first) * m.c0 + base_x;
            double sy = static_cast<double>(span.first) * m.c3 + base_y;
            sx = sx + 0.5;
            sy = sy + 0.5;
            for (int32_t x = span.first; x <= span.last; ++x) {
                const int32_t i = cell_of(sx), j = cell_of(sy);
                for (int32_t c = 0; c < s.channels; ++c) {
                    memcpy(dst.at(c, x, yFirst + static_cast<int32_t>(r)), src.at(c, i, j), s.sample_size);
                }
                sx += m.c0;
                sy += m.c3;
            }
        }
        base_x += m.c1;
        base_y += m.c4;
    }
}

struct KernelCase {
    int32_t src_w, src_h, src_padding;
    bool src_flipped, dst_flipped;
    int32_t dst_w, dst_h, yFirst;
    AffineCoeffs m;
    std::vector<WarpRowSpan> spans;  // rows yFirst.. of the destination
};

// Runs the case through `kernel` and through the reference on copies of
// the same images; true when every byte of the destinations agrees.
bool same_as_reference(WarpRowKernel kernel, const FormatInfo& format, const KernelCase& c, std::mt19937& rng) {
    TestImage src(format.type_group, format.layout, c.src_w, c.src_h, 0, c.src_padding);
    src.fill([&](int32_t, int32_t, int32_t) { return testing::random_sample(format.type_group, rng()); });
    TestImage dst(format.type_group, format.layout, c.dst_w, c.dst_h, 0x5C, 1);
    TestImage expected = dst;
    const ImageView from{&src, c.src_flipped};
    reference_rows(from, ImageView{&expected, c.dst_flipped}, c.yFirst, c.spans, c.m);
    std::vector<void*> src_planes, dst_planes;
    const ImageView to{&dst, c.dst_flipped};
    std::vector<float> scratch(2 * static_cast<size_t>(c.dst_w) + 1);
    kernel(from.arg(0, src_planes), to.arg(c.yFirst, dst_planes), from.step(), to.step(), c.yFirst,
           c.yFirst + static_cast<int32_t>(c.spans.size()) - 1, c.spans.data(), &c.m,
           SourceLimits{c.src_w - 1, c.src_h - 1}, scratch.data());
    return dst.same_bytes(expected);
}

class CaseMaker {
public:
    explicit CaseMaker(uint32_t seed) : rng_(seed) {}
    std::mt19937& rng() { return rng_; }

    KernelCase make(int kind) {
        KernelCase c;
        c.src_w = static_cast<int32_t>(integer(1, 40));
        c.src_h = static_cast<int32_t>(integer(1, 40));
        c.src_padding = coin() ? 0 : static_cast<int32_t>(integer(1, 9));
        if (integer(0, 9) == 0) {  // a row step beyond 16 bits
            c.src_h = static_cast<int32_t>(integer(1, 3));
            c.src_padding = static_cast<int32_t>(integer(32700, 33000));
        }
        c.src_flipped = integer(0, 3) == 0;
        c.dst_flipped = integer(0, 5) == 0;
        c.dst_w = static_cast<int32_t>(integer(1, 60));
        c.dst_h = static_cast<int32_t>(integer(1, 40));
        const double w = c.src_w, h = c.src_h;
        if (kind == 0) {  // turned, scaled and sheared about the centres
            const double a = unit() * 6.2831853, scale = 0.25 + unit() * 3;
            const double cs = cos(a) / scale, sn = sin(a) / scale, shear = (unit() - 0.5) * 0.6;
            c.m = {cs, -sn + shear, 0, sn, cs, 0};
            c.m.c2 = (w - 1) / 2 - c.m.c0 * (c.dst_w - 1) / 2 - c.m.c1 * (c.dst_h - 1) / 2 + (unit() - 0.5) * 4;
            c.m.c5 = (h - 1) / 2 - c.m.c3 * (c.dst_w - 1) / 2 - c.m.c4 * (c.dst_h - 1) / 2 + (unit() - 0.5) * 4;
        } else if (kind == 1) {  // shrinking far below a pixel, anywhere over the source
            const double tiny = pow(10.0, -15 + unit() * 6);
            c.m = {(unit() - 0.5) * tiny, (unit() - 0.5) * tiny, unit() * (w + 0.9) - 1.4,
                   (unit() - 0.5) * tiny, (unit() - 0.5) * tiny, unit() * (h + 0.9) - 1.4};
        } else {  // rows along the source's first or last row or column, whole pixels and halves off
            const bool forward = coin();
            const double run = forward ? 1 : -1, drift = (unit() - 0.5) * 1e-3;
            const auto near_edge = [&](double max) {
                const double at[] = {-1.4999, -0.5, 0, 0.5, max - 0.5, max, max + 0.4999};
                return at[integer(0, 6)];
            };
            if (coin()) {
                c.m = {run, 0, forward ? 0 : w - 1, 0, drift, near_edge(h - 1)};
                c.dst_w = c.src_w;
            } else {
                c.m = {0, drift, near_edge(w - 1), run, 0, forward ? 0 : h - 1};
                c.dst_w = c.src_h;
            }
        }
        c.yFirst = static_cast<int32_t>(integer(0, c.dst_h - 1));
        const int32_t rows = static_cast<int32_t>(integer(1, c.dst_h - c.yFirst));
        for (int32_t r = 0; r < rows; ++r) {
            int32_t first = static_cast<int32_t>(integer(0, c.dst_w - 1));
            int32_t last = static_cast<int32_t>(integer(first - 2, c.dst_w - 1));
            if (coin()) first = 0, last = c.dst_w - 1;  // whole rows, pairs of equal length
            c.spans.push_back(WarpRowSpan{first, last});
        }
        keep_rows_inside(c.spans, c.yFirst, c.m, c.src_w, c.src_h);
        return c;
    }

private:
    int64_t integer(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng_); }
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }
    bool coin() { return (rng_() & 1) != 0; }
    std::mt19937 rng_;
};

TEST(NearestRows, EveryFormatGivesTheBytesOfTheWalkOnePixelAtATime) {
    CaseMaker maker(41);
    for (int trial = 0; trial < 300; ++trial) {
        const KernelCase c = maker.make(trial % 3);
        for (const auto& format : testing::kernel_formats()) {
            for (const auto& build : testing::runnable_builds()) {
                const WarpRowKernel kernel = testing::table_kernel(build.index, format.type_group, format.layout, nearest);
                ASSERT_TRUE(same_as_reference(kernel, format, c, maker.rng()))
                    << "trial " << trial << " " << format.name << " " << build.name;
            }
        }
    }
}

// Cells beyond 2^15 with a short row step: a source one or two pixels wide
// and 40000 rows tall, read down its columns by rows of 40000 pixels, each
// row (and so each pair of rows) reaching past row 32767 from some column
// on, and rows that stop just short of it.
TEST(NearestRows, CellsBeyondSixteenBitsOnAShortStep) {
    std::mt19937 rng(7);
    for (const auto& format : testing::kernel_formats()) {
        for (int32_t width : {1, 2}) {
            KernelCase c{width, 40000, 0, false, false, 40000, 4, 0, {0, 0.5, 0, 1, 0, 0}, {}};
            // Rows 0 and 1 reach cells 32765 and 32766, the last the offsets take.
            c.spans = {{0, 32765}, {1, 32766}, {20000, 39999}, {5, 39990}};
            if (width == 1) c.m.c1 = 0;
            for (const auto& build : testing::runnable_builds()) {
                const WarpRowKernel kernel = testing::table_kernel(build.index, format.type_group, format.layout, nearest);
                EXPECT_TRUE(same_as_reference(kernel, format, c, rng)) << format.name << " " << build.name;
            }
        }
    }
}

}  // namespace
}  // namespace qmv
