#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>

#include <random>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/warp/kernels/kernel_calls.h"
#include "tests/warp/warp_image.h"

namespace qmv {
namespace {

using testing::kIntegerAndF32Formats;
using testing::WarpImage;

WarpRowKernel linear_kernel(int build, int32_t format) {
    return (*QMV_PER_BUILD(warp_kernel_table)[build])[warp_kernel_index(format, linear)];
}

// Runs the kernel over rows yFirst.. of `spans` into dst.
void run(int build, WarpImage& src, WarpImage& dst, int32_t yFirst, const std::vector<WarpRowSpan>& spans,
         const AffineCoeffs& inverse) {
    const int32_t yLast = yFirst + static_cast<int32_t>(spans.size()) - 1;
    const testing::KernelDestination d(dst, yFirst);
    linear_kernel(build, src.format)(src.arg(), d.arg, src.step, dst.step, yFirst, yLast, spans.data(), &inverse,
                                     SourceLimits{src.width - 1, src.height - 1}, nullptr);
}

// Every destination pixel at one source position (c0 = c1 = c3 = c4 = 0).
AffineCoeffs constant_position(double sx, double sy) { return AffineCoeffs{0, 0, sx, 0, 0, sy}; }

// The inverse of a turn by `angle` and a scale, with no shift.
AffineCoeffs turn_and_scale(double angle, double scale) {
    return AffineCoeffs{cos(angle) / scale, -sin(angle) / scale, 0, sin(angle) / scale, cos(angle) / scale, 0};
}

class LinearKernels : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(LinearKernels);

TEST_P(LinearKernels, ExactValuesOfTheQ14AndSinglePrecisionForms) {
    struct Case {
        const char* name;
        int32_t type_group;
        double p[4];  // p00, p01 (upper row), p10, p11 (lower row)
        double fx, fy;
        double multi_channel, one_channel;
    };
    const Case cases[] = {
        {"u8 rounds 22.5 up", type_u8, {10, 20, 30, 40}, 0.25, 0.5, 23, 23},
        {"u8 truncating shift and rounded weights", type_u8, {200, 100, 50, 0}, 0.3, 0.7, 75, 75},
        {"u8 a hair left of the image", type_u8, {10, 20, 30, 40}, -1.0 / 32768, 0, 10, 10},
        {"u8 a hair right of the last column", type_u8, {10, 20, 30, 40}, 1 + 1.0 / 32768, 0, 20, 20},
        {"u8 on the last row", type_u8, {10, 20, 30, 40}, 0, 1, 30, 30},
        // wx = 13746.5 -> 13746 and wy = 13435.5 -> 13436: half up or
        // truncated weights would both give 114.
        {"u8 Q14 weight ties go to even", type_u8, {218, 146, 4, 123}, 27493.0 / 32768, 26871.0 / 32768, 113, 113},
        {"u16 difference form vs columns-first weights", type_u16, {31081, 38703, 59221, 48048}, 0.34375, 0.2421875,
         38952, 38951},
        {"f32", type_f32, {10, 20, 30, 40}, 0.25, 0.5, 22.5, 22.5},
        // Difference form, and weights rows first for 1ch; columns first
        // would give 125.52314758300781.
        {"f32 difference form vs rows-first weights", type_f32, {98, 127, 97, 132}, 0.865234375, 0.580078125,
         125.52313995361328, 125.52313232421875},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t layout = 0; layout < kLayoutCount; ++layout) {
            SCOPED_TRACE(layout);
            const int32_t format = make_pixel_format(c.type_group, layout);
            WarpImage src(format, 2, 2);
            src.fill([&](int32_t, int32_t x, int32_t y) { return c.p[y * 2 + x]; });
            WarpImage dst(format, 1, 1);
            dst.fill([](int32_t, int32_t, int32_t) { return 99.0; });
            run(build.index, src, dst, 0, {{0, 0}}, constant_position(c.fx, c.fy));
            const double expected = layout == layout_1ch ? c.one_channel : c.multi_channel;
            for (int32_t k = 0; k < dst.channels; ++k) EXPECT_EQ(dst.get(k, 0, 0), expected) << k;
            if (layout == layout_3of4ch) {
                EXPECT_EQ(dst.get(3, 0, 0), 99.0);
            }
        }
    }
}

TEST_P(LinearKernels, NoRowsTouchNothing) {
    for (int32_t format : kIntegerAndF32Formats) {
        // Every pointer null: a read or write of any would crash.
        linear_kernel(build.index, format)(nullptr, nullptr, 0, 0, 5, 4, nullptr, nullptr, SourceLimits{1, 1},
                                           nullptr);
    }
}

TEST_P(LinearKernels, IdentityReproducesTheImageAndEmptyRowsStillAdvance) {
    for (int32_t format : kIntegerAndF32Formats) {
        SCOPED_TRACE(format);
        WarpImage src(format, 7, 5);
        src.fill([](int32_t k, int32_t x, int32_t y) { return static_cast<double>((x * 41 + y * 17 + k * 3) % 256); });
        WarpImage dst(format, 7, 5);
        dst.fill([](int32_t, int32_t, int32_t) { return 7.0; });
        // Row 2 is empty: it stays as it was, and rows 3 and 4 still take
        // their own source rows.
        run(build.index, src, dst, 0, {{0, 6}, {0, 6}, {0, -1}, {0, 6}, {0, 6}}, AffineCoeffs{1, 0, 0, 0, 1, 0});
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x)
                for (int32_t k = 0; k < dst.samples; ++k) {
                    const bool kept = y == 2 || k >= dst.channels;
                    ASSERT_EQ(dst.get(k, x, y), kept ? 7.0 : src.get(k, x, y)) << x << "," << y << "," << k;
                }
    }
}

