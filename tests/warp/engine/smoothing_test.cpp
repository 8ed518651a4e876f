#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>

#include <set>
#include <utility>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/warp/warp_image.h"

namespace qmv {
namespace {

using testing::changed_pixels;

using Image = testing::WarpImage;

void smooth(int build, Image& image, const WarpQuad& quad, int32_t left, int32_t top, int32_t right,
            int32_t bottom, int32_t orientation) {
    QMV_PER_BUILD(smooth_warp_edges)[build](image.arg(), image.step, image.format, &quad, left, top, right, bottom,
                                            orientation);
}

using testing::kAllPixelFormats;

class BlendEdgePixel : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(BlendEdgePixel);

// One blend: every sample of the out pixel (all four of 3of4ch, every plane)
// mixes with the in pixel; integers round half up, floats are kept.
TEST_P(BlendEdgePixel, MixesEverySampleByTheWeights) {
    for (int32_t format : kAllPixelFormats) {
        SCOPED_TRACE(format);
        Image image(format, 6, 4);
        image.fill([](int32_t, int32_t x, int32_t y) { return x == 4 && y == 1 ? 200.0 : 100.0 + 3 * x + y; });
        Image before = image;
        const auto blend = QMV_PER_BUILD(blend_edge_pixel)[build.index];
        blend(image.arg(), image.step, format, 4, 1, 3, 1, 0.75, 0.25);  // 150 + 110 / 4
        blend(image.arg(), image.step, format, 1, 2, 1, 3, 0.5, 0.5);    // (105 + 106) / 2
        const bool integer = (format >> 3) == type_u8 || (format >> 3) == type_u16;
        for (int32_t k = 0; k < image.samples; ++k) {
            EXPECT_EQ(image.get(k, 4, 1), integer ? 178.0 : 177.5) << k;
            EXPECT_EQ(image.get(k, 1, 2), integer ? 106.0 : 105.5) << k;
        }
        for (int32_t k = 0; k < image.samples; ++k) {
            image.set(k, 4, 1, before.get(k, 4, 1));
            image.set(k, 1, 2, before.get(k, 1, 2));
        }
        EXPECT_EQ(image.bytes(), before.bytes());  // nothing else changed
    }
}

class SmoothWarpEdges : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(SmoothWarpEdges);

// Right edge (3, 0) -> (4, 4) of a clockwise quadrilateral: it crosses rows
// 1, 2, 3 at x = 3.25, 3.5, 3.75; the inside neighbour is column 3 (100),
// the outside pixel column 4 (200), blended with wOut = 0.75, 0.5, 0.25.
TEST_P(SmoothWarpEdges, SteepEdgeBlendsOutsidePixelByDistanceInEveryFormat) {
    const WarpQuad quad = {0, 0, 3, 0, 4, 4, 0, 4};
    for (int32_t format : kAllPixelFormats) {
        SCOPED_TRACE(format);
        Image image(format, 10, 10);
        image.fill([](int32_t, int32_t x, int32_t) { return x <= 3 ? 100.0 : 200.0; });
        Image before = image;
        smooth(build.index, image, quad, 0, 0, 9, 9, 1);
        EXPECT_EQ(changed_pixels(before, image), (std::set<std::pair<int, int>>{{4, 1}, {4, 2}, {4, 3}}));
        // u8 and u16 round half up: 175, 150.5 -> 150, 125.5 -> 125.
        for (int32_t k = 0; k < image.samples; ++k) {  // all four samples of 3of4ch
            EXPECT_EQ(image.get(k, 4, 1), 175.0);
            EXPECT_EQ(image.get(k, 4, 2), 150.0);
            EXPECT_EQ(image.get(k, 4, 3), 125.0);
        }
    }
}

TEST_P(SmoothWarpEdges, WholeCrossingsAreSkipped) {
    // Both slanted edges run along x = 2 + r/4 (left) and x = 6 + r/4
    // (right): rows 0, 4 and 8 cross at whole columns and keep their pixels.
    const WarpQuad quad = {2, 0, 6, 0, 8, 8, 4, 8};
    Image image(0, 12, 10);
    image.fill([](int32_t, int32_t x, int32_t y) { return 10.0 * x + y; });
    Image before = image;
    smooth(build.index, image, quad, 0, 0, 11, 9, 1);
    std::set<std::pair<int, int>> expected;
    for (int r : {1, 2, 3, 5, 6, 7}) {
        expected.insert({2 + r / 4, r});      // left edge: outside is floor
        expected.insert({6 + r / 4 + 1, r});  // right edge: outside is ceil
    }
    EXPECT_EQ(changed_pixels(before, image), expected);
}

TEST_P(SmoothWarpEdges, FortyFiveDegreeEdgesBlendAlongColumns) {
    // Edge (5.5, 1) -> (9.5, 5) has |dx| = |dy|: it is taken column by
    // column, so pixel (6, 1) mixes with the pixel below it, not beside it.
    const WarpQuad quad = {5.5, 1, 9.5, 5, 5.5, 9, 1.5, 5};
    Image image(0, 12, 12);
    image.fill([](int32_t, int32_t x, int32_t y) { return 7.0 * x + 20.0 * y; });
    const double out = image.get(0, 6, 1), below = image.get(0, 6, 2);
    smooth(build.index, image, quad, 0, 0, 11, 11, 1);
    EXPECT_EQ(image.get(0, 6, 1), floor(out * 0.5 + below * 0.5 + 0.5));
}

// The same quadrilateral run the other way round with orientation 0 has its
// inside on the same side of every edge, so the same pixels blend the same
// way. Slopes of 1/4 keep every crossing exact in both directions.
TEST_P(SmoothWarpEdges, CounterClockwiseOrderWithOrientationZeroBlendsTheSame) {
    const WarpQuad clockwise = {1, 2, 9, 0, 11, 8, 3, 10};
    const WarpQuad counter = {1, 2, 3, 10, 11, 8, 9, 0};
    Image a(0, 12, 12);
    a.fill([](int32_t, int32_t x, int32_t y) { return 9.0 * x + 13.0 * y; });
    Image b = a;
    Image original = a;
    smooth(build.index, a, clockwise, 0, 0, 11, 11, 1);
    smooth(build.index, b, counter, 0, 0, 11, 11, 0);
    EXPECT_EQ(a.bytes(), b.bytes());
    // Top edge, flat with dx > 0: at column 2 it crosses y = 1.75, the
    // inside row is 2 and the outside row 1 (wOut 0.75, wIn 0.25).
    EXPECT_EQ(a.get(0, 2, 1), floor(original.get(0, 2, 1) * 0.75 + original.get(0, 2, 2) * 0.25 + 0.5));
    EXPECT_EQ(a.get(0, 2, 2), original.get(0, 2, 2));
    // Left edge, steep with dy < 0: at row 6 it crosses x = 2, a whole
    // column, and is skipped; at row 5 it crosses x = 1.75, outside 1.
    EXPECT_EQ(a.get(0, 1, 6), original.get(0, 1, 6));
    EXPECT_EQ(a.get(0, 1, 5), floor(original.get(0, 1, 5) * 0.75 + original.get(0, 2, 5) * 0.25 + 0.5));
}

TEST_P(SmoothWarpEdges, NothingWrittenWithoutSlantedEdgesInTheRegion) {
    struct Case {
        const char* name;
        WarpQuad quad;
    };
    const Case cases[] = {
        {"axis-parallel rectangle", {2, 3, 7, 3, 7, 8, 2, 8}},
        {"touches the region in one point", {9, 5, 12, 2, 15, 5, 12, 8}},
        {"touches the region along its border", {9, 2, 15, 3, 15, 6, 9, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(1, 10, 10);
        image.fill([](int32_t k, int32_t x, int32_t y) { return 10.0 * x + y + k; });
        Image before = image;
        smooth(build.index, image, c.quad, 0, 0, 9, 9, 1);
        EXPECT_TRUE(changed_pixels(before, image).empty());
    }
}

TEST_P(SmoothWarpEdges, OnlyPixelsOfTheRegionChange) {
    // A turned square much larger than the region (2, 2)-(7, 7): its edges
    // are smoothed only where they cross the region, whose own border is
    // left alone.
    const WarpQuad quad = {6.3, -1, 12.3, 5.2, 6.1, 11.4, -0.2, 5.1};
    for (int32_t format : {0, 3, 10, 29}) {
        Image image(format, 10, 10);
        image.fill([](int32_t k, int32_t x, int32_t y) { return 3.0 * x + 11.0 * y + k; });
        Image before = image;
        smooth(build.index, image, quad, 2, 2, 7, 7, 1);
        const auto changed = changed_pixels(before, image);
        EXPECT_FALSE(changed.empty());
        for (const auto& p : changed) {
            EXPECT_TRUE(p.first >= 2 && p.first <= 7 && p.second >= 2 && p.second <= 7)
                << p.first << "," << p.second;
        }
    }
}

TEST_P(SmoothWarpEdges, RoundingNeverReachesPastTheLastColumn) {
    // The edge ends on the region's last column, 63, at row 76, but the
    // crossing computed for row 76 is 63.00000000000001: column 64 would be
    // its outside neighbour. It lies outside the region and stays untouched.
    const WarpQuad quad = {9.445072183146118, 0.10880698273024203, 63, 76, 50, 80, 0, 5};
    Image image(0, 65, 81);
    image.fill([](int32_t, int32_t x, int32_t) { return x == 64 ? 77.0 : 100.0 + (x & 1) * 50; });
    smooth(build.index, image, quad, 0, 0, 63, 80, 1);
    for (int32_t y = 0; y < 81; ++y) EXPECT_EQ(image.get(0, 64, y), 77.0) << "row " << y;
}

TEST_P(SmoothWarpEdges, EveryBuildGivesTheSameBytes) {
    const WarpQuad quads[] = {{3.3, 1.7, 17.9, 4.1, 15.2, 18.6, 0.4, 16.2}, {9.1, -4, 22, 9.3, 8.7, 21, -3, 8.2}};
    for (int32_t format : kAllPixelFormats) {
        SCOPED_TRACE(format);
        const auto result_of = [&](int b) {
            Image image(format, 20, 20);
            image.fill(
                [](int32_t k, int32_t x, int32_t y) { return static_cast<double>((x * 37 + y * 11 + k * 5) % 251); });
            for (const WarpQuad& q : quads) smooth(b, image, q, 1, 1, 18, 18, 1);
            return image.bytes();
        };
        testing::expect_same_as_reference_build(build.index, result_of);
    }
}

}  // namespace
}  // namespace qmv
