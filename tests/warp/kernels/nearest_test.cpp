// Nearest row kernels: the rounding of positions, the row walk over empty
// rows, exact copies of every format, f32 bits, the same bytes in every
// build, and the bytes of the walk one pixel at a time (kept here as the
// reference) on random maps and spans: the kernels walk two rows at a time
// and copy whole pixels by byte offsets.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/warp/kernels/kernel_calls.h"
#include "tests/warp/nearest_cells.h"

namespace qmv {
namespace {

using testing::run_kernel;
using testing::SpanRows;
using testing::table_kernel;
using testing::FormatInfo;
using testing::kernel_image;
using testing::RowOrder;
using testing::WarpImage;

// Both ends of the column range are inclusive, and `rows` is a count. yLast() follows from the
// number of spans, so full_rows(1, 3, 1, 4) covers rows 1 to 3. Passing last < first makes each
// row empty.
SpanRows full_rows(int32_t yFirst, int32_t rows, int32_t first, int32_t last) {
    SpanRows r;
    r.yFirst = yFirst;
    r.spans.assign(rows, WarpRowSpan{first, last});
    return r;
}

class NearestKernels : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(NearestKernels);

TEST_P(NearestKernels, IdentityCopiesEveryFormatAndWritesOnlyTheSpans) {
    std::mt19937 rng(1);
    for (const auto& format : testing::kernel_formats()) {
        SCOPED_TRACE(format.name);
        WarpImage src = kernel_image(format.type_group, format.layout, 6, 5);
        src.fill_channels([&](int32_t, int32_t, int32_t) { return testing::random_sample(format.type_group, rng()); });
        WarpImage dst = kernel_image(format.type_group, format.layout, 6, 5, 0x5C);
        const WarpImage before = dst;
        SpanRows rows = full_rows(1, 3, 1, 4);  // rows 1..3, columns 1..4
        run_kernel(table_kernel(build.index, format.type_group, format.layout, nearest), src, dst, rows,
                   AffineCoeffs{1, 0, 0, 0, 1, 0});
        WarpImage expected = before;
        for (int32_t y = 1; y <= 3; ++y)
            for (int32_t x = 1; x <= 4; ++x)
                for (int32_t c = 0; c < src.channels; ++c)
                    memcpy(expected.at(c, x, y), src.at(c, x, y), src.sample_size);
        EXPECT_TRUE(dst.same_bytes(expected));
    }
}

// s takes trunc(s + 0.5): halves go up, and -1.5 < s < -0.5 gives 0 too.
TEST_P(NearestKernels, PositionsTakeTheNearestCellWithHalvesGoingUp) {
    struct Case {
        AffineCoeffs inverse;
        int32_t x, y;  // destination pixel
        int32_t i, j;  // source cell it takes
    };
    const Case cases[] = {
        {{0.5, 0, 0, 0, 0.5, 0}, 0, 0, 0, 0},       {{0.5, 0, 0, 0, 0.5, 0}, 1, 0, 1, 0},
        {{0.5, 0, 0, 0, 0.5, 0}, 5, 0, 3, 0},       {{0.5, 0, 0, 0, 0.5, 0}, 3, 3, 2, 2},
        {{1, 0, -1.4, 0, 1, 0}, 0, 0, 0, 0},        {{1, 0, -1.4, 0, 1, 0}, 1, 0, 0, 0},
        {{1, 0, -1.4, 0, 1, 0}, 2, 0, 1, 0},        {{0, 1, 0, 1, 0, 0}, 4, 2, 2, 4},
        {{0.25, 0, 0.24, 0, 1, -0.75}, 3, 1, 1, 0}, {{0.25, 0, 0.26, 0, 1, 0}, 1, 2, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        WarpImage src = kernel_image(type_u8, layout_1ch, 6, 6);
        src.fill_channels([](int32_t, int32_t i, int32_t j) { return 10.0 * j + i; });
        WarpImage dst = kernel_image(type_u8, layout_1ch, 6, 6, 0xFF);
        const SpanRows rows(c.y, {{c.x, c.x}});
        run_kernel(table_kernel(build.index, type_u8, layout_1ch, nearest), src, dst, rows, c.inverse);
        EXPECT_EQ(dst.get(0, c.x, c.y), 10.0 * c.j + c.i);
    }
}

TEST_P(NearestKernels, EmptyRowsStayUntouchedAndStillAdvanceTheWalk) {
    auto kernel = table_kernel(build.index, type_u16, layout_1ch, nearest);
    // Nothing at all is touched when yLast < yFirst.
    kernel(nullptr, nullptr, 0, 0, 5, 4, nullptr, nullptr, SourceLimits{0, 0}, nullptr);

    WarpImage src = kernel_image(type_u16, layout_1ch, 8, 8);
    src.fill_channels([](int32_t, int32_t i, int32_t j) { return 100.0 * j + i; });
    WarpImage dst = kernel_image(type_u16, layout_1ch, 8, 8, 0x33);
    const WarpImage before = dst;
    const SpanRows rows(2, {{1, 3}, {5, 4}, {4, 3}, {2, 2}});  // rows 3 and 4 empty
    const AffineCoeffs m{1, 0.5, 0, 0, 1, -1};                 // row y starts at x + y/2, row y - 1
    run_kernel(kernel, src, dst, rows, m);
    for (int32_t y : {3, 4}) EXPECT_EQ(memcmp(dst.at(0, 0, y), before.at(0, 0, y), dst.step), 0) << y;
    EXPECT_EQ(dst.get(0, 2, 5), 100.0 * 4 + trunc(2 + 2.5 + 0.5));
    EXPECT_EQ(dst.get(0, 1, 2), 100.0 * 1 + 2);
}

TEST_P(NearestKernels, F32SamplesArriveBitForBit) {
    const uint32_t bits[] = {
        0x7fc12345u, 0x7f801234u /* signalling */, 0xffc00001u, 0x7f800000u, 0xff800000u, 0x80000000u, 0x00000001u,
        0x3f800000u};
    for (int32_t layout : {layout_1ch, layout_3ch, layout_4pl}) {
        WarpImage src = kernel_image(type_f32, layout, 8, 1);
        for (int32_t i = 0; i < 8; ++i)
            for (int32_t c = 0; c < src.channels; ++c) memcpy(src.at(c, i, 0), &bits[(i + c) % 8], 4);
        WarpImage dst = kernel_image(type_f32, layout, 8, 1);
        run_kernel(table_kernel(build.index, type_f32, layout, nearest), src, dst, full_rows(0, 1, 0, 7),
                   AffineCoeffs{1, 0, 0, 0, 1, 0});
        EXPECT_TRUE(dst.same_bytes(src)) << layout;
    }
}

// A source one pixel wide: every position inside it takes column 0.
TEST_P(NearestKernels, OnePixelWideSource) {
    WarpImage src = kernel_image(type_u8, layout_3ch, 1, 6);
    src.fill_channels([](int32_t c, int32_t, int32_t j) { return 50.0 * c + j; });
    WarpImage dst = kernel_image(type_u8, layout_3ch, 4, 6, 0);
    // x' = 1e-14 - x/8: from just beyond column 0 to -3/8.
    run_kernel(table_kernel(build.index, type_u8, layout_3ch, nearest), src, dst, full_rows(0, 6, 0, 3),
               AffineCoeffs{-0.125, 0, 1e-14, 0, 1, 0});
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 4; ++x)
            for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(dst.get(c, x, y), 50.0 * c + y);
}

// The limits are not read: any values there, smaller than the image
// included, give the bytes the image's own limits give.
TEST_P(NearestKernels, TheLimitsAreNotRead) {
    std::mt19937 rng(6);
    const SourceLimits others[] = {{0, 0}, {-1, -1}, {2, 1}, {INT32_MAX, INT32_MAX}};
    for (const auto& format : testing::kernel_formats()) {
        SCOPED_TRACE(format.name);
        WarpImage src = kernel_image(format.type_group, format.layout, 9, 7);
        src.fill_channels([&](int32_t, int32_t, int32_t) { return testing::random_sample(format.type_group, rng()); });
        const AffineCoeffs m = testing::turn_about_centre(23.0, 1.4, 9, 7, 12, 10);
        const SpanRows rows = testing::spans_inside(m, 12, 10, 8, 6);
        WarpImage own = kernel_image(format.type_group, format.layout, 12, 10, 0x44);
        run_kernel(table_kernel(build.index, format.type_group, format.layout, nearest), src, own, rows, m);
        for (const SourceLimits& limits : others) {
            WarpImage dst = kernel_image(format.type_group, format.layout, 12, 10, 0x44);
            run_kernel(table_kernel(build.index, format.type_group, format.layout, nearest), src, dst, rows, m,
                       limits);
            EXPECT_TRUE(dst.same_bytes(own)) << limits.xMax << "," << limits.yMax;
        }
    }
}

// Every build gives the same bytes on a turned and scaled map, and the
// caller's plane array is left as it was.
TEST_P(NearestKernels, EveryBuildGivesTheSameBytes) {
    std::mt19937 rng(4);
    for (const auto& format : testing::kernel_formats()) {
        SCOPED_TRACE(format.name);
        WarpImage src = kernel_image(format.type_group, format.layout, 23, 17);
        src.fill_channels([&](int32_t, int32_t, int32_t) { return testing::random_sample(format.type_group, rng()); });
        const AffineCoeffs m = testing::turn_about_centre(17.0, 1.3, 23, 17, 30, 26);
        const SpanRows rows = testing::spans_inside(m, 30, 26, 22, 16);
        const auto result_of = [&](int b) {
            WarpImage dst = kernel_image(format.type_group, format.layout, 30, 26, 0x44);
            testing::KernelDestination d(dst, rows.yFirst);
            const std::vector<void*> moved = d.moved;
            std::vector<float> scratch(60);
            table_kernel(b, format.type_group, format.layout, nearest)(src.arg(), d.arg, src.step, dst.step,
                                                                        rows.yFirst, rows.yLast(), rows.spans.data(),
                                                                        &m, SourceLimits{22, 16}, scratch.data());
            EXPECT_EQ(d.moved, moved);
            return dst;
        };
        testing::expect_same_as_reference_build(build.index, [&](int b) { return result_of(b).bytes(); });
        const WarpImage out = result_of(build.index);
        // And the covered pixels are the source cells of the rounded positions.
        for (int32_t y = 0; y < 26; ++y) {
            const WarpRowSpan s = rows.spans[y];
            for (int32_t x = s.first; x <= s.last; ++x) {
                const double sx = m.c0 * x + m.c1 * y + m.c2, sy = m.c3 * x + m.c4 * y + m.c5;
                const double fx = sx + 0.5 - floor(sx + 0.5), fy = sy + 0.5 - floor(sy + 0.5);
                if (fx < 1e-9 || fx > 1 - 1e-9 || fy < 1e-9 || fy > 1 - 1e-9) continue;  // too close to a half
                const int32_t i = static_cast<int32_t>(sx + 0.5), j = static_cast<int32_t>(sy + 0.5);
                for (int32_t c = 0; c < src.channels; ++c)
                    ASSERT_EQ(memcmp(out.at(c, x, y), src.at(c, i, j), src.sample_size), 0) << x << "," << y;
            }
        }
    }
}

using testing::cell_trunc;

// Empties the rows in which a cell leaves a w x h source, as the engines
// do, so that the kernels get spans they accept.
void keep_rows_inside(std::vector<WarpRowSpan>& spans, int32_t yFirst, const AffineCoeffs& m, int32_t w, int32_t h) {
    testing::empty_rows_leaving(spans.data(), yFirst, yFirst + static_cast<int32_t>(spans.size()) - 1, m,
                                SourceLimits{w - 1, h - 1}, true, cell_trunc);
}

// The walk one pixel at a time: the row base gains (c1, c4) per row, the
// span start is first*c0 + base, then + 0.5, then (c0, c3) per pixel; each
// written sample is copied from the cell trunc(s + 0.5).
void reference_rows(const WarpImage& src, WarpImage& dst, const SpanRows& rows, const AffineCoeffs& m) {
    double base_x = static_cast<double>(rows.yFirst) * m.c1 + m.c2;
    double base_y = static_cast<double>(rows.yFirst) * m.c4 + m.c5;
    for (size_t r = 0; r < rows.spans.size(); ++r) {
        const WarpRowSpan span = rows.spans[r];
        if (span.last >= span.first) {
            double sx = static_cast<double>(span.first) * m.c0 + base_x;
            double sy = static_cast<double>(span.first) * m.c3 + base_y;
            sx = sx + 0.5;
            sy = sy + 0.5;
            for (int32_t x = span.first; x <= span.last; ++x) {
                const int32_t i = cell_trunc(sx), j = cell_trunc(sy);
                for (int32_t c = 0; c < src.channels; ++c) {
                    memcpy(dst.at(c, x, rows.yFirst + static_cast<int32_t>(r)), src.at(c, i, j), src.sample_size);
                }
                sx += m.c0;
                sy += m.c3;
            }
        }
        base_x += m.c1;
        base_y += m.c4;
    }
}

struct WalkCase {
    int32_t src_w, src_h, src_padding;
    RowOrder src_order, dst_order;
    int32_t dst_w, dst_h;
    AffineCoeffs m;
    SpanRows rows;
};

// Runs the case through `kernel` and through the reference from the same
// source; true when every byte of the two destinations agrees.
bool same_as_the_walk(WarpRowKernel kernel, const FormatInfo& format, const WalkCase& c, std::mt19937& rng) {
    const int32_t code = make_pixel_format(format.type_group, format.layout);
    WarpImage src(code, c.src_w, c.src_h, c.src_padding, 0, c.src_order);
    src.fill([&](int32_t, int32_t, int32_t) { return testing::random_sample(format.type_group, rng()); });
    WarpImage dst(code, c.dst_w, c.dst_h, 1, 0x5C, c.dst_order);
    WarpImage expected = dst;
    reference_rows(src, expected, c.rows, c.m);
    run_kernel(kernel, src, dst, c.rows, c.m);
    return dst.same_bytes(expected);
}

class WalkCaseMaker {
public:
    explicit WalkCaseMaker(uint32_t seed) : rng_(seed) {}
    std::mt19937& rng() { return rng_; }