TEST_P(LinearKernels, FarOutsidePositionsReadOnlyTheImageAndTakeTheEdge) {
    // Positions a whole pixel or more outside the image (a map shrinking a
    // region far below one pixel) are taken on the nearest edge. The source
    // has no padding, so the sanitizer build sees any read past its rows.
    const double nan = __builtin_nan("");
    struct Case {
        double sx, sy, edge_x, edge_y;
    };
    const Case cases[] = {{-100, 1.5, 0, 1.5}, {1e300, 1.5, 3, 1.5}, {2.25, -7, 2.25, 0},
                          {2.25, 4.0, 2.25, 2}, {-1.0, 1.5, 0, 1.5}, {nan, nan, 0, 0}};
    for (int32_t format : kIntegerAndF32Formats) {
        SCOPED_TRACE(format);
        WarpImage src(format, 4, 3, 0);
        src.fill([](int32_t k, int32_t x, int32_t y) { return 20.0 * x + 60.0 * y + k; });
        for (const Case& c : cases) {
            WarpImage out(format, 1, 1), edge(format, 1, 1);
            run(build.index, src, out, 0, {{0, 0}}, constant_position(c.sx, c.sy));
            run(build.index, src, edge, 0, {{0, 0}}, constant_position(c.edge_x, c.edge_y));
            EXPECT_EQ(out.bytes(), edge.bytes()) << c.sx << "," << c.sy;
        }
    }
}

