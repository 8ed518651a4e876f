#include <gtest/gtest.h>

#include <stdint.h>

#include <random>
#include <vector>

#include "platform/test_hooks.h"
#include "tests/support/fixtures.h"

namespace qmv {
namespace {

WarpQuad quad_of(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
    return WarpQuad{x0, y0, x1, y1, x2, y2, x3, y3};
}

// Result of one build_row_spans call. Element i of spans belongs to row yFirst + i, and spans
// stays empty unless result is 1. The initial -1 is none of the results the tests expect.
struct Coverage {
    int32_t result = -1;
    int32_t yFirst = 0, yLast = 0;
    std::vector<WarpRowSpan> spans;
};

// Calls the chosen build and takes over its output. The array belongs to the caller after result 1
// and is released with the same build's buffer_free. Any other result must leave the pointer null,
// since nothing would free it here.
Coverage coverage_of(int build, const WarpQuad& quad, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     int32_t orientation) {
    Coverage c;
    WarpRowSpan* spans = nullptr;
    c.result = QMV_PER_BUILD(build_row_spans)[build](&quad, left, top, right, bottom, orientation, &spans, &c.yFirst,
                                                     &c.yLast);
    if (c.result == 1) {
        // yLast is inclusive: rows 1 to 2 give 2 - 1 + 1 = 2 spans. The copy has to come before
        // the free.
        c.spans.assign(spans, spans + (c.yLast - c.yFirst + 1));
        QMV_PER_BUILD(buffer_free)[build](spans);
    } else {
        EXPECT_EQ(spans, nullptr);
    }
    return c;
}

class CheckQuad : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(CheckQuad);

TEST_P(CheckQuad, OrientationConvexityAndDegeneracy) {
    struct Case {
        WarpQuad quad;
        int32_t expected;
    };
    const double nan = __builtin_nan("");
    const Case cases[] = {
        {quad_of(0, 0, 4, 0, 4, 3, 0, 3), 1},
        {quad_of(0, 0, 0, 3, 4, 3, 4, 0), 0},
        {quad_of(0, 0, 4, 0, 4, 0, 0, 3), quad_degenerate},  // P2 = P1
        {quad_of(0, 0, 4, 3, 4, 0, 0, 3), quad_not_convex},  // bow tie
        {quad_of(0, 0, 4, 0, 4, 3, 0, 3.0000001), 1},        // nearly flat corners still pass
        {quad_of(0, 0, 4, 0, nan, 3, 0, 3), quad_degenerate},
        {quad_of(0, 0, __builtin_inf(), 0, 4, 3, 0, 3), quad_degenerate},
    };
    for (const Case& c : cases) EXPECT_EQ(QMV_PER_BUILD(check_quad)[build.index](&c.quad), c.expected);
}

class MapRoiToQuad : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(MapRoiToQuad);

TEST_P(MapRoiToQuad, MapsCornersAndRefusesBadRectangles) {
    const AffineCoeffs shift = {1, 0, 2.5, 0, 1, -1, };
    const AffineCoeffs flat = {1, 1, 0, 1, 1, 0};
    const auto map_roi = QMV_PER_BUILD(map_roi_to_quad)[build.index];
    WarpQuad q = {};
    EXPECT_EQ(map_roi(1, 2, 4, 3, &q, &shift), status_ok);
    EXPECT_EQ(q.x0, 3.5);
    EXPECT_EQ(q.y0, 1.0);
    EXPECT_EQ(q.x2, 6.5);
    EXPECT_EQ(q.y2, 3.0);
    EXPECT_EQ(q.x3, 3.5);
    EXPECT_EQ(q.y3, 3.0);
    WarpQuad untouched = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(map_roi(-1, 0, 4, 3, &untouched, &shift), status_size_error);
    EXPECT_EQ(map_roi(0, 0, 0, 3, &untouched, &shift), status_size_error);
    EXPECT_EQ(map_roi(0, 0, 4, -2, &untouched, &shift), status_size_error);
    EXPECT_EQ(map_roi(INT32_MAX, 0, 2, 2, &untouched, &shift), status_size_error);
    EXPECT_EQ(untouched.x0, 9.0);
    EXPECT_EQ(map_roi(0, 0, 4, 3, &q, &flat), status_bad_coefficients);
}

class BuildRowSpans : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(BuildRowSpans);

TEST_P(BuildRowSpans, ExamplesOfCoverage) {
    struct Case {
        const char* name;
        WarpQuad quad;
        int32_t result, yFirst, yLast;
        std::vector<WarpRowSpan> spans;
    };
    const std::vector<Case> cases = {
        {"half-pixel rectangle", quad_of(0.5, 0.5, 3.5, 0.5, 3.5, 2.5, 0.5, 2.5), 1, 1, 2, {{1, 3}, {1, 3}}},
        {"between two rows", quad_of(0.2, 0.2, 0.8, 0.2, 0.8, 0.8, 0.2, 0.8), 0, 0, 0, {}},
        {"between two columns", quad_of(2.5, 0.2, 2.9, 0.2, 2.9, 5, 2.5, 5), 0, 1, 5, {}},
        {"left boundary a hair right of a column",
         quad_of(4.00000000000001, 1, 8, 1, 8, 2, 4.00000000000001, 2), 1, 1, 2, {{4, 8}, {4, 8}}},
        {"left boundary clearly right of a column", quad_of(4.0000000001, 1, 8, 1, 8, 2, 4.0000000001, 2), 1, 1, 2,
         {{5, 8}, {5, 8}}},
        {"right boundary a hair left of a column", quad_of(2, 1, 6.99999999999999, 1, 6.99999999999999, 2, 2, 2), 1,
         1, 2, {{2, 7}, {2, 7}}},
        {"bottom edge on the top line", quad_of(2, -3, 6, -3, 6, 0, 2, 0), 1, 0, 0, {{2, 6}}},
        {"diamond clipped to eight vertices", quad_of(5, -2, 12, 5, 5, 12, -2, 5), 1, 0, 9,
         {{3, 7}, {2, 8}, {1, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 9}, {1, 9}, {2, 8}}},
    };
    const long blocks = test_hooks::live_heap_blocks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Coverage got = coverage_of(build.index, c.quad, 0, 0, 9, 9, 1);
        EXPECT_EQ(got.result, c.result);
        if (c.result == 1 || c.yLast != 0) {
            EXPECT_EQ(got.yFirst, c.yFirst);
            EXPECT_EQ(got.yLast, c.yLast);
        }
        ASSERT_EQ(got.spans.size(), c.spans.size());
        for (size_t i = 0; i < c.spans.size(); ++i) {
            EXPECT_EQ(got.spans[i].first, c.spans[i].first) << "row " << i;
            EXPECT_EQ(got.spans[i].last, c.spans[i].last) << "row " << i;
        }
    }
    EXPECT_EQ(test_hooks::live_heap_blocks(), blocks);
}

TEST_P(BuildRowSpans, NothingCoveredOrNoMemoryGivesZeroAndHoldsNothing) {
    const WarpQuad left_of_region = quad_of(-9, 1, -3, 1, -3, 5, -9, 5);
    const WarpQuad inside = quad_of(1, 1, 5, 1, 5, 5, 1, 5);
    const long blocks = test_hooks::live_heap_blocks();
    EXPECT_EQ(coverage_of(build.index, left_of_region, 0, 0, 9, 9, 1).result, 0);
    test_hooks::fail_heap_alloc_after(0);
    EXPECT_EQ(coverage_of(build.index, inside, 0, 0, 9, 9, 1).result, 0);
    test_hooks::reset();
    EXPECT_EQ(test_hooks::live_heap_blocks(), blocks);
}

class ClipPolygon : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(ClipPolygon);

TEST_P(ClipPolygon, DiamondGivesEightVerticesInOrder) {
    const PolyVertex expected[8] = {{2, 9}, {0, 7}, {0, 3}, {3, 0}, {7, 0}, {9, 2}, {9, 8}, {8, 9}};
    PolyVertex poly[kPolyCapacity] = {{5, -2}, {12, 5}, {5, 12}, {-2, 5}};
    PolyVertex work[kPolyCapacity];
    int32_t count = 4;
    QMV_PER_BUILD(clip_polygon_to_rect)[build.index](poly, work, &count, 0, 0, 9, 9);
    ASSERT_EQ(count, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(poly[i].x, expected[i].x) << i;
        EXPECT_EQ(poly[i].y, expected[i].y) << i;
    }
}

TEST_P(ClipPolygon, RepeatedVerticesAfterClippingLoseOneButFirstAndLastStay) {
    const auto clip = QMV_PER_BUILD(clip_polygon_to_rect)[build.index];
    PolyVertex work[kPolyCapacity];
    // Vertices 1 and 2 coincide; the polygon pokes out of the top, so the
    // clipping passes (and the clean-up after them) run.
    PolyVertex poly[kPolyCapacity] = {{1, -1}, {8, 2}, {8, 2}, {1, 8}};
    int32_t count = 4;
    clip(poly, work, &count, 0, 0, 9, 9);
    for (int32_t i = 1; i < count; ++i) {
        EXPECT_FALSE(poly[i].x == poly[i - 1].x && poly[i].y == poly[i - 1].y) << i;
    }
    EXPECT_EQ(count, 4);
    // A pass starts its output at the input's second vertex and ends it
    // with the first, so equal first two vertices come out as the first
    // and last ones, which are not compared: both stay.
    PolyVertex ring[kPolyCapacity] = {{1, 1}, {1, 1}, {5, 1}, {12, 5}};
    count = 4;
    clip(ring, work, &count, 0, 0, 9, 9);
    ASSERT_EQ(count, 5);
    EXPECT_TRUE(ring[0].x == 1 && ring[0].y == 1 && ring[4].x == 1 && ring[4].y == 1);
    // All inside: left as it was, duplicates included.
    PolyVertex same[kPolyCapacity] = {{1, 1}, {1, 1}, {5, 1}, {5, 5}};
    count = 4;
    clip(same, work, &count, 0, 0, 9, 9);
    EXPECT_EQ(count, 4);
}

TEST_P(ClipPolygon, MalformedInputNeverOutgrowsTheArrays) {
    // A star of 15 points crossing every border many times: each pass could
    // emit two vertices per edge. The result must stay within the arrays
    // (the sanitizer build checks the stack) and the count within capacity.
    PolyVertex poly[kPolyCapacity];
    PolyVertex work[kPolyCapacity];
    for (int i = 0; i < 15; ++i) poly[i] = (i % 2) ? PolyVertex{4.5, 4.5} : PolyVertex{-20.0 + 5 * i, i % 4 ? 30.0 : -20.0};
    int32_t count = 15;
    QMV_PER_BUILD(clip_polygon_to_rect)[build.index](poly, work, &count, 0, 0, 9, 9);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, kPolyCapacity - 1);
    count = 40;  // more vertices than the arrays hold is cut to their room
    QMV_PER_BUILD(clip_polygon_to_rect)[build.index](poly, work, &count, 0, 0, 9, 9);
    EXPECT_LE(count, kPolyCapacity - 1);
}