    WalkCase make(int kind) {
        WalkCase c;
        c.src_w = static_cast<int32_t>(integer(1, 40));
        c.src_h = static_cast<int32_t>(integer(1, 40));
        c.src_padding = coin() ? 0 : static_cast<int32_t>(integer(1, 9));
        if (integer(0, 9) == 0) {  // a row step beyond 16 bits
            c.src_h = static_cast<int32_t>(integer(1, 3));
            c.src_padding = static_cast<int32_t>(integer(32700, 33000));
        }
        c.src_order = integer(0, 3) == 0 ? RowOrder::bottom_up : RowOrder::top_down;
        c.dst_order = integer(0, 5) == 0 ? RowOrder::bottom_up : RowOrder::top_down;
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
        c.rows.yFirst = static_cast<int32_t>(integer(0, c.dst_h - 1));
        const int32_t rows = static_cast<int32_t>(integer(1, c.dst_h - c.rows.yFirst));
        for (int32_t r = 0; r < rows; ++r) {
            int32_t first = static_cast<int32_t>(integer(0, c.dst_w - 1));
            int32_t last = static_cast<int32_t>(integer(first - 2, c.dst_w - 1));
            if (coin()) first = 0, last = c.dst_w - 1;  // whole rows, pairs of equal length
            c.rows.spans.push_back(WarpRowSpan{first, last});
        }
        keep_rows_inside(c.rows.spans, c.rows.yFirst, c.m, c.src_w, c.src_h);
        return c;
    }

private:
    int64_t integer(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng_); }
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }
    bool coin() { return (rng_() & 1) != 0; }
    std::mt19937 rng_;
};