// Random maps, with spans holding the destination pixels whose positions lie
// inside the source: every layout gives the channel values of 4pl (the u16
// and f32 1ch members take weight forms of their own and are left out),
// nothing outside the spans changes, and all builds give the same bytes.
TEST_P(LinearKernels, LayoutsAgreeNothingOutsideSpansChangesAndBuildsMatch) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int32_t sw = 9, sh = 7, dw = 14, dh = 12;
    for (int trial = 0; trial < 20; ++trial) {
        AffineCoeffs inv = turn_and_scale(unit(rng) * 6.283, 0.4 + unit(rng) * 1.2);
        inv.c2 = 4 - (inv.c0 * 7 + inv.c1 * 6) + unit(rng);
        inv.c5 = 3 - (inv.c3 * 7 + inv.c4 * 6) + unit(rng);
        const std::vector<WarpRowSpan> spans = testing::spans_inside(inv, dw, dh, sw - 1, sh - 1, 1e-9).spans;
        for (int32_t type_group : {type_u8, type_f32, type_u16}) {
            SCOPED_TRACE(type_group);
            // One build's kernels of every layout, with the checks within a build.
            const auto results_of = [&](int b, std::vector<WarpImage>* results) {
                for (int32_t layout = 0; layout < kLayoutCount; ++layout) {
                    const int32_t format = make_pixel_format(type_group, layout);
                    WarpImage src(format, sw, sh, 0);
                    src.fill([&](int32_t k, int32_t x, int32_t y) {
                        return static_cast<double>((x * 97 + y * 31 + k * 57 + trial) % 256) * (type_group == type_u16 ? 251 : 1);
                    });
                    WarpImage dst(format, dw, dh);
                    dst.fill([](int32_t, int32_t, int32_t) { return 3.0; });
                    run(b, src, dst, 0, spans, inv);
                    for (int32_t y = 0; y < dh; ++y)
                        for (int32_t x = 0; x < dw; ++x)
                            for (int32_t k = 0; k < dst.samples; ++k) {
                                const bool in_span = x >= spans[y].first && x <= spans[y].last;
                                if (!in_span || k >= dst.channels) {
                                    ASSERT_EQ(dst.get(k, x, y), 3.0) << layout << " " << x << "," << y << "," << k;
                                }
                            }
                    results->push_back(dst);
                }
                // Channel k of every layout against the same channel of 4pl.
                for (int32_t layout = 0; layout < layout_4pl; ++layout) {
                    if (layout == layout_1ch && type_group != type_u8) continue;
                    for (int32_t y = 0; y < dh; ++y)
                        for (int32_t x = spans[y].first; x <= spans[y].last; ++x)
                            for (int32_t k = 0; k < (*results)[layout].channels; ++k) {
                                ASSERT_EQ((*results)[layout].get(k, x, y), (*results)[layout_4pl].get(k, x, y))
                                    << "layout " << layout << " " << x << "," << y << "," << k;
                            }
                }
            };
            // Every layout's bytes, in layout order.
            const auto bytes_of = [&](int b) {
                std::vector<WarpImage> results;
                results_of(b, &results);
                std::vector<std::vector<std::vector<unsigned char>>> bytes;
                for (const WarpImage& r : results) bytes.push_back(r.bytes());
                return bytes;
            };
            testing::expect_same_as_reference_build(build.index, bytes_of);
        }
    }
}

// The page rotation's u8 members (1ch and 3ch) against the planar member,
// which fetches pixel by pixel: whole destination rows, so that positions
// fall inside, on the last column and row, and far outside; source widths
// from the smallest up; destination widths that end a row on every place
// in a group of four; walks that start at a later row. The sources have no padding, so the sanitizer build
// sees any read past the last row.
TEST_P(LinearKernels, U8PackedMembersMatchThePlanarOneOnWholeRows) {
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int32_t sw : {2, 3, 4, 9, 40}) {
        for (int32_t dw = 1; dw <= 13; ++dw) {
            const int32_t sh = 2 + (sw + dw) % 5, dh = 6;
            AffineCoeffs inv = turn_and_scale(unit(rng) * 6.283, 0.3 + unit(rng) * 1.5);
            inv.c2 = unit(rng) * (sw + 4) - 2;
            inv.c5 = unit(rng) * (sh + 4) - 2;
            // Rows from y0 on: the walk starts its base at row y0.
            const int32_t y0 = dw % 3;
            const std::vector<WarpRowSpan> rows(dh - y0, WarpRowSpan{0, dw - 1});
            auto sample = [&](int32_t k, int32_t x, int32_t y) {
                return static_cast<double>((x * 89 + y * 37 + k * 101 + sw * dw) % 256);
            };
            WarpImage planar(make_pixel_format(type_u8, layout_3pl), sw, sh, 0);
            planar.fill(sample);
            WarpImage expected(make_pixel_format(type_u8, layout_3pl), dw, dh);
            run(build.index, planar, expected, y0, rows, inv);
            for (int32_t layout : {layout_1ch, layout_3ch}) {
                WarpImage src(make_pixel_format(type_u8, layout), sw, sh, 0);
                src.fill(sample);
                WarpImage got(make_pixel_format(type_u8, layout), dw, dh);
                run(build.index, src, got, y0, rows, inv);
                for (int32_t y = y0; y < dh; ++y)
                    for (int32_t x = 0; x < dw; ++x)
                        for (int32_t k = 0; k < got.samples; ++k)
                            ASSERT_EQ(got.get(k, x, y), expected.get(k, x, y))
                                << "layout " << layout << " source " << sw << "x" << sh << " row of " << dw
                                << " at " << x << "," << y << "," << k;
            }
        }
    }
}

}  // namespace
}  // namespace qmv
