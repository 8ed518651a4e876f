// The inverse and quadrilateral warps and the map builders: check order and
// statuses, the covered areas, the map handed to the kernel, the two span
// paths of the quadrilateral warp, failed allocations, and the builds' bytes.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/test_hooks.h"
#include "tests/support/fixtures.h"
#include "tests/warp/warp_image.h"

namespace qmv {
namespace {

using testing::changed_pixels;
using Image = testing::WarpImage;

// Function tables, one entry per build; build.index from runnable_builds selects the entry.
const auto kInverse = QMV_PER_BUILD(affine_warp_inverse);
const auto kQuads = QMV_PER_BUILD(affine_warp_quads);
const auto kForward = QMV_PER_BUILD(affine_warp_forward);
const auto kFromRect = QMV_PER_BUILD(affine_from_rect);
const auto kFromTriangles = QMV_PER_BUILD(affine_from_triangles);

// The flag as an int32_t, so it can be or-ed into an interpolation code without a conversion at
// each use.
constexpr int32_t kSmooth = static_cast<int32_t>(smooth_edges);

// Region arguments x, y, width, height.
struct Roi {
    int32_t x, y, w, h;
};

int32_t inverse_warp(int build, Image& src, Roi s, Image& dst, Roi d, const AffineCoeffs* m, int32_t interp) {
    return kInverse[build](src.arg(), src.width, src.height, src.step, s.x, s.y, s.w, s.h, dst.arg(), dst.step,
                           d.x, d.y, d.w, d.h, src.format, m, interp);
}

int32_t quad_warp(int build, Image& src, Roi s, const WarpQuad* sq, Image& dst, Roi d, const WarpQuad* dq,
                  int32_t interp) {
    return kQuads[build](src.arg(), src.width, src.height, src.step, s.x, s.y, s.w, s.h, sq, dst.arg(), dst.step,
                         d.x, d.y, d.w, d.h, dq, src.format, interp);
}

// The pixels of a rectangle whose four bounds are inclusive, in the form changed_pixels is
// compared with: square(2, 1, 8, 6) holds 7 * 6 = 42 pixels.
std::set<std::pair<int, int>> square(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    std::set<std::pair<int, int>> s;
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x) s.insert({x, y});
    return s;
}

// This build's result is the reference build's: the SSE2 build's, but under
// u16 cubic, where the SSE2 build may differ by one from the others, the
// first vector build's. run(build) gives a build's result.
template <class Run>
void expect_same_as_reference_build(int build, int32_t format, int32_t code, const Run& run) {
    SCOPED_TRACE(code);
    const bool u16_cubic = (format >> 3) == type_u16 && code == cubic;
    testing::expect_same_as_reference_build(build, [&](int b) { return run(b).bytes(); }, u16_cubic ? 1 : 0);
}

// Source samples 1 + (x + 3y + 7k) mod 200: never the destination's 0.
Image numbered(int32_t format, int32_t w, int32_t h) {
    Image img(format, w, h);
    img.fill([](int32_t k, int32_t x, int32_t y) { return 1.0 + (x + 3 * y + 7 * k) % 200; });
    return img;
}

class AffineWarpInverse : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(AffineWarpInverse);

TEST_P(AffineWarpInverse, RefusesInCheckOrderAndWritesNothing) {
    const AffineCoeffs identity{1, 0, 0, 0, 1, 0};
    const AffineCoeffs singular{1, 1, 0, 1, 1, 0};
    const AffineCoeffs not_finite{1, 0, NAN, 0, 1, 0};
    const AffineCoeffs infinite{INFINITY, 0, 0, 0, 1, 0};
    struct Case {
        const char* what;
        int32_t format;
        Roi s, d;
        const AffineCoeffs* map;
        int32_t interp;
        bool null_src, null_plane;
        int32_t status;
    };
    const Roi all{0, 0, 8, 8};
    const Case cases[] = {
        {"null source first", 0, {0, 0, 0, 8}, all, &identity, linear, true, false, status_null_pointer},
        {"null map", 0, all, all, nullptr, linear, false, false, status_null_pointer},
        {"null map after an empty region", 0, {0, 0, 8, 0}, all, nullptr, linear, false, false, status_size_error},
        {"null map after a bad code", 0, all, all, nullptr, catmull_rom, false, false, status_bad_interpolation},
        {"destination past int32 after a singular map", 0, all, {INT32_MAX - 3, 0, 8, 8}, &singular, linear, false,
         false, status_bad_coefficients},
        {"empty source region", 0, {0, 0, 0, 8}, all, &identity, linear, false, false, status_size_error},
        {"negative destination origin", 0, all, {-1, 0, 8, 8}, &identity, linear, false, false, status_size_error},
        {"Catmull-Rom", 0, all, all, &identity, catmull_rom, false, false, status_bad_interpolation},
        {"code 3 with smooth_edges", 0, all, all, &identity, 3 | kSmooth, false, false, status_bad_interpolation},
        {"code before planes", 3, all, all, &identity, 5, false, true, status_bad_interpolation},
        {"null plane", 3, all, all, &identity, linear, false, true, status_null_pointer},
        {"singular", 0, all, all, &singular, linear, false, false, status_bad_coefficients},
        {"NaN coefficient", 0, all, all, &not_finite, linear, false, false, status_bad_coefficients},
        {"infinite coefficient", 0, all, all, &infinite, linear, false, false, status_bad_coefficients},
        {"region starts outside", 0, {8, 0, 4, 4}, all, &identity, linear, false, false, status_no_source_overlap},
        {"region one pixel wide", 0, {7, 0, 5, 8}, all, &identity, nearest, false, false, status_bad_coefficients},
        {"destination missed", 0, all, {20, 20, 5, 5}, &identity, cubic, false, false, status_no_destination_overlap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image src = numbered(c.format, 8, 8);
        Image dst(c.format, 30, 30);
        const Image before = dst;
        std::vector<void*> src_planes = src.plane_addresses;
        if (c.null_plane) src_planes[1] = nullptr;
        const void* src_arg = c.null_src   ? nullptr
                              : src.planar ? static_cast<void*>(src_planes.data())
                                           : src.arg();
        EXPECT_EQ(
            kInverse[build.index](src_arg, src.width, src.height, src.step, c.s.x, c.s.y, c.s.w, c.s.h,
                                  dst.arg(), dst.step, c.d.x, c.d.y, c.d.w, c.d.h, c.format, c.map, c.interp),
            c.status);
        EXPECT_EQ(dst.bytes(), before.bytes());
    }
}

// The identity with srcRoi = dstRoi covers exactly that rectangle with the
// source's samples, for every interpolation; smooth_edges is ignored.
TEST_P(AffineWarpInverse, IdentityCoversTheRegionAndSmoothsNothing) {
    const AffineCoeffs identity{1, 0, 0, 0, 1, 0};
    for (int32_t format : testing::kIntegerAndF32Formats) {
        SCOPED_TRACE(format);
        for (int32_t code : {nearest, linear, cubic, linear | kSmooth}) {
            Image src = numbered(format, 12, 10);
            Image dst(format, 12, 10);
            Image before = dst;
            ASSERT_EQ(inverse_warp(build.index, src, {2, 1, 7, 6}, dst, {2, 1, 7, 6}, &identity, code),
                      status_ok);
            EXPECT_EQ(changed_pixels(before, dst), square(2, 1, 8, 6)) << code;
            for (int32_t y = 1; y <= 6; ++y)
                for (int32_t x = 2; x <= 8; ++x)
                    for (int32_t k = 0; k < dst.channels; ++k)
                        ASSERT_EQ(dst.get(k, x, y), src.get(k, x, y)) << code;
        }
    }
}

// The kernel gets the caller's map: on a map whose inverse the forward
// engine derives exactly (17 x 17 region, power-of-two determinants), both
// warps give the same bytes.
TEST_P(AffineWarpInverse, MatchesTheForwardWarpOfTheExactInverse) {
    const AffineCoeffs inverse{0.5, 0.5, -7, -0.5, 0.5, 11};
    const AffineCoeffs forward{1, -1, 18, 1, 1, -4};
    for (int32_t format : testing::kIntegerAndF32Formats) {
        SCOPED_TRACE(format);
        for (int32_t code : {nearest, linear, cubic}) {
            Image src = numbered(format, 17, 17);
            Image a(format, 40, 40), b(format, 40, 40);
            Image before = a;
            ASSERT_EQ(inverse_warp(build.index, src, {0, 0, 17, 17}, a, {0, 0, 40, 40}, &inverse, code),
                      status_ok);
            ASSERT_EQ(kForward[build.index](src.arg(), 17, 17, src.step, 0, 0, 17, 17, b.arg(), b.step, 0, 0,
                                            40, 40, format, &forward, code),
                      status_ok);
            EXPECT_EQ(a.bytes(), b.bytes()) << code;
            EXPECT_GT(changed_pixels(before, a).size(), 300u);
        }
    }
}

// A failed scratch row frees the spans, writes nothing and is reported like
// a failed span array.
TEST_P(AffineWarpInverse, FailedAllocationsWriteNothingAndLeakNothing) {
    const AffineCoeffs turn{0.8, -0.6, 6, 0.6, 0.8, -2};
    for (int fail_after : {0, 1}) {
        Image src = numbered(1, 16, 16);
        Image dst(1, 24, 24);
        const Image before = dst;
        const long blocks = test_hooks::live_heap_blocks();
        test_hooks::fail_heap_alloc_after(fail_after);
        EXPECT_EQ(inverse_warp(build.index, src, {0, 0, 16, 16}, dst, {0, 0, 24, 24}, &turn, cubic),
                  status_no_destination_overlap);
        test_hooks::reset();
        EXPECT_EQ(test_hooks::live_heap_blocks(), blocks);
        EXPECT_EQ(dst.bytes(), before.bytes());
    }
}

// On a turned map every build gives the same bytes (u16 cubic aside), and
// smooth_edges changes none of them.
TEST_P(AffineWarpInverse, EveryBuildGivesTheSameBytes) {
    const AffineCoeffs turn{0.9, -0.35, 4.5, 0.35, 0.9, -3.25};
    for (int32_t format : testing::kIntegerAndF32Formats) {
        SCOPED_TRACE(format);
        for (int32_t code : {nearest, linear, cubic}) {
            expect_same_as_reference_build(build.index, format, code, [&](int b) {
                Image src = numbered(format, 21, 17);
                Image dst(format, 30, 30), smoothed(format, 30, 30);
                EXPECT_EQ(inverse_warp(b, src, {0, 0, 21, 17}, dst, {1, 1, 28, 28}, &turn, code), status_ok);
                EXPECT_EQ(inverse_warp(b, src, {0, 0, 21, 17}, smoothed, {1, 1, 28, 28}, &turn, code | kSmooth),
                          status_ok);
                EXPECT_EQ(smoothed.bytes(), dst.bytes());
                return dst;
            });
        }
    }
}

class ForwardWarpNearestCubic : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(ForwardWarpNearestCubic);

// A 9 x 7 region turned and shrunk to about 1e-14 of a pixel next to (5, 5):
// the scan's column tolerance covers that pixel, whose source position lies
// about three rows below the image. Nearest and cubic read only inside the
// source (whose rows have no padding, for the sanitizers): nearest leaves
// the row out, so the destination stays as it was; cubic skips the
// position beyond its one-pixel margin.
TEST_P(ForwardWarpNearestCubic, MapShrinkingTheRegionFarBelowAPixelReadsOnlyTheSource) {
    const AffineCoeffs forward{-7.8590611377382073e-15, 4.9860770214195817e-15, 4.9999999999999822,
                               -4.9860770214195817e-15, -7.8590611377382073e-15, 5.000000000000087};
    for (int32_t format : testing::kIntegerAndF32Formats) {
        SCOPED_TRACE(format);
        for (int32_t code : {nearest, cubic}) {
            Image src(format, 9, 7, 0);
            src.fill([](int32_t k, int32_t x, int32_t y) { return 1.0 + x + 10 * y + k; });
            Image dst(format, 12, 10);
            const Image before = dst;
            ASSERT_EQ(kForward[build.index](src.arg(), 9, 7, src.step, 0, 0, 9, 7, dst.arg(), dst.step, 0, 0,
                                            12, 10, format, &forward, code),
                      status_ok);
            if (code == nearest) {
                EXPECT_EQ(dst.bytes(), before.bytes());
            }
        }
    }
}

class AffineWarpQuads : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(AffineWarpQuads);

// Corner positions are inclusive, so this square covers 10 x 10 pixels, columns and rows 0 to 9.
const WarpQuad kSquare{0, 0, 9, 0, 9, 9, 0, 9};
// The same square moved by (5, 5), which makes the derived map a plain shift.
const WarpQuad kSquareMoved{5, 5, 14, 5, 14, 14, 5, 14};

TEST_P(AffineWarpQuads, RefusesInCheckOrderAndWritesNothing) {
    const WarpQuad repeated{0, 0, 9, 0, 9, 0, 0, 9};
    const WarpQuad bow_tie{5, 5, 14, 14, 14, 5, 5, 14};
    const WarpQuad not_finite{0, 0, 9, 0, 9, NAN, 0, 9};
    const WarpQuad tiny{0, 0, 1e-160, 0, 1e-160, 1e-160, 0, 1e-160};
    struct Case {
        const char* what;
        Roi s;
        const WarpQuad *sq, *dq;
        int32_t interp;
        int32_t status;
        Roi d{0, 0, 30, 30};
    };
    const Roi all{0, 0, 20, 20};
    const Roi past_int32{INT32_MAX - 3, 0, 8, 8};
    const Case cases[] = {
        {"empty source region", {0, 0, 20, 0}, &kSquare, &kSquareMoved, linear, status_size_error},
        {"Catmull-Rom", all, &kSquare, &kSquareMoved, catmull_rom, status_bad_interpolation},
        // Each quadrilateral is first read by its convexity test: earlier checks decide as for valid ones.
        {"empty source region before the null quadrilaterals", {0, 0, 0, 20}, nullptr, nullptr, linear,
         status_size_error},
        {"Catmull-Rom before the null quadrilaterals", all, nullptr, nullptr, catmull_rom, status_bad_interpolation},
        {"null source quadrilateral", all, nullptr, &kSquareMoved, linear, status_null_pointer},
        {"bad source quadrilateral before the null destination one", all, &bow_tie, nullptr, linear,
         status_bad_quad},
        {"null destination quadrilateral", all, &kSquare, nullptr, linear, status_null_pointer},
        {"two equal source vertices", all, &repeated, &kSquareMoved, linear, status_bad_quad},
        {"bow-tie destination", all, &kSquare, &bow_tie, linear, status_bad_quad},
        {"NaN vertex", all, &not_finite, &kSquareMoved, linear, status_bad_quad},
        {"map overflows", all, &tiny, &kSquareMoved, linear, status_bad_quad},
        {"region starts outside", {0, 20, 5, 5}, &kSquare, &kSquareMoved, linear, status_no_source_overlap},
        // The destination region's far corner is first formed for the spans.
        {"destination past int32", all, &kSquare, &kSquareMoved, linear, status_size_error, past_int32},
        {"destination past int32 after a bad quadrilateral", all, &kSquare, &bow_tie, linear, status_bad_quad,
         past_int32},
        {"destination past int32 after the source overlap", {0, 20, 5, 5}, &kSquare, &kSquareMoved, linear,
         status_no_source_overlap, past_int32},
        {"quadrilateral beside the region",
         {12, 12, 8, 8},
         &kSquare,
         &kSquareMoved,
         linear,
         status_no_destination_overlap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image src = numbered(0, 20, 20);
        Image dst(0, 30, 30);
        const Image before = dst;
        EXPECT_EQ(quad_warp(build.index, src, c.s, c.sq, dst, c.d, c.dq, c.interp), c.status);
        EXPECT_EQ(dst.bytes(), before.bytes());
    }
}

// The covered area is the image of srcQuad under the map of the first three
// vertex pairs, whether or not the fourth destination vertex agrees.
TEST_P(AffineWarpQuads, CoversTheImageOfTheSourceQuadrilateral) {
    const WarpQuad fourth_moved{5, 5, 14, 5, 14, 14, 4, 15};
    const WarpQuad counter_clockwise_src{0, 0, 0, 9, 9, 9, 9, 0};
    const WarpQuad counter_clockwise_dst{5, 5, 5, 14, 14, 14, 14, 5};
    struct Case {
        const WarpQuad *sq, *dq;
        int32_t status;
    };
    const Case cases[] = {{&kSquare, &kSquareMoved, status_ok},
                          {&kSquare, &fourth_moved, status_quads_not_affine},
                          {&counter_clockwise_src, &counter_clockwise_dst, status_ok}};
    for (const Case& c : cases) {
        for (int32_t interp : {nearest, nearest | kSmooth, linear | kSmooth, cubic}) {
            Image src = numbered(1, 20, 20);
            Image dst(1, 30, 30);
            Image before = dst;
            EXPECT_EQ(quad_warp(build.index, src, {0, 0, 20, 20}, c.sq, dst, {0, 0, 30, 30}, c.dq, interp),
                      c.status);
            EXPECT_EQ(changed_pixels(before, dst), square(5, 5, 14, 14)) << interp;
            for (int32_t y = 5; y <= 14; ++y)
                for (int32_t x = 5; x <= 14; ++x)
                    for (int32_t k = 0; k < 3; ++k) ASSERT_EQ(dst.get(k, x, y), src.get(k, x - 5, y - 5));
        }
    }
}

// A source one pixel wide turns every code into nearest; srcQuad reaches
// outside the region, so the clipped path covers column 10 of rows 10..15
// and nothing is smoothed.
TEST_P(AffineWarpQuads, OnePixelWideSourceTakesTheClippedPathWithNearest) {
    const WarpQuad sq{-1, 0, 1, 0, 1, 5, -1, 5};
    const WarpQuad dq{9, 10, 11, 10, 11, 15, 9, 15};
    for (int32_t interp : {linear | kSmooth, cubic}) {
        Image src(0, 1, 6);
        src.fill([](int32_t, int32_t, int32_t y) { return 40.0 + y; });
        Image dst(0, 100, 100);
        Image before = dst;
        EXPECT_EQ(quad_warp(build.index, src, {0, 0, 1, 6}, &sq, dst, {0, 0, 100, 100}, &dq, interp), status_ok);
        EXPECT_EQ(changed_pixels(before, dst), square(10, 10, 10, 15));
        for (int32_t y = 10; y <= 15; ++y) EXPECT_EQ(dst.get(0, 10, y), 40.0 + y - 10);
    }
}

// Clipped to the source region and then to the destination region, the
// polygon has 12 vertices; every covered pixel maps back inside both, and
// the nearest warp writes the source cell of its position there.
TEST_P(AffineWarpQuads, ClippedPathHoldsTwelveVerticesAndCoversTheirPolygon) {
    const WarpQuad sq{10, -4, 24, 10, 10, 24, -4, 10};  // a diamond over the 20 x 20 region
    // F turns by 30 degrees about the region's centre and moves it to (40, 40).
    const double c = sqrt(3.0) / 2, s = 0.5;
    auto f = [&](double x, double y, double* u, double* v) {
        *u = c * (x - 9.5) - s * (y - 9.5) + 40;
        *v = s * (x - 9.5) + c * (y - 9.5) + 40;
    };
    WarpQuad dq;
    f(sq.x0, sq.y0, &dq.x0, &dq.y0);
    f(sq.x1, sq.y1, &dq.x1, &dq.y1);
    f(sq.x2, sq.y2, &dq.x2, &dq.y2);
    f(sq.x3, sq.y3, &dq.x3, &dq.y3);
    const Roi droi{31, 31, 20, 20};  // cuts a corner off each side of the octagon's image
    // The polygon the warp scans, built with the same geometry calls.
    PolyVertex poly[kPolyCapacity], work[kPolyCapacity];
    int32_t count = 4;
    poly[0] = {sq.x0, sq.y0}, poly[1] = {sq.x1, sq.y1}, poly[2] = {sq.x2, sq.y2}, poly[3] = {sq.x3, sq.y3};
    QMV_PER_BUILD(clip_polygon_to_rect)[build.index](poly, work, &count, 0, 0, 19, 19);
    EXPECT_EQ(count, 8);
    for (int32_t i = 0; i < count; ++i) f(poly[i].x, poly[i].y, &poly[i].x, &poly[i].y);
    QMV_PER_BUILD(clip_polygon_to_rect)
    [build.index](poly, work, &count, droi.x, droi.y, droi.x + droi.w - 1, droi.y + droi.h - 1);
    EXPECT_EQ(count, 12);

    Image src = numbered(0, 20, 20);
    Image dst(0, 80, 80);
    Image before = dst;
    EXPECT_EQ(quad_warp(build.index, src, {0, 0, 20, 20}, &sq, dst, droi, &dq, nearest | kSmooth), status_ok);
    const auto changed = changed_pixels(before, dst);
    int32_t checked = 0;
    for (int32_t y = 0; y < 80; ++y) {
        for (int32_t x = 0; x < 80; ++x) {
            const double sx = c * (x - 40) + s * (y - 40) + 9.5, sy = -s * (x - 40) + c * (y - 40) + 9.5;
            const bool in_region = x >= droi.x && x < droi.x + droi.w && y >= droi.y && y < droi.y + droi.h;
            const double e = 1e-6;
            const bool in_source =
                sx > e && sy > e && sx < 19 - e && sy < 19 - e && fabs(sx - 10) + fabs(sy - 10) < 14 - e;
            const bool out_source =
                sx < -e || sy < -e || sx > 19 + e || sy > 19 + e || fabs(sx - 10) + fabs(sy - 10) > 14 + e;
            const bool written = changed.count({x, y}) > 0;
            if (!in_region || out_source) {
                ASSERT_FALSE(written) << x << "," << y;
            } else if (in_source) {
                ASSERT_TRUE(written) << x << "," << y;
                const double fx = sx + 0.5 - floor(sx + 0.5), fy = sy + 0.5 - floor(sy + 0.5);
                if (fx > 1e-6 && fx < 1 - 1e-6 && fy > 1e-6 && fy < 1 - 1e-6) {
                    ASSERT_EQ(dst.get(0, x, y),
                              src.get(0, static_cast<int32_t>(sx + 0.5), static_cast<int32_t>(sy + 0.5)));
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 150);
}

TEST_P(AffineWarpQuads, FailedAllocationsWriteNothingAndLeakNothing) {
    const WarpQuad inside{2, 1, 12, 3, 10, 14, 1, 11};
    const WarpQuad outside{-3, 1, 12, -2, 22, 14, 1, 21};
    const WarpQuad dq{4, 2, 20, 5, 16, 25, 2, 19};
    for (const WarpQuad* sq : {&inside, &outside}) {
        for (int fail_after : {0, 1}) {
            Image src = numbered(8, 16, 16);
            Image dst(8, 30, 30);
            const Image before = dst;
            const long blocks = test_hooks::live_heap_blocks();
            test_hooks::fail_heap_alloc_after(fail_after);
            EXPECT_EQ(quad_warp(build.index, src, {0, 0, 16, 16}, sq, dst, {0, 0, 30, 30}, &dq, cubic),
                      status_no_destination_overlap);
            test_hooks::reset();
            EXPECT_EQ(test_hooks::live_heap_blocks(), blocks);
            EXPECT_EQ(dst.bytes(), before.bytes());
        }
    }
}

TEST_P(AffineWarpQuads, EveryBuildGivesTheSameBytes) {
    const WarpQuad inside{2, 1, 12, 3, 10, 14, 1, 11};
    const WarpQuad outside{-3, 1, 12, -2, 22, 14, 1, 21};
    const WarpQuad dq{4, 2, 20, 5, 16, 25, 2, 19};
    for (int32_t format : testing::kIntegerAndF32Formats) {
        SCOPED_TRACE(format);
        for (const WarpQuad* sq : {&inside, &outside}) {
            for (int32_t code : {nearest, linear | kSmooth, cubic}) {
                expect_same_as_reference_build(build.index, format, code, [&](int b) {
                    Image src = numbered(format, 16, 16);
                    Image dst(format, 30, 30);
                    EXPECT_EQ(quad_warp(b, src, {0, 0, 16, 16}, sq, dst, {0, 0, 30, 30}, &dq, code),
                              status_quads_not_affine);
                    return dst;
                });
            }
        }
    }
}

class AffineMapBuilders : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(AffineMapBuilders);

// Vertex k of `from` goes to vertex k of `to`, and the orientation is that
// of the from triangle; exact where the arithmetic allows.
TEST_P(AffineMapBuilders, TrianglesMapVertexToVertex) {
    AffineCoeffs m;
    int32_t orientation = -1;
    // Equal triangles with a determinant of a power of two: the identity, exactly.
    const WarpQuad t{1, 2, 5, 2, 5, 6, 0, 0};
    kFromTriangles[build.index](&t, &t, &m, &orientation);
    EXPECT_EQ(m.c0, 1.0);
    EXPECT_EQ(m.c1, 0.0);
    EXPECT_EQ(m.c2, 0.0);
    EXPECT_EQ(m.c3, 0.0);
    EXPECT_EQ(m.c4, 1.0);
    EXPECT_EQ(m.c5, 0.0);
    EXPECT_EQ(orientation, 1);

    std::mt19937 rng(3);
    std::uniform_real_distribution<double> coord(-50, 50);
    for (int k = 0; k < 50; ++k) {
        WarpQuad from, to;
        double* fv = &from.x0;
        double* tv = &to.x0;
        for (int i = 0; i < 8; ++i) fv[i] = coord(rng), tv[i] = coord(rng);
        kFromTriangles[build.index](&to, &from, &m, &orientation);
        for (int v = 0; v < 3; ++v) {
            const double x = fv[2 * v], y = fv[2 * v + 1];
            EXPECT_NEAR(m.c0 * x + m.c1 * y + m.c2, tv[2 * v], 1e-9);
            EXPECT_NEAR(m.c3 * x + m.c4 * y + m.c5, tv[2 * v + 1], 1e-9);
        }
        const double turn = (from.x1 - from.x0) * (from.y2 - from.y1) - (from.y1 - from.y0) * (from.x2 - from.x1);
        EXPECT_EQ(orientation, turn > 0 ? 1 : 0);
    }
}

TEST_P(AffineMapBuilders, RectangleAndParallelogramBothWays) {
    AffineCoeffs m;
    int32_t orientation = -1;
    const WarpQuad same{0, 0, 10, 0, 10, 5, 0, 0};
    for (int32_t direction : {0, 1}) {
        kFromRect[build.index](0, 0, 10, 5, &same, &m, &orientation, direction);
        EXPECT_NEAR(m.c0, 1.0, 1e-15);
        EXPECT_NEAR(m.c4, 1.0, 1e-15);
        EXPECT_EQ(m.c1, 0.0);
        EXPECT_EQ(m.c3, 0.0);
        EXPECT_NEAR(m.c2, 0.0, 1e-15);
        EXPECT_NEAR(m.c5, 0.0, 1e-15);
        EXPECT_EQ(orientation, 1);
    }
    // Power-of-two sides make the identity exact.
    const WarpQuad pow2{0, 0, 8, 0, 8, 4, 0, 0};
    kFromRect[build.index](0, 0, 8, 4, &pow2, &m, &orientation, 0);
    EXPECT_EQ(m.c0, 1.0);
    EXPECT_EQ(m.c4, 1.0);
    EXPECT_EQ(m.c2, 0.0);
    EXPECT_EQ(m.c5, 0.0);

    // A slanted, counter-clockwise parallelogram and the rectangle (3, 2)-(11, 7).
    const WarpQuad p{20, 30, 14, 22, 4, 26, 0, 0};
    const double corners[3][2] = {{3, 2}, {11, 2}, {11, 7}};
    const double* pv = &p.x0;
    kFromRect[build.index](3, 2, 11, 7, &p, &m, &orientation, 0);
    EXPECT_EQ(orientation, 0);
    for (int v = 0; v < 3; ++v) {
        EXPECT_NEAR(m.c0 * pv[2 * v] + m.c1 * pv[2 * v + 1] + m.c2, corners[v][0], 1e-12);
        EXPECT_NEAR(m.c3 * pv[2 * v] + m.c4 * pv[2 * v + 1] + m.c5, corners[v][1], 1e-12);
    }
    kFromRect[build.index](3, 2, 11, 7, &p, &m, &orientation, 1);
    EXPECT_EQ(orientation, 0);
    for (int v = 0; v < 3; ++v) {
        EXPECT_NEAR(m.c0 * corners[v][0] + m.c1 * corners[v][1] + m.c2, pv[2 * v], 1e-12);
        EXPECT_NEAR(m.c3 * corners[v][0] + m.c4 * corners[v][1] + m.c5, pv[2 * v + 1], 1e-12);
    }
}

}  // namespace
}  // namespace qmv
