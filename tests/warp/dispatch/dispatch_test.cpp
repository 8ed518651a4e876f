// The level-indexed dispatch, the rotation shift, and what rotate_region
// sends to the engine.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <random>
#include <vector>

#include "tests/support/fixtures.h"
#include "warp/dispatch/dispatch.h"
#include "warp/contract.h"

namespace qmv {
namespace {

// Runs the dispatch tables, the shift computation and rotate_region against known addresses, exact
// result bits and statuses. Most tests take the entry of the current build from a QMV_PER_BUILD
// array by build.index, so one body serves several builds. For the shift, the SSE2 build is the
// yardstick: it is first held to the formulas written out in the test, then the other builds are
// held to it. Statuses also act as probes, since a deliberately invalid argument shows which check
// or which path a request reached.
TEST(DispatchTables, SlotsMapLevelsToBuilds) {
    // Six levels share four builds: levels 0 and 1 use SSE2, 2 and 3 SSSE3, 4 SSE4.1 and 5 AVX.
    // The three lists must keep this same order, because the loop compares them by level.
    const RotateU8Entry one[kCpuLevelCount] = {&sse2::rotate_u8_1ch,  &sse2::rotate_u8_1ch,  &ssse3::rotate_u8_1ch,
                                               &ssse3::rotate_u8_1ch, &sse41::rotate_u8_1ch, &avx::rotate_u8_1ch};
    const RotateU8Entry three[kCpuLevelCount] = {&sse2::rotate_u8_3ch,  &sse2::rotate_u8_3ch,
                                                 &ssse3::rotate_u8_3ch, &ssse3::rotate_u8_3ch,
                                                 &sse41::rotate_u8_3ch, &avx::rotate_u8_3ch};
    const RotationShiftEntry shift[kCpuLevelCount] = {
        &sse2::compute_rotation_shift,  &sse2::compute_rotation_shift,  &ssse3::compute_rotation_shift,
        &ssse3::compute_rotation_shift, &sse41::compute_rotation_shift, &avx::compute_rotation_shift};
    for (int32_t level = 0; level < kCpuLevelCount; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(rotate_u8_1ch_dispatch_table[level], one[level]);
        EXPECT_EQ(rotate_u8_3ch_dispatch_table[level], three[level]);
        EXPECT_EQ(rotation_shift_dispatch_table[level], shift[level]);
    }
}

TEST(DispatchTables, NoLevelIndexesPastTheSixSlots) {
    for (int32_t level = 0; level < kCpuLevelCount; ++level) EXPECT_EQ(dispatch_slot(level), level);
    // Levels outside 0 to 5 must fall back to slot 0, which holds the SSE2 build. The list covers
    // the first value past each end and both int32 extremes.
    for (int32_t level : {-1, 6, 7, INT32_MIN, INT32_MAX}) EXPECT_EQ(dispatch_slot(level), 0) << level;
}

// At every level a code pins, the level-indexed entry points give the SSE2
// build's results and pass statuses through unchanged, warnings included.
class LevelDispatch : public testing::PerLevel {};
QMV_INSTANTIATE_PER_LEVEL(LevelDispatch);

TEST_P(LevelDispatch, GivesTheSameResultsAndStatuses) {
    uint8_t page[4 * 3 * 3];
    // The largest value is 35 * 7 = 245, so nothing wraps and the 36 bytes are distinct: a copy
    // from the wrong place cannot match by chance.
    for (size_t i = 0; i < sizeof page; ++i) page[i] = static_cast<uint8_t>(i * 7);
    double xs = 0, ys = 0;
    ASSERT_EQ(rotation_shift_dispatch(50, 25, 30, &xs, &ys), status_ok);
    double ref_x = 0, ref_y = 0;
    sse2::compute_rotation_shift(50, 25, 30, &ref_x, &ref_y);
    // Comparing bytes is stricter than comparing values, as it also tells 0.0 from -0.0.
    EXPECT_EQ(memcmp(&xs, &ref_x, sizeof xs), 0);
    EXPECT_EQ(memcmp(&ys, &ref_y, sizeof ys), 0);
    EXPECT_EQ(rotation_shift_dispatch(50, 25, 30, &xs, nullptr), status_null_pointer);

    uint8_t out[4 * 4 * 3];
    memset(out, 0, sizeof out);
    // At 90 degrees the source column is yShift - y and the source row is x - xShift. For
    // destination (0, 0) that gives column 3, row 0, which is byte 3 * 3 = 9 of the page.
    EXPECT_EQ(rotate_u8_3ch_dispatch(page, 4, 3, 12, 0, 0, 4, 3, out, 12, 0, 0, 3, 4, 90, 0, 3, 2), status_ok);
    EXPECT_EQ(memcmp(out, page + 9, 3), 0);  // destination (0, 0) is source (3, 0)
    // An xShift of 100 puts the turned box at columns 100 to 102, right of the three-column
    // region, so this is the warning that must come through unchanged.
    EXPECT_EQ(rotate_u8_3ch_dispatch(page, 4, 3, 12, 0, 0, 4, 3, out, 12, 0, 0, 3, 4, 90, 100, 3, 2),
              status_no_source_overlap);
    EXPECT_EQ(rotate_u8_1ch_dispatch(nullptr, 4, 3, 4, 0, 0, 4, 3, out, 4, 0, 0, 3, 4, 180, 3, 2, 2),
              status_null_pointer);
    // 30 degrees is no right angle, so the request reaches the engine, which rejects interpolation
    // code 3.
    EXPECT_EQ(rotate_u8_1ch_dispatch(page, 4, 3, 4, 0, 0, 4, 3, out, 4, 0, 0, 3, 4, 30, 3, 2, 3),
              status_bad_interpolation);
}

class RotationShift : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(RotationShift);

struct ShiftCase {
    double x, y, angle, xs, ys;
};

TEST_P(RotationShift, ExactValuesAtRightAnglesAndTheirEquivalents) {
    // At 90 degrees the cosine is 0 and the sine 1, so centre (100, 40) gives (x - y, y + x) =
    // (60, 140). At 180 it gives (2x, 2y) = (200, 80), and at 270 (x + y, y - x) = (140, -60). The
    // comparison below allows no tolerance.
    const ShiftCase cases[] = {
        {100, 40, 0, 0, 0},      {100, 40, 360, 0, 0},    {7.5, 3, -360, 0, 0},    {7.5, 3, 720, 0, 0},
        {100, 40, 90, 60, 140},  {100, 40, -270, 60, 140}, {100, 40, 180, 200, 80}, {100, 40, 270, 140, -60},
        {100, 40, -90, 140, -60}, {100, 40, -0.0, 0, 0},
        // Quotients beyond int32 are reduced exactly.
        {100, 40, 360.0 * 4294967296.0 + 90, 60, 140},
    };
    const auto shift = QMV_PER_BUILD(compute_rotation_shift);
    for (const ShiftCase& c : cases) {
        SCOPED_TRACE(c.angle);
        // Starting from -1 makes the cases that expect 0 prove that the zeros were really written.
        double xs = -1, ys = -1;
        ASSERT_EQ(shift[build.index](c.x, c.y, c.angle, &xs, &ys), status_ok);
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(ys, c.ys);
    }
}

// The forward map of the primitives with the shift keeps the centre.
void forward_map(double angle, double xs, double ys, double x, double y, double* mx, double* my) {
    // The angle is not reduced here, so -30 and 1000.25 rely on the period of sine and cosine.
    // Results therefore agree with the reduced form only up to rounding, hence the 1e-9 tolerance
    // in the caller.
    const double r = angle / 180 * 3.141592653589793;
    *mx = x * cos(r) + y * sin(r) + xs;
    *my = -x * sin(r) + y * cos(r) + ys;
}

TEST_P(RotationShift, KeepsTheCentreAtOtherAngles) {
    const auto shift = QMV_PER_BUILD(compute_rotation_shift);
    double xs = 0, ys = 0;
    ASSERT_EQ(shift[build.index](100, 100, 45, &xs, &ys), status_ok);
    // Both cosine and sine are about 0.7071, so xs is 100 - 70.71 - 70.71 and ys is 100 - 70.71 +
    // 70.71.
    EXPECT_NEAR(xs, -41.42135623730951, 1e-9);
    EXPECT_NEAR(ys, 100.0, 1e-9);
    for (double angle : {45.0, -30.0, 3.5, 359.5, 1000.25}) {
        ASSERT_EQ(shift[build.index](123.5, 61, angle, &xs, &ys), status_ok);
        double mx, my;
        forward_map(angle, xs, ys, 123.5, 61, &mx, &my);
        EXPECT_NEAR(mx, 123.5, 1e-9) << angle;
        EXPECT_NEAR(my, 61, 1e-9) << angle;
    }
    // -30 reduces to 330: the sine is that of 330 degrees, not of 30.
    ASSERT_EQ(shift[build.index](0, 10, -30, &xs, &ys), status_ok);
    // With x = 0 only the y * sin term is left, about +5 here. The operations must stay in this
    // order for the exact comparison to hold.
    EXPECT_EQ(xs, -(10 * sin((330.0 / 180) * 3.141592653589793)));
}

TEST_P(RotationShift, NullPointersAndNonFiniteAnglesWriteNothing) {
    const auto shift = QMV_PER_BUILD(compute_rotation_shift);
    // 5 and 6 are markers: they must survive the five refused calls that follow.
    double xs = 5, ys = 6;
    EXPECT_EQ(shift[build.index](1, 2, 30, &xs, nullptr), status_null_pointer);
    EXPECT_EQ(shift[build.index](1, 2, 30, nullptr, &ys), status_null_pointer);
    EXPECT_EQ(shift[build.index](1, 2, NAN, nullptr, &ys), status_null_pointer);  // null first
    EXPECT_EQ(shift[build.index](1, 2, NAN, &xs, &ys), status_bad_coefficients);
    EXPECT_EQ(shift[build.index](1, 2, INFINITY, &xs, &ys), status_bad_coefficients);
    EXPECT_EQ(xs, 5);
    EXPECT_EQ(ys, 6);
    // Centres are not checked: at 0 degrees any centre gives (0, 0), and
    // elsewhere the formulas carry infinities and NaNs through.
    EXPECT_EQ(shift[build.index](-INFINITY, NAN, 0, &xs, &ys), status_ok);
    EXPECT_EQ(xs, 0);
    EXPECT_EQ(ys, 0);
    // 180 degrees must give 2x and 2y directly. Multiplying the infinite x by a zero sine would
    // turn ys into NaN instead of 4.
    EXPECT_EQ(shift[build.index](INFINITY, 2, 180, &xs, &ys), status_ok);
    EXPECT_EQ(xs, INFINITY);
    EXPECT_EQ(ys, 4);
    // The NaN is in y, which enters both formulas, so both results become NaN although x is
    // finite.
    EXPECT_EQ(shift[build.index](1, NAN, 30, &xs, &ys), status_ok);
    EXPECT_TRUE(isnan(xs) && isnan(ys));
    // Huge finite angles are reduced without an out-of-range conversion.
    EXPECT_EQ(shift[build.index](1, 2, 1e300, &xs, &ys), status_ok);
    EXPECT_TRUE(isfinite(xs) && isfinite(ys));
}

TEST_P(RotationShift, EveryBuildGivesTheSameBits) {
    const auto shift = QMV_PER_BUILD(compute_rotation_shift);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> angle(-1000, 1000), centre(0, 5000);
    for (int i = 0; i < 200; ++i) {
        const double a = angle(random), x = centre(random), y = centre(random);
        double ref_x, ref_y;
        ASSERT_EQ(sse2::compute_rotation_shift(x, y, a, &ref_x, &ref_y), status_ok);
        // The formulas in their order, on the angle reduced into [0, 360).
        double t = a - static_cast<double>(static_cast<int32_t>(a / 360)) * 360;
        // The cast truncates toward zero, so a negative angle can leave a negative remainder. For
        // example -750 has quotient -2, leaves -30 and becomes 330, while 1000.25 has quotient 2
        // and leaves 280.25.
        if (t < 0) t = t + 360;
        const double r = (t / 180) * 3.141592653589793;
        const double c = cos(r), s = sin(r);
        // The grouping matters: an algebraically equal form such as x * (1 - c) can round
        // differently and fail the byte comparison.
        const double formula_x = (x - x * c) - y * s, formula_y = (y - y * c) + x * s;
        EXPECT_EQ(memcmp(&ref_x, &formula_x, sizeof ref_x), 0) << a;
        EXPECT_EQ(memcmp(&ref_y, &formula_y, sizeof ref_y), 0) << a;
        double xs, ys;
        ASSERT_EQ(shift[build.index](x, y, a, &xs, &ys), status_ok);
        EXPECT_EQ(memcmp(&xs, &ref_x, sizeof xs), 0) << a;
        EXPECT_EQ(memcmp(&ys, &ref_y, sizeof ys), 0) << a;
    }
}

class RotationEntry : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(RotationEntry);

// Requests that are no exact right angle with whole shifts go to the engine,
// which alone looks at the interpolation code: an invalid code tells which
// path a request took.
TEST_P(RotationEntry, PathChoice) {
    struct Case {
        double angle, xs, ys;
        bool engine;
    };
    // 450 and -90 count as right angles after reduction, and 0.5 or -0.25 in either shift is
    // enough to leave the copy path. Angles 0 and 360 go to the engine even with whole shifts. The
    // shifts of the copy cases put the turned page at (0, 0), so they overlap the region and can
    // return status_ok.
    const Case cases[] = {
        {90, 0, 3, false},    {450, 0, 3, false},  {-90, 2, 0, false}, {180, 3, 2, false},
        {90, 0.5, 3, true},   {180, 3, -0.25, true}, {0, 0, 0, true},   {360, 1, 1, true},
        {89.999999, 0, 3, true}, {30, 0, 0, true},
    };
    uint8_t page[12] = {}, out[16] = {};
    const auto rotate = QMV_PER_BUILD(rotate_region);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const int32_t status = rotate[build.index](page, 4, 3, 4, 0, 0, 4, 3, out, 4, 0, 0, 4, 4,
                                                   make_pixel_format(type_u8, layout_1ch), c.angle, c.xs, c.ys, 3);
        EXPECT_EQ(status, c.engine ? status_bad_interpolation : status_ok);
    }
}

// Off the right-angle path rotate_region hands the engine the forward map
// {cos t, sin t, xShift, 0 - sin t, cos t, yShift} of the reduced angle,
// with exact 0 and 1 at the right angles: its output is that of the engine
// given this map, byte for byte, for the u8 and the f64 engine alike.
TEST_P(RotationEntry, EnginePathWarpsByTheForwardMapOfTheReducedAngle) {
    struct Case {
        double angle, xs, ys;
        AffineCoeffs map;
    };
    // t must already be reduced into [0, 360), so the cases pass 330 for -30 and 280.25 for
    // 1000.25. The order of operations is part of the expectation, since the outputs are compared
    // exactly.
    const auto general = [](double t, double xs, double ys) {
        const double r = (t / 180) * 3.141592653589793;
        return AffineCoeffs{cos(r), sin(r), xs, 0 - sin(r), cos(r), ys};
    };
    // The 90, -270, 180 and 270 degree cases each have a fractional shift, without which they
    // would take the copy path. Their maps are written with literal 0 and 1, so a sine or cosine
    // that is only nearly 0 would be a different map.
    const Case cases[] = {
        {90, 0.5, 3, {0, 1, 0.5, -1, 0, 3}},
        {-270, 0.5, 3, {0, 1, 0.5, -1, 0, 3}},
        {180, 14, 9.75, {-1, 0, 14, 0, -1, 9.75}},
        {270, 2.5, 15, {0, -1, 2.5, 1, 0, 15}},
        {0, 2, 1, {1, 0, 2, 0, 1, 1}},
        {-30, 4, 8, general(330, 4, 8)},
        {1000.25, 9, 3.5, general(280.25, 9, 3.5)},
        {45, 8.5, 1.25, general(45, 8.5, 1.25)},
    };
    constexpr int32_t kW = 13, kH = 9, kOut = 24;
    const int32_t interpolation = static_cast<int32_t>(smooth_edges | linear);
    std::mt19937 random(5);
    std::vector<uint8_t> u8_page(kW * 3 * kH);
    for (uint8_t& v : u8_page) v = static_cast<uint8_t>(random());
    std::vector<double> f64_page(kW * kH);
    for (double& v : f64_page) v = static_cast<double>(random() % 1000) / 7;
    const auto rotate = QMV_PER_BUILD(rotate_region);
    const auto warp = QMV_PER_BUILD(affine_warp_forward);
    const auto warp_f64 = QMV_PER_BUILD(affine_warp_forward_f64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const int32_t u8_3ch = make_pixel_format(type_u8, layout_3ch);
        // Both images start with the same fill, so pixels that one call writes and the other
        // leaves alone show up as a difference too.
        std::vector<uint8_t> got(kOut * kOut * 3, 0xEE), want(kOut * kOut * 3, 0xEE);
        const int32_t status = rotate[build.index](u8_page.data(), kW, kH, kW * 3, 0, 0, kW, kH, got.data(),
                                                   kOut * 3, 0, 0, kOut, kOut, u8_3ch, c.angle, c.xs, c.ys,
                                                   interpolation);
        ASSERT_EQ(status, warp[build.index](u8_page.data(), kW, kH, kW * 3, 0, 0, kW, kH, want.data(), kOut * 3,
                                            0, 0, kOut, kOut, u8_3ch, &c.map, interpolation));
        // Equal statuses alone would also hold if both calls refused the request, so success is
        // required separately.
        EXPECT_EQ(status, status_ok);
        EXPECT_EQ(got, want);

        const int32_t f64_1ch = make_pixel_format(type_f64, layout_1ch);
        // Steps are in bytes, not samples: 13 * 8 = 104 for the source and 24 * 8 = 192 for the
        // destination.
        const int32_t step = kW * static_cast<int32_t>(sizeof(double));
        const int32_t out_step = kOut * static_cast<int32_t>(sizeof(double));
        std::vector<double> got_f64(kOut * kOut, -1), want_f64(kOut * kOut, -1);
        ASSERT_EQ(rotate[build.index](f64_page.data(), kW, kH, step, 0, 0, kW, kH, got_f64.data(), out_step, 0, 0,
                                      kOut, kOut, f64_1ch, c.angle, c.xs, c.ys, interpolation),
                  warp_f64[build.index](f64_page.data(), kW, kH, step, 0, 0, kW, kH, want_f64.data(), out_step,
                                        0, 0, kOut, kOut, f64_1ch, &c.map, interpolation));
        EXPECT_EQ(memcmp(got_f64.data(), want_f64.data(), got_f64.size() * sizeof(double)), 0);
    }
}

TEST_P(RotationEntry, BadFormatsAndNonFiniteRequestsAreRefusedOnBothPaths) {
    uint8_t page[64] = {}, out[64];
    memset(out, 0xEE, sizeof out);
    const auto rotate = QMV_PER_BUILD(rotate_region);
    for (double angle : {90.0, 30.0}) {
        // A code is 8 * type + layout, with types 0 to 3 and layouts 0 to 5. So 6, 14, 22 and 30
        // have a layout just past the end, and 32 a type just past it. -8 has the valid layout 0
        // but type -1, so checking the low bits alone would let it through.
        for (int32_t format : {6, 7, 14, 15, 22, 30, 31, 32, -1, -8, INT32_MIN, INT32_MAX}) {
            EXPECT_EQ(rotate[build.index](page, 4, 3, 4, 0, 0, 4, 3, out, 4, 0, 0, 4, 4, format, angle, 0, 3, 2),
                      status_bad_pixel_format)
                << format;
            // Refused before anything else is looked at.
            EXPECT_EQ(rotate[build.index](nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, format, NAN, 0, 0, 3),
                      status_bad_pixel_format);
        }
        const int32_t f64_1ch = make_pixel_format(type_f64, layout_1ch);
        for (double bad : {static_cast<double>(NAN), static_cast<double>(INFINITY), -static_cast<double>(INFINITY)}) {
            EXPECT_EQ(rotate[build.index](page, 4, 3, 4, 0, 0, 4, 3, out, 4, 0, 0, 4, 4, 0, bad, 0, 3, 2),
                      status_bad_coefficients);
            // The same refusal on the f64 engine: a 2 x 2 image with rows of 2 * 8 = 16 bytes. A
            // NaN or infinite shift is refused at 90 degrees as well as at 30.
            EXPECT_EQ(rotate[build.index](page, 2, 2, 16, 0, 0, 2, 2, out, 16, 0, 0, 2, 2, f64_1ch, angle, bad, 0, 2),
                      status_bad_coefficients);
            EXPECT_EQ(rotate[build.index](page, 4, 3, 4, 0, 0, 4, 3, out, 4, 0, 0, 4, 4, 0, angle, 0, bad, 2),
                      status_bad_coefficients);
            // The engine's checks that come before the map decide first.
            EXPECT_EQ(rotate[build.index](nullptr, 4, 3, 4, 0, 0, 4, 3, out, 4, 0, 0, 4, 4, 0, bad, 0, 3, 2),
                      status_null_pointer);
            // Together with the calls around it, this fixes the order: null pointers, sizes and
            // the interpolation code are each reported ahead of a non-finite angle or shift.
            EXPECT_EQ(rotate[build.index](page, 0, 3, 4, 0, 0, 4, 3, out, 4, 0, 0, 4, 4, 0, angle, bad, 3, 2),
                      status_size_error);
            EXPECT_EQ(rotate[build.index](page, 4, 3, 4, 0, 0, 4, 3, out, 4, 0, 0, 4, 4, 0, angle, 0, bad, 3),
                      status_bad_interpolation);
        }
    }
    // Checked once at the end, so it covers the refused calls of both angles that were given this
    // buffer.
    for (uint8_t v : out) EXPECT_EQ(v, 0xEE);
}

}  // namespace
}  // namespace qmv