// The image of the corners of a 10 x 10 source under a rotation scaled by
// 3.4e123: one corner at (16.47, 21.8), the others some 3e124 pixels away.
// Clipped to 5..25, what is left is the wedge at the near corner, cut by
// the top and right lines; formed from the far corners, the crossings would
// keep no digit.
TEST_P(ClipPolygon, HugeQuadrilateralIsClippedFromTheNearCornerOntoTheRegion) {
    const AffineCoeffs map = {9.26e122, 3.25e123, 16.47, -3.25e123, 9.26e122, 21.80};
    // The wedge's edges leave the near corner along the images of the
    // source's x and y axes.
    const double along_x = map.c3 / map.c0, along_y = map.c4 / map.c1;  // dy/dx of each edge
    const PolyVertex expected[4] = {{25, 21.80 + (25 - 16.47) * along_y},
                                    {16.47, 21.80},
                                    {16.47 + (5 - 21.80) / along_x, 5},
                                    {25, 5}};
    WarpQuad quad;
    QMV_PER_BUILD(map_rect_corners)[build.index](&map, 0, 0, 9, 9, &quad);
    PolyVertex poly[kPolyCapacity] = {{quad.x0, quad.y0}, {quad.x1, quad.y1}, {quad.x2, quad.y2}, {quad.x3, quad.y3}};
    PolyVertex work[kPolyCapacity];
    int32_t count = 4;
    QMV_PER_BUILD(clip_polygon_to_rect)[build.index](poly, work, &count, 5, 5, 25, 25);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(poly[i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(poly[i].y, expected[i].y, 1e-12) << i;
    }
}

// An edge that crosses the region only far from both of its ends (here
// 2^100 pixels away) cannot be placed on its pixels: its crossing with
// y = -10 lies at x = 10, but 10 + 2^100 is 2^100 in doubles. The clip says
// so, and no spans are made. The same square with a corner in the region
// is clipped exactly.
TEST_P(ClipPolygon, EdgesBeyondWhatDoublesResolveAtTheRegionAreReported) {
    const double far = 0x1p100;
    const WarpQuad through = quad_of(-far, far, far, -far, 2 * far, 0, 0, 2 * far);
    const WarpQuad cornered = quad_of(0, 0, far, -far, 2 * far, 0, far, far);
    const long blocks = test_hooks::live_heap_blocks();
    PolyVertex poly[kPolyCapacity] = {{through.x0, through.y0}, {through.x1, through.y1},
                                      {through.x2, through.y2}, {through.x3, through.y3}};
    PolyVertex work[kPolyCapacity];
    int32_t count = 4;
    QMV_PER_BUILD(clip_polygon_to_rect)[build.index](poly, work, &count, -10, -10, 10, 10);
    EXPECT_EQ(count, clip_unresolved);
    const int32_t turn = QMV_PER_BUILD(check_quad)[build.index](&through);
    EXPECT_EQ(coverage_of(build.index, through, -10, -10, 10, 10, turn).result, clip_unresolved);
    // Columns |y| .. 10 of every row.
    const Coverage exact = coverage_of(build.index, cornered, -10, -10, 10, 10,
                                       QMV_PER_BUILD(check_quad)[build.index](&cornered));
    ASSERT_EQ(exact.result, 1);
    EXPECT_EQ(exact.yFirst, -10);
    ASSERT_EQ(exact.yLast, 10);
    for (int32_t y = -10; y <= 10; ++y) {
        EXPECT_EQ(exact.spans[y + 10].first, y < 0 ? -y : y) << y;
        EXPECT_EQ(exact.spans[y + 10].last, 10) << y;
    }
    EXPECT_EQ(test_hooks::live_heap_blocks(), blocks);
}

class ScanConvexPolygon : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(ScanConvexPolygon);

TEST_P(ScanConvexPolygon, SingleVertexAndOrientations) {
    const auto scan = QMV_PER_BUILD(scan_convex_polygon)[build.index];
    const PolyVertex point[1] = {{3, 4}};
    WarpRowSpan one[1] = {{-7, -7}};
    scan(point, 1, 1, one);
    EXPECT_EQ(one[0].first, 3);
    EXPECT_EQ(one[0].last, 3);
    // The same triangle in both directions, each with its orientation.
    const PolyVertex clockwise[3] = {{1, 0}, {5, 4}, {1, 4}};
    const PolyVertex counter[3] = {{1, 0}, {1, 4}, {5, 4}};
    WarpRowSpan a[5], b[5];
    scan(clockwise, 3, 1, a);
    scan(counter, 3, 0, b);
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(a[r].first, 1) << r;
        EXPECT_EQ(a[r].last, 1 + r) << r;
        EXPECT_EQ(b[r].first, a[r].first) << r;
        EXPECT_EQ(b[r].last, a[r].last) << r;
    }
}