// Random maps and spans: rows of different lengths, empty and one-pixel
// spans, an odd number of rows, cells on the first and last columns and
// rows (the source rows unpadded, so that the sanitizers see a read beyond
// them), maps shrinking far below a pixel, bottom-up rows, row steps beyond
// 16 bits.
TEST_P(NearestKernels, EveryFormatGivesTheBytesOfTheWalkOnePixelAtATime) {
    WalkCaseMaker maker(41);
    for (int trial = 0; trial < 300; ++trial) {
        const WalkCase c = maker.make(trial % 3);
        for (const auto& format : testing::kernel_formats()) {
            const WarpRowKernel kernel = table_kernel(build.index, format.type_group, format.layout, nearest);
            ASSERT_TRUE(same_as_the_walk(kernel, format, c, maker.rng())) << "trial " << trial << " " << format.name;
        }
    }
}

// Cells beyond 2^15 with a short row step: a source one or two pixels wide
// and 40000 rows tall, read down its columns by rows of up to 40000
// pixels; rows 0 and 1 stop at cells 32765 and 32766, the last the byte
// offsets take, rows 2 and 3 go on past them.
TEST_P(NearestKernels, CellsBeyondSixteenBitsOnAShortStep) {
    std::mt19937 rng(7);
    for (const auto& format : testing::kernel_formats()) {
        for (int32_t width : {1, 2}) {
            WalkCase c{width, 40000, 0, RowOrder::top_down, RowOrder::top_down, 40000, 4, {0, 0.5, 0, 1, 0, 0}, {}};
            if (width == 1) c.m.c1 = 0;
            c.rows = SpanRows(0, {{0, 32765}, {1, 32766}, {20000, 39999}, {5, 39990}});
            const WarpRowKernel kernel = table_kernel(build.index, format.type_group, format.layout, nearest);
            EXPECT_TRUE(same_as_the_walk(kernel, format, c, rng)) << format.name << " width " << width;
        }
    }
}

}  // namespace
}  // namespace qmv
