/*
 * Runs the forward affine warp entries through one call wrapper and checks status codes, written
 * pixels, heap use and agreement between builds. A test sets up a WarpCall, changes its arguments
 * or images, calls run with a build index, then reads the destination image back. Source samples
 * start at 1 or more and destinations mostly start at 0, so a non-zero first sample marks a pixel
 * the engine wrote. Expected pixels come from hand-written mappings, an exact inverse map, or a
 * second run with different options. Heap failures are armed just before a call and must be reset
 * afterwards, because the hook outlives the call.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>

#include <functional>
#include <random>
#include <vector>

#include "platform/test_hooks.h"
#include "tests/support/fixtures.h"
#include "tests/warp/warp_image.h"

namespace qmv {
namespace {

using testing::kIntegerAndF32Formats;
using testing::WarpImage;

constexpr double kPi = 3.14159265358979323846;

// One call of a forward warp with every argument; the image pointers are
// taken from the images at call time unless a case nulls them.
struct WarpCall {
    WarpImage src, dst;
    // srcWidth and srcHeight give the whole image, while srcW and srcH give the region starting at
    // (srcX, srcY). The region may reach past the image, and the tests expect it to be clipped:
    // srcX 7 with srcW 100 on an image 8 wide leaves one column.
    int32_t srcWidth, srcHeight, srcX = 0, srcY = 0, srcW, srcH;
    int32_t dstX = 0, dstY = 0, dstW, dstH;
    AffineCoeffs forward = {1, 0, 0, 0, 1, 0};
    int32_t interpolation = linear;
    bool null_src = false, null_dst = false, null_map = false;

    // Both images share one format, and both regions default to the full image, so a test sets
    // only what it is about.
    WarpCall(int32_t format, int32_t sw, int32_t sh, int32_t dw, int32_t dh)
        : src(format, sw, sh), dst(format, dw, dh), srcWidth(sw), srcHeight(sh), srcW(sw), srcH(sh), dstW(dw),
          dstH(dh) {
        // Values run from 1 to 254, because the remainder is at most 253. A zero here would make a
        // written pixel look untouched to the coverage tests, so a new pattern must keep the
        // minimum above 0.
        src.fill([](int32_t k, int32_t x, int32_t y) { return 1.0 + (x * 37 + y * 53 + k * 19) % 254; });
    }
    int32_t format() const { return src.format; }
    // Steps, format and image pointers are read at the time of the call, so a test may replace an
    // image or overwrite src.format after construction. The format passed is that of src;
    // dst.format is not consulted. Both entries take the same argument list, so f64_entry only
    // switches the function table.
    int32_t run(int build, bool f64_entry = false) {
        const auto engine = f64_entry ? QMV_PER_BUILD(affine_warp_forward_f64)[build]
                                      : QMV_PER_BUILD(affine_warp_forward)[build];
        return engine(null_src ? nullptr : src.arg(), srcWidth, srcHeight, src.step, srcX, srcY, srcW, srcH,
                      null_dst ? nullptr : dst.arg(), dst.step, dstX, dstY, dstW, dstH, src.format,
                      null_map ? nullptr : &forward, interpolation);
    }
};

// The offsets are chosen so that (cx, cy) maps to itself. For 90 degrees about (4, 4), c is about
// 0 and s is 1, which gives about {0, -1, 8, 1, 0, 0}: (4, 4) stays put and (5, 4) goes to (4, 5).
// Scaling is about the same point.
AffineCoeffs rotation(double degrees, double cx, double cy, double scale = 1.0) {
    const double a = degrees * kPi / 180, c = cos(a) * scale, s = sin(a) * scale;
    return AffineCoeffs{c, -s, cx - c * cx + s * cy, s, c, cy - s * cx - c * cy};
}

class ForwardWarp : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(ForwardWarp);

// Cases with two faults pin the order of the checks: the expected status belongs to whichever
// fault is tested first. Moving a check in the engine can therefore break a case although each
// fault is still detected.
TEST_P(ForwardWarp, ArgumentErrorsInCheckOrderWriteAndHoldNothing) {
    struct Case {
        const char* name;
        int32_t format;
        // A std::function rather than a plain function pointer, because the NaN case captures a
        // local value and a capturing lambda does not convert to a pointer.
        std::function<void(WarpCall&)> change;
        int32_t status;
    };
    const double nan = __builtin_nan("");
    // The numbers refer to the 8 x 6 source and 12 x 10 destination built in the loop. In the
    // overflow cases every coefficient is finite: 1e308 times a column of 7 exceeds the double
    // range, as does 1e200 times 1e200. An offset c2 of 100 moves the source to columns 100..107,
    // past the destination's 12.
    const std::vector<Case> cases = {
        {"null source before the zero width", 0, [](WarpCall& c) { c.null_src = true, c.srcWidth = 0; },
         status_null_pointer},
        {"null destination", 1, [](WarpCall& c) { c.null_dst = true; }, status_null_pointer},
        {"null map", 0, [](WarpCall& c) { c.null_map = true; }, status_null_pointer},
        // The map is first read by the singular test: errors before it decide.
        {"null map after a zero width", 0, [](WarpCall& c) { c.null_map = true, c.srcWidth = 0; },
         status_size_error},
        {"null map after a bad code", 0, [](WarpCall& c) { c.null_map = true, c.interpolation = 3; },
         status_bad_interpolation},
        {"null map after a null plane", 3, [](WarpCall& c) { c.null_map = true, c.dst.plane_addresses[0] = nullptr; },
         status_null_pointer},
        {"source width 0 before a bad code", 0, [](WarpCall& c) { c.srcWidth = 0, c.interpolation = 3; },
         status_size_error},
        {"source height", 0, [](WarpCall& c) { c.srcHeight = -1; }, status_size_error},
        {"source x", 0, [](WarpCall& c) { c.srcX = -1; }, status_size_error},
        {"source y", 0, [](WarpCall& c) { c.srcY = -1; }, status_size_error},
        {"source region width", 0, [](WarpCall& c) { c.srcW = 0; }, status_size_error},
        {"source region height", 0, [](WarpCall& c) { c.srcH = 0; }, status_size_error},
        {"destination x", 0, [](WarpCall& c) { c.dstX = -1; }, status_size_error},
        {"destination y", 0, [](WarpCall& c) { c.dstY = -1; }, status_size_error},
        {"destination width", 0, [](WarpCall& c) { c.dstW = 0; }, status_size_error},
        {"destination height", 0, [](WarpCall& c) { c.dstH = -3; }, status_size_error},
        {"destination region past int32", 0, [](WarpCall& c) { c.dstX = INT32_MAX - 2, c.dstW = 5; },
         status_size_error},
        // Its far corner is first formed for the spans: every earlier test decides.
        {"destination past int32 after a bad code", 0,
         [](WarpCall& c) { c.dstY = INT32_MAX - 2, c.dstH = 5, c.interpolation = 3; }, status_bad_interpolation},
        {"destination past int32 after a singular map", 0,
         [](WarpCall& c) { c.dstX = INT32_MAX - 2, c.dstW = 5, c.forward = {1, 1, 0, 1, 1, 0}; },
         status_bad_coefficients},
        {"destination past int32 after the source overlap", 0,
         [](WarpCall& c) { c.dstX = INT32_MAX - 2, c.dstW = 5, c.srcX = c.srcWidth; }, status_no_source_overlap},
        {"destination past int32 after a small region", 0,
         [](WarpCall& c) { c.dstY = INT32_MAX, c.dstH = 2, c.srcH = 1; }, status_roi_too_small},
        {"code 3 with smoothing", 0, [](WarpCall& c) { c.interpolation = static_cast<int32_t>(0x80000003u); },
         status_bad_interpolation},
        {"smoothing alone", 0, [](WarpCall& c) { c.interpolation = static_cast<int32_t>(0x80000000u); },
         status_bad_interpolation},
        {"code 5", 0, [](WarpCall& c) { c.interpolation = 5; }, status_bad_interpolation},
        {"code tested before the planes", 3,
         [](WarpCall& c) { c.interpolation = 3, c.src.plane_addresses[1] = nullptr; }, status_bad_interpolation},
        {"null source plane", 3, [](WarpCall& c) { c.src.plane_addresses[2] = nullptr; }, status_null_pointer},
        {"null fourth destination plane", 21, [](WarpCall& c) { c.dst.plane_addresses[3] = nullptr; },
         status_null_pointer},
        {"singular map v = w", 0, [](WarpCall& c) { c.forward = {1, 1, 0, 1, 1, 0}; }, status_bad_coefficients},
        {"singular map |w| tiny", 0, [](WarpCall& c) { c.forward = {0, 1e-6, 0, 1e-6, 0, 0}; },
         status_bad_coefficients},
        {"NaN coefficient", 0, [nan](WarpCall& c) { c.forward.c2 = nan; }, status_bad_coefficients},
        {"infinite coefficient", 0, [](WarpCall& c) { c.forward.c4 = __builtin_inf(); }, status_bad_coefficients},
        {"vertices overflow", 0, [](WarpCall& c) { c.forward = {1e308, 0, 0, 0, 1, 0}; }, status_bad_coefficients},
        {"corner products overflow", 0, [](WarpCall& c) { c.forward = {1e200, 0, 0, 0, 1e200, 0}; },
         status_bad_coefficients},
        {"singular before the source overlap", 0,
         [](WarpCall& c) { c.forward = {1, 1, 0, 1, 1, 0}, c.srcX = c.srcWidth; }, status_bad_coefficients},
        {"region starts right of the image", 0, [](WarpCall& c) { c.srcX = c.srcWidth; }, status_no_source_overlap},
        {"region starts below the image", 0, [](WarpCall& c) { c.srcY = c.srcHeight, c.srcH = 1; },
         status_no_source_overlap},
        {"clipped width 1", 0, [](WarpCall& c) { c.srcX = c.srcWidth - 1, c.srcW = 100; }, status_roi_too_small},
        {"source one pixel high", 0, [](WarpCall& c) { c.srcHeight = 1, c.srcH = 1; }, status_roi_too_small},
        {"destination region missed", 0, [](WarpCall& c) { c.forward.c2 = 100; }, status_no_destination_overlap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WarpCall call(c.format, 8, 6, 12, 10);
        // Without a change the source lands on columns 2..9 and rows 1..6, well inside the
        // destination, so the expected error can only stem from the case itself. The shift is set
        // before the change so that a case can override it.
        call.forward.c2 = 2;
        call.forward.c5 = 1;
        c.change(call);
        // The snapshots are taken after the change, so they describe the state the engine actually
        // receives. An equal block count afterwards shows that an error path taken after the span
        // allocation has released it.
        const auto before = call.dst.bytes();
        const long blocks = test_hooks::live_heap_blocks();
        EXPECT_EQ(call.run(build.index), c.status);
        EXPECT_EQ(call.dst.bytes(), before);
        EXPECT_EQ(test_hooks::live_heap_blocks(), blocks);
    }
}

TEST_P(ForwardWarp, PixelFormatsOutsideTheValidCodesAreRefused) {
    for (int32_t format : {6, 7, 14, 15, 22, 30, 31, 32, 255, -1, -8, INT32_MIN}) {
        SCOPED_TRACE(format);
        WarpCall call(0, 8, 6, 12, 10);
        // Only the code handed to the engine changes. The buffers keep the layout of format 0, so
        // the destination bytes can still be compared.
        call.src.format = format;
        const auto before = call.dst.bytes();
        EXPECT_EQ(call.run(build.index), status_bad_pixel_format);
        EXPECT_EQ(call.run(build.index, true), status_bad_pixel_format);
        EXPECT_EQ(call.dst.bytes(), before);
    }
    // The f64 entry takes the f64 formats only.
    for (int32_t format : {0, 1, 5, 8, 13, 16, 21}) {
        WarpCall call(format, 8, 6, 12, 10);
        EXPECT_EQ(call.run(build.index, true), status_bad_pixel_format) << format;
    }
}

// Running out of memory has no status of its own here. The default identity map clearly overlaps
// the destination, so this status can only come from the refused allocation.
TEST_P(ForwardWarp, NoMemoryForTheSpansIsNoDestinationOverlap) {
    WarpCall call(0, 8, 6, 12, 10);
    const auto before = call.dst.bytes();
    // The argument is the number of allocations that still succeed: 0 refuses the first one, and
    // 1, used further down, refuses the second.
    test_hooks::fail_heap_alloc_after(0);
    EXPECT_EQ(call.run(build.index), status_no_destination_overlap);
    test_hooks::reset();
    EXPECT_EQ(call.dst.bytes(), before);
}

// Whole-pixel maps give every source sample exactly, for every format with
// a kernel, and write exactly the mapped rectangle.
TEST_P(ForwardWarp, IdentityShiftAndQuarterTurnCopySamplesExactly) {
    struct Case {
        const char* name;
        AffineCoeffs forward;
        int32_t dw, dh;
        // Where source pixel (x, y) must land. These functions restate the matrix by hand, so a
        // new case has to keep both in step. For the quarter turn, (2, 5) goes to (5, 6), and the
        // 9 x 7 source becomes 7 x 9.
        int32_t (*to_x)(int32_t x, int32_t y);
        int32_t (*to_y)(int32_t x, int32_t y);
    };
    const Case cases[] = {
        {"identity", {1, 0, 0, 0, 1, 0}, 9, 7, [](int32_t x, int32_t) { return x; },
         [](int32_t, int32_t y) { return y; }},
        {"shift by (3, 2)", {1, 0, 3, 0, 1, 2}, 12, 10, [](int32_t x, int32_t) { return x + 3; },
         [](int32_t, int32_t y) { return y + 2; }},
        // (x, y) -> (y, 8 - x): a quarter turn, c0 = c4 = 0.
        {"quarter turn", {0, 1, 0, -1, 0, 8}, 7, 9, [](int32_t, int32_t y) { return y; },
         [](int32_t x, int32_t) { return 8 - x; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t format : kIntegerAndF32Formats) {
            SCOPED_TRACE(format);
            WarpCall call(format, 9, 7, c.dw, c.dh);
            call.forward = c.forward;
            call.interpolation = linear | static_cast<int32_t>(smooth_edges);  // no slanted edge
            call.dst.fill([](int32_t, int32_t, int32_t) { return 0.0; });
            ASSERT_EQ(call.run(build.index), status_ok);
            // Pixels outside the mapped rectangle are never set here, so the byte comparison
            // relies on a new image holding the same zeros as the filled destination. It catches
            // stray writes as well as wrong samples.
            WarpImage expected(format, c.dw, c.dh);
            for (int32_t y = 0; y < 7; ++y)
                for (int32_t x = 0; x < 9; ++x)
                    for (int32_t k = 0; k < expected.channels; ++k)
                        expected.set(k, c.to_x(x, y), c.to_y(x, y), call.src.get(k, x, y));
            ASSERT_EQ(call.dst.bytes(), expected.bytes());
        }
    }
}

// Destination column x samples source position x - 0.5, the mean of columns x - 1 and x. In the
// first row, samples 1 and 38 give (1 + 38 + 1) >> 1 = 20, so 19.5 rounds up. The nine source
// columns cover 0.5 to 8.5, which leaves columns 0 and 9 unwritten.
TEST_P(ForwardWarp, HalfPixelShiftAveragesNeighboursRoundingUp) {
    for (int32_t format : {0, 1, 3}) {
        WarpCall call(format, 9, 7, 10, 7);
        call.forward.c2 = 0.5;
        ASSERT_EQ(call.run(build.index), status_ok);
        for (int32_t y = 0; y < 7; ++y) {
            EXPECT_EQ(call.dst.get(0, 0, y), 0.0);  // column 0 lies left of the mapped region
            for (int32_t x = 1; x < 9; ++x)
                for (int32_t k = 0; k < call.dst.channels; ++k) {
                    const int a = static_cast<int>(call.src.get(k, x - 1, y));
                    const int b = static_cast<int>(call.src.get(k, x, y));
                    ASSERT_EQ(call.dst.get(k, x, y), (a + b + 1) >> 1) << x << "," << y;
                }
            EXPECT_EQ(call.dst.get(0, 9, y), 0.0);
        }
    }
}

// The exact inverse of a forward map, in long double, for a reference of
// what the spans cover: pixels whose source position lies inside the clipped
// region by a margin must be written, those outside by a margin must not.
struct Reference {
    long double c0, c1, c2, c3, c4, c5;
    explicit Reference(const AffineCoeffs& f) {
        const long double det = static_cast<long double>(f.c0) * f.c4 - static_cast<long double>(f.c1) * f.c3;
        // The linear part has to be set before the offsets, which are computed from it. For {2, 0,
        // 4, 0, 2, 6} the determinant is 4, c0 and c4 become 0.5, and the offsets become -2 and
        // -3, so destination (10, 10) leads back to source (3, 2).
        c0 = f.c4 / det, c1 = -f.c1 / det, c3 = -f.c3 / det, c4 = f.c0 / det;
        c2 = -(c0 * f.c2 + c1 * f.c5), c5 = -(c3 * f.c2 + c4 * f.c5);
    }
    // -1 outside, 1 inside, 0 too close to the border to tell.
    int inside(int32_t x, int32_t y, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        const long double sx = c0 * x + c1 * y + c2, sy = c3 * x + c4 * y + c5;
        const long double m = 1e-7L;
        if (sx < x0 - m || sx > x1 + m || sy < y0 - m || sy > y1 + m) return -1;
        if (sx > x0 + m && sx < x1 - m && sy > y0 + m && sy < y1 - m) return 1;
        return 0;
    }
};

TEST_P(ForwardWarp, WritesExactlyTheCoveredPixelsAndKeepsTheFourthSample) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 12; ++trial) {
        // The first trial is a fixed slight tilt without scaling; the others draw any angle and a
        // scale from 0.6 to 1.6. The seed is fixed, so a failing trial number can be reproduced,
        // but adding or removing a draw changes every later trial.
        const double degrees = trial == 0 ? 3.5 : unit(rng) * 360;
        const double scale = trial == 0 ? 1.0 : 0.6 + unit(rng);
        AffineCoeffs forward = rotation(degrees, 10, 8, scale);
        forward.c2 += 4 + unit(rng);
        forward.c5 += 3 + unit(rng);
        // Negating c1 and c4 flips the sign of the determinant, so trials 2, 5, 8 and 11 walk the
        // region's outline in the opposite direction.
        if (trial % 3 == 2) forward.c1 = -forward.c1, forward.c4 = -forward.c4;  // mirrored: orientation 0
        const Reference ref(forward);
        for (int32_t format : {0, 2, 11}) {
            SCOPED_TRACE(::testing::Message() << "trial " << trial << " format " << format);
            WarpCall call(format, 20, 16, 30, 28);
            // The region covers columns 2..16, and its 40 rows are cut at the last image row. The
            // bounds passed to ref.inside below are these clipped limits and must be changed
            // together with them.
            call.srcX = 2, call.srcY = 1, call.srcW = 15, call.srcH = 40;  // clipped to rows 1..15
            call.dstX = 3, call.dstY = 2, call.dstW = 24, call.dstH = 23;
            call.forward = forward;
            call.dst.fill([](int32_t k, int32_t, int32_t) { return k == 3 ? 77.0 : 0.0; });
            const int32_t status = call.run(build.index);
            // A drawn map may carry the whole region off the destination. That is a valid result,
            // with no pixels to check.
            if (status == status_no_destination_overlap) continue;
            ASSERT_EQ(status, status_ok);
            for (int32_t y = 0; y < 28; ++y)
                for (int32_t x = 0; x < 30; ++x) {
                    const bool in_region = x >= 3 && x <= 26 && y >= 2 && y <= 24;
                    // Pixels outside the destination region count as not covered whatever the
                    // inverse map says, so any write there fails.
                    const int where = in_region ? ref.inside(x, y, 2, 1, 16, 15) : -1;
                    const bool written = call.dst.get(0, x, y) != 0.0;
                    if (where != 0) {
                        ASSERT_EQ(written, where == 1) << x << "," << y;
                    }
                    // The fourth sample must survive in covered and uncovered pixels alike.
                    if (format == 2) {
                        ASSERT_EQ(call.dst.get(3, x, y), 77.0);
                    }
                }
        }
    }
}

TEST_P(ForwardWarp, SmoothingStaysInTheRegionAndSparesTheKernelsFourthSamples) {
    WarpCall plain(2, 20, 16, 30, 28);
    plain.forward = rotation(3.5, 10, 8);
    plain.forward.c2 += 5, plain.forward.c5 += 4;
    plain.dstX = 4, plain.dstY = 3, plain.dstW = 20, plain.dstH = 19;
    // The fourth sample varies with position, from 200 down to 143, so a value taken from a
    // neighbour or blended is noticed where a constant could hide it.
    plain.dst.fill([](int32_t k, int32_t x, int32_t y) { return k == 3 ? 200.0 - x - y : 0.0; });
    // Copied after the fill, so both calls start from identical images and differ only in the
    // smoothing flag. Any difference between the results is then the work of smoothing.
    WarpCall smoothed = plain;
    smoothed.interpolation = linear | static_cast<int32_t>(smooth_edges);
    ASSERT_EQ(plain.run(build.index), status_ok);
    ASSERT_EQ(smoothed.run(build.index), status_ok);
    int blended = 0;
    for (int32_t y = 0; y < 28; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            const bool in_region = x >= 4 && x <= 23 && y >= 3 && y <= 21;
            // The run without smoothing shows which pixels the kernel itself writes. Smoothing may
            // alter only pixels outside that set.
            const bool kernel_wrote = plain.dst.get(0, x, y) != 0.0;
            bool changed = false;
            for (int32_t k = 0; k < 4; ++k) changed |= plain.dst.get(k, x, y) != smoothed.dst.get(k, x, y);
            if (changed) {
                ++blended;
                EXPECT_TRUE(in_region) << x << "," << y;
                EXPECT_FALSE(kernel_wrote) << x << "," << y;  // the outside neighbours only
            }
            if (kernel_wrote) {
                EXPECT_EQ(smoothed.dst.get(3, x, y), 200.0 - x - y);
            }
        }
    // Without this the test would also pass if smoothing did nothing at all.
    EXPECT_GT(blended, 0);
}

// The source is 3 rows high, too few for cubic. The test proves the fallback twice: by the
// allocation count and by bytes equal to those of a linear run.
TEST_P(ForwardWarp, CubicOnASourceUnderFourPixelsRunsLinearWithoutScratch) {
    WarpCall as_cubic(0, 9, 3, 12, 10), as_linear(0, 9, 3, 12, 10);
    as_cubic.forward = as_linear.forward = rotation(2, 4, 1);
    as_cubic.interpolation = cubic;
    test_hooks::fail_heap_alloc_after(1);  // the spans only: a scratch row would fail
    EXPECT_EQ(as_cubic.run(build.index), status_ok);
    // The limit has to be lifted before the linear run, which needs its own span allocation.
    test_hooks::reset();
    ASSERT_EQ(as_linear.run(build.index), status_ok);
    EXPECT_EQ(as_cubic.dst.bytes(), as_linear.dst.bytes());
}

// Only affine_warp_forward takes a scratch row, for the cubic code alone
// (f64 formats included); when it cannot be taken the spans are released and
// nothing is written. The f64 entry still turns cubic into linear on a
// source under 4 pixels.
TEST_P(ForwardWarp, ScratchRowOnlyForCubicThroughTheFirstEntry) {
    struct Case {
        const char* name;
        bool f64_entry;
        int32_t format, height, code, status;
    };
    const Case cases[] = {
        {"u8 cubic", false, 0, 9, cubic, status_no_destination_overlap},
        {"f64 cubic through the first entry", false, 24, 9, cubic, status_no_destination_overlap},
        {"f64 cubic through the f64 entry", true, 24, 9, cubic, status_ok},
        {"u8 Catmull-Rom", false, 0, 9, catmull_rom, status_ok},
        {"u8 linear", false, 1, 9, linear, status_ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WarpCall call(c.format, 9, c.height, 12, 10);
        // The turn keeps (4, 4) in place, inside the 12 x 10 destination, so the no-overlap status
        // in this table means a failed allocation and not a missed region.
        call.forward = rotation(5, 4, 4);
        call.interpolation = c.code;
        const auto before = call.dst.bytes();
        const long blocks = test_hooks::live_heap_blocks();
        // Armed after the snapshots, so that memory they take is not counted against the single
        // allowed block.
        test_hooks::fail_heap_alloc_after(1);  // the span array is taken, the next block fails
        EXPECT_EQ(call.run(build.index, c.f64_entry), c.status);
        test_hooks::reset();
        EXPECT_EQ(test_hooks::live_heap_blocks(), blocks);
        if (c.status != status_ok) {
            EXPECT_EQ(call.dst.bytes(), before);
        }
    }
    // No allocation limit applies to this pair: equal bytes alone show the fallback to linear in
    // the f64 entry.
    WarpCall as_cubic(24, 9, 3, 12, 10), as_linear(24, 9, 3, 12, 10);
    as_cubic.forward = as_linear.forward = rotation(2, 4, 1);
    as_cubic.interpolation = cubic;
    ASSERT_EQ(as_cubic.run(build.index, true), status_ok);
    ASSERT_EQ(as_linear.run(build.index, true), status_ok);
    EXPECT_EQ(as_cubic.dst.bytes(), as_linear.dst.bytes());
}

TEST_P(ForwardWarp, CallersPlaneArraysAreOnlyRead) {
    // The first value runs the whole warp with smoothing; the second is refused as a bad
    // interpolation code. The pointer arrays must be unchanged on both paths, so the status itself
    // is not checked.
    for (int32_t interpolation : {linear | static_cast<int32_t>(smooth_edges), 3}) {
        WarpCall call(5, 8, 6, 12, 10);
        call.forward = rotation(10, 3, 3);
        call.forward.c2 += 2;
        const std::vector<void*> src_planes = call.src.plane_addresses, dst_planes = call.dst.plane_addresses;
        call.interpolation = interpolation;
        call.run(build.index);
        EXPECT_EQ(call.src.plane_addresses, src_planes);
        EXPECT_EQ(call.dst.plane_addresses, dst_planes);
    }
}

TEST_P(ForwardWarp, MapShrinkingTheRegionFarBelowAPixelReadsOnlyTheSource) {
    // The 9 x 7 region turns and shrinks to about 1e-14 of a pixel next to
    // (5, 5); the column tolerance of the scan still covers that pixel,
    // whose source position lies about three rows below the image. The
    // source rows have no padding, so the sanitizer build sees any read
    // outside them.
    for (int32_t format : kIntegerAndF32Formats) {
        WarpCall call(format, 9, 7, 12, 10);
        // The replacement image brings its own step, which run reads at call time. It also
        // discards the constructor's pattern, hence the new fill, which again stays above 0.
        call.src = WarpImage(format, 9, 7, 0);
        call.src.fill([](int32_t k, int32_t x, int32_t y) { return 1.0 + x + 10 * y + k; });
        // The determinant is about 8.7e-29, yet the map must be accepted, while the error table
        // has one of size 1e-12 that is refused as singular. The size of the determinant alone
        // therefore does not decide singularity.
        call.forward = {-7.8590611377382073e-15, 4.9860770214195817e-15, 4.9999999999999822,
                        -4.9860770214195817e-15, -7.8590611377382073e-15, 5.000000000000087};
        ASSERT_EQ(call.run(build.index), status_ok) << format;
        EXPECT_NE(call.dst.get(0, 5, 5), 0.0) << format;
    }
}

TEST_P(ForwardWarp, EveryBuildGivesTheSameBytes) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 6; ++trial) {
        AffineCoeffs forward = rotation(unit(rng) * 360, 12, 9, 0.5 + unit(rng) * 1.5);
        forward.c1 += (unit(rng) - 0.5) * 0.3;  // a shear
        forward.c2 += 6 * unit(rng), forward.c5 += 6 * unit(rng);
        for (int32_t format : kIntegerAndF32Formats) {
            SCOPED_TRACE(::testing::Message() << "trial " << trial << " format " << format);
            // Builds a new call for each build, so that no result depends on what an earlier run
            // left behind. The destination starts with a pattern instead of zeros, which makes
            // blending with existing pixels part of the comparison.
            const auto result_of = [&](int b) {
                WarpCall call(format, 25, 19, 34, 31);
                call.forward = forward;
                call.interpolation = linear | static_cast<int32_t>(smooth_edges);
                call.dst.fill(
                    [](int32_t k, int32_t x, int32_t y) { return static_cast<double>((x + 2 * y + k) % 200); });
                const int32_t status = call.run(b);
                // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and
                // this lambda has to return the bytes.
                EXPECT_TRUE(status == status_ok || status == status_no_destination_overlap) << status;
                return call.dst.bytes();
            };
            testing::expect_same_as_reference_build(build.index, result_of);
        }
    }
}

}  // namespace
}  // namespace qmv