// Boundaries beyond int32 give the outermost columns; the tolerance step
// past them does not overflow.
TEST_P(ScanConvexPolygon, ColumnsBeyondInt32Saturate) {
    const PolyVertex wide[4] = {{-3e9, 0}, {3e9, 0}, {3e9, 2}, {-3e9, 2}};
    WarpRowSpan spans[3] = {{7, 7}, {7, 7}, {7, 7}};
    QMV_PER_BUILD(scan_convex_polygon)[build.index](wide, 4, 1, spans);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(spans[r].first, INT32_MIN) << r;
        EXPECT_EQ(spans[r].last, INT32_MAX) << r;
    }
}

// An edge whose height is so small beside its run that the slope overflows
// (here a few subnormals for half a pixel) still bounds row 0 where it
// crosses it; the rows below follow the vertical edges.
TEST_P(ScanConvexPolygon, EdgeTooFlatForItsSlopeBoundsItsRow) {
    const double tiny = 1e-320;
    struct Case {
        const char* name;
        PolyVertex v[5];
        int32_t orientation;
        WarpRowSpan row0;
    };
    const Case cases[] = {
        {"left chain, from the row", {{5, 0}, {1.5, 0}, {1, tiny}, {1, 3}, {5, 3}}, 0, {2, 5}},
        {"right chain, from the row", {{1, 0}, {4.5, 0}, {5, tiny}, {5, 3}, {1, 3}}, 1, {1, 4}},
        {"across the row", {{5, -tiny}, {1.5, -tiny}, {1, tiny}, {1, 3}, {5, 3}}, 0, {2, 5}},
    };
    for (const Case& c : cases) {
        WarpRowSpan spans[4] = {{7, 7}, {7, 7}, {7, 7}, {7, 7}};
        QMV_PER_BUILD(scan_convex_polygon)[build.index](c.v, 5, c.orientation, spans);
        EXPECT_EQ(spans[0].first, c.row0.first) << c.name;
        EXPECT_EQ(spans[0].last, c.row0.last) << c.name;
        for (int r = 1; r < 4; ++r) {
            EXPECT_EQ(spans[r].first, 1) << c.name << " row " << r;
            EXPECT_EQ(spans[r].last, 5) << c.name << " row " << r;
        }
    }
}

// A pixel is covered exactly when it lies in the quadrilateral and the
// region. With vertices on a 1/8 grid every pixel is either on an edge or
// clearly off it, so the inclusive half-plane test is exact.
TEST_P(BuildRowSpans, MatchesPointInPolygonOnRandomQuads) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> grid(-40, 140);
    const int32_t left = 1, top = 2, right = 12, bottom = 11;
    int tested = 0;
    while (tested < 300) {
        // A convex quadrilateral: a random affine image of a rectangle.
        const double cx = grid(rng) / 8.0, cy = grid(rng) / 8.0;
        const double ax = (grid(rng) - 50) / 8.0, ay = (grid(rng) - 50) / 8.0;
        const double bx = (grid(rng) - 50) / 8.0, by = (grid(rng) - 50) / 8.0;
        const WarpQuad quad = quad_of(cx, cy, cx + ax, cy + ay, cx + ax + bx, cy + ay + by, cx + bx, cy + by);
        const double det = ax * by - ay * bx;
        if (det == 0) continue;
        const int32_t orientation = det > 0 ? 1 : 0;
        ++tested;
        const double px[4] = {quad.x0, quad.x1, quad.x2, quad.x3};
        const double py[4] = {quad.y0, quad.y1, quad.y2, quad.y3};
        auto covered = [&](int x, int y) {
            if (x < left || x > right || y < top || y > bottom) return false;
            for (int i = 0; i < 4; ++i) {
                const int j = (i + 1) % 4;
                const double cross = (px[j] - px[i]) * (y - py[i]) - (py[j] - py[i]) * (x - px[i]);
                if (orientation == 1 ? cross < 0 : cross > 0) return false;
            }
            return true;
        };
        const Coverage got = coverage_of(build.index, quad, left, top, right, bottom, orientation);
        for (int y = top - 1; y <= bottom + 1; ++y) {
            for (int x = left - 1; x <= right + 1; ++x) {
                bool in_spans = false;
                if (got.result == 1 && y >= got.yFirst && y <= got.yLast) {
                    const WarpRowSpan s = got.spans[y - got.yFirst];
                    in_spans = x >= s.first && x <= s.last;
                }
                ASSERT_EQ(in_spans, covered(x, y)) << "pixel " << x << "," << y << " quad " << cx << "," << cy << " "
                                                   << ax << "," << ay << " " << bx << "," << by;
            }
        }
    }
}

}  // namespace
}  // namespace qmv
