// Catmull-Rom row kernels: taps, weights, exact single-pixel probes, and
// whole warps of every sample type and layout against a per-pixel
// reference, for both arithmetic variants (instantiated here as the
// `testref` build) and for every build this processor runs.
#define QMV_BUILD testref
// Both macros must be defined before the kernel header is included, because the rest of the file
// reaches the header's templates as testref::.
#define QMV_BUILD_INDEX 0
#include "warp/kernels/catmull_rom_kernel.h"

#include <float.h>
#include <gtest/gtest.h>
#include <math.h>

#include <type_traits>
#include <vector>

#include "tests/warp/kernels/catmull_rom_fixture.h"

namespace qmv {
namespace {

using crtest::type_group_of;
using testing::WarpImage;
using crtest::KernelCase;
using crtest::KernelSubject;
using testref::ArithVariant;

// Adapter for crtest::testref_kernel, which expects a type with a member template row<L>. V and TG
// are fixed here and the layouts 0 to 5 are filled in there, so a layout known only at run time
// can select a kernel that takes it as a template argument.
template <ArithVariant V, int32_t TG>
struct CatmullRomRows {
    // Has to be a constant expression, since testref_kernel passes it on to as_table_entry as a
    // template argument.
    template <int32_t L>
    static constexpr auto row = &testref::catmull_rom_row<V, TG, L>;
};

// The subject's Catmull-Rom kernel for (TG, layout).
template <int32_t TG>
KernelCase catmull_rom_kernel(const KernelSubject& subject, int32_t layout) {
    // Both variants are handed over every time, but kernel_of uses one of them only for the two
    // variant subjects. For a build it ignores both and looks up the table entry for this pixel
    // format and code.
    return crtest::kernel_of(subject, crtest::testref_kernel<CatmullRomRows<ArithVariant::sse2, TG>>(layout),
                             crtest::testref_kernel<CatmullRomRows<ArithVariant::vector, TG>>(layout),
                             make_pixel_format(TG, layout), catmull_rom);
}

// ---------------------------------------------------------------------------
// Reference: the pixel as the rules state it, one step per line.

void ref_scheme_d(float f, double w[4]) {
    // The square is taken in float and widened afterwards, so q carries single-precision rounding
    // while the other products are double. Using t * t would change low bits that the bitwise
    // comparisons see. At f = 0.5, q is 0.25 and w[0] = (-0.125 - 0.5) * 0.5 + 0.25 = -0.0625.
    const double t = f, q = static_cast<double>(f * f);
    w[0] = ((-0.5 * t) * t - 0.5) * t + q;
    w[1] = ((1.5 * t - 2.5) * t) * t + 1;
    w[2] = (((-1.5 * t) * t + (t + t)) + 0.5) * t;
    w[3] = ((t * t - t) * t) * 0.5;
}
// The same polynomials as ref_scheme_d, except that w[0] keeps its square inside the nested double
// expression. The grouping of the operations is part of the rule: an algebraically equal
// rearrangement may round differently.
void ref_f64_form(double t, double w[4]) {
    w[0] = (((-0.5 * t) * t + t) - 0.5) * t;
    w[1] = ((1.5 * t - 2.5) * t) * t + 1;
    w[2] = (((-1.5 * t) * t + (t + t)) + 0.5) * t;
    w[3] = ((t * t - t) * t) * 0.5;
}
// Factored form of the weights, evaluated wholly in A, which is float or double. At f = 0.5, a =
// -0.5 and b = 0.25, so w[0] = -(-0.125 * -0.5) = -0.0625 and w[1] = (0.75 - 2.5) * 0.25 + 1 =
// 0.5625.
template <class A>
void ref_scheme_v(A f, A w[4]) {
    const A a = f + A(-1), b = A(0.5) * f;
    w[0] = -((a * b) * a);
    w[1] = ((f * f) * A(3) - f * A(5)) * b + A(1);
    w[2] = ((f * A(4) - (f * f) * A(3)) + A(1)) * b;
    w[3] = f * (a * b);
}

// Fractions are double only for f64 samples; u8, u16 and f32 pixels are weighed with
// single-precision fractions, even where the sums are then formed in double.
template <class T>
using FracOf = std::conditional_t<std::is_same_v<T, double>, double, float>;

// Channel c of the pixel whose taps are columns cols[] and rows rows[], at
// the given fractions; `single_path` is the vector variant's inner pixel.
template <class T>
T ref_value(const WarpImage& img, int32_t c, const int32_t cols[4], const int32_t rows[4], FracOf<T> fx,
            FracOf<T> fy, bool single_path) {
    const bool planar = testing::layout_is_planar(img.layout);
    // On the single path, one-channel and planar images add their terms in a different order from
    // interleaved ones. Floating-point addition is not associative, so the order decides the last
    // bits.
    const bool one_lane = img.layout == layout_1ch || planar;
    double p[4][4];
    // Widening to double is exact for every sample type, so the casts back to float on the single
    // path return the original u8, u16 or f32 value.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) p[r][k] = static_cast<double>(img.get_as<T>(c, cols[k], rows[r]));
    // The f64 inner pixel of the vector variant: the factored weights, but in double throughout.
    // One-lane layouts add terms 0 + 2 and 1 + 3 first, the others add 0 to 3 in sequence, both
    // along the row and down the column.
    if (single_path && std::is_same_v<T, double>) {
        double wx[4], wy[4], R[4];
        ref_scheme_v<double>(fx, wx);
        ref_scheme_v<double>(fy, wy);
        for (int r = 0; r < 4; ++r) {
            const double* q = p[r];
            const double h = one_lane ? (q[0] * wx[0] + q[2] * wx[2]) + (q[1] * wx[1] + q[3] * wx[3])
                                      : ((q[0] * wx[0] + q[1] * wx[1]) + q[2] * wx[2]) + q[3] * wx[3];
            R[r] = h * wy[r];
        }
        return static_cast<T>(one_lane ? (R[0] + R[2]) + (R[1] + R[3]) : ((R[0] + R[1]) + R[2]) + R[3]);
    }
    // A double has already returned above, but this is a plain if, so the block must still compile
    // for T = double. That is why fx and fy are cast and the type test below names double too.
    if (single_path) {
        float wx[4], wy[4], R[4];
        ref_scheme_v<float>(static_cast<float>(fx), wx);
        ref_scheme_v<float>(static_cast<float>(fy), wy);
        for (int r = 0; r < 4; ++r) {
            // Unlike the f64 branch, the row sum pairs neighbours (0 + 1) + (2 + 3) in every
            // layout; only the column sum below depends on one_lane.
            const float s = (static_cast<float>(p[r][0]) * wx[0] + static_cast<float>(p[r][1]) * wx[1]) +
                            (static_cast<float>(p[r][2]) * wx[2] + static_cast<float>(p[r][3]) * wx[3]);
            R[r] = s * wy[r];
        }
        const float v = one_lane ? (R[0] + R[2]) + (R[1] + R[3]) : (R[0] + R[1]) + (R[2] + R[3]);
        if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
            return static_cast<T>(v);
        } else {
            const double top = std::is_same_v<T, uint8_t> ? 255.0 : 65535.0;
            // In the default rounding mode nearbyint takes ties to the even number, so 2.5 gives 2
            // and 0.5 gives 0. The double path below rounds half up instead.
            const double r = nearbyint(static_cast<double>(v));
            // The clamp comes before the conversion, because converting a double outside the range
            // of T is undefined. Cubic overshoot does get there: 270.9375 for u8 becomes 255.
            return static_cast<T>(r < 0 ? 0 : r > top ? top : r);
        }
    }
    // The double path serves every pixel of the SSE2 variant and the edge pixels of the vector
    // one.
    double wx[4], wy[4], R[4];
    if constexpr (std::is_same_v<T, double>) {
        ref_f64_form(fx, wx);
        ref_f64_form(fy, wy);
    } else {
        ref_scheme_d(fx, wx);
        ref_scheme_d(fy, wy);
    }
    for (int r = 0; r < 4; ++r) R[r] = (((p[r][0] * wx[0] + p[r][1] * wx[1]) + p[r][2] * wx[2]) + p[r][3] * wx[3]) * wy[r];
    // Interleaved layouts add the rows in the order 0, 3, 1, 2 and planar ones in the order 0, 1,
    // 2, 3. One-channel images go with the interleaved ones here, although one_lane groups them
    // with the planar ones.
    const double v = planar ? ((R[0] + R[1]) + R[2]) + R[3] : ((R[0] + R[3]) + R[1]) + R[2];
    if constexpr (std::is_same_v<T, double>) {
        return v;
    } else if constexpr (std::is_same_v<T, float>) {
        // The test is made on the double, before narrowing. Magnitudes below 2^-126, the smallest
        // normal float, become +0 whatever their sign; 2^-126 itself is kept, and a NaN fails the
        // comparison and passes through.
        return fabs(v) < 0x1p-126 ? 0.0f : static_cast<float>(v);
    } else {
        const double top = std::is_same_v<T, uint8_t> ? 255.0 : 65535.0;
        // Rounds half up: 2.5 gives trunc(3.0) = 3. The limits are tested on the unrounded value,
        // so 255.0 still takes the last branch and trunc(255.5) gives 255.
        return static_cast<T>(v > top ? top : v < 0.0 ? 0.0 : trunc(v + 0.5));
    }
}

int32_t clamp_to(int32_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; }

// The pixel at (sx, sy): integer position, inner or edge, fractions, taps.
template <class T>
bool ref_catmull_rom(bool vector, const WarpImage& img, int32_t c, double sx, double sy, T* out) {
    const int32_t xMax = img.width - 1, yMax = img.height - 1;
    // The 1e-7 makes a position just below a whole number count as that number: 2.99999995 gives
    // 3. Since trunc goes towards zero, -0.5 gives 0 rather than -1.
    const int32_t ix = static_cast<int32_t>(trunc(sx + 1e-7)), iy = static_cast<int32_t>(trunc(sy + 1e-7));
    // Inner means that all four taps, ix - 1 to ix + 2, lie in the image without clamping. For a
    // width of 8, xMax is 7 and ix may be 1 to 5, whose taps span columns 0 to 7.
    const bool inner = 0 < ix && ix < xMax - 1 && 0 < iy && iy < yMax - 1;
    int32_t cols[4], rows[4];
    for (int k = 0; k < 4; ++k) {
        cols[k] = clamp_to(ix - 1 + k, xMax);
        rows[k] = clamp_to(iy - 1 + k, yMax);
    }
    FracOf<T> fx, fy;
    if constexpr (std::is_same_v<T, double>) {
        // The whole position includes the bias but the fraction does not, so it can be slightly
        // negative: 2.99999995 gives ix = 3 and a fraction of about -5e-8.
        fx = sx - ix;
        fy = sy - iy;
    } else if (vector) {
        // The biased position is rounded to float before the subtraction, so large coordinates
        // lose fraction bits. 100.9999989 becomes 101.0f, and minus 100 the fraction is exactly 1.
        fx = static_cast<float>(sx + 1e-7) - static_cast<float>(ix);
        fy = static_cast<float>(sy + 1e-7) - static_cast<float>(iy);
    } else {
        // Here the difference is formed in double and narrowed last, which keeps the small
        // fractions the vector rule loses.
        fx = static_cast<float>(sx - ix);
        fy = static_cast<float>(sy - iy);
    }
    *out = ref_value<T>(img, c, cols, rows, fx, fy, vector && inner);
    // Every position handed in produces a value. The bool is there for expect_matches_reference,
    // where false would mean that the pixel keeps its old content.
    return true;
}

// ---------------------------------------------------------------------------

// Column x of every row and every stored sample (channel or plane) holds
// values[x]; the padding stays random.
template <class T>
WarpImage columns_image(int32_t layout, const std::vector<double>& values, int32_t height) {
    WarpImage img = crtest::image<T>(static_cast<int32_t>(values.size()), height, layout);
    // Must run before the loop: it fills every byte, padding included, and the loop then
    // overwrites the samples only.
    crtest::fill_random(img, 5);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < img.width; ++x)
            for (int32_t c = 0; c < img.samples; ++c) img.set_as(c, x, y, static_cast<T>(values[x]));
    return img;
}

// Checks the clamped taps and the two rewritten forms. As column offsets, the first tap stays
// absolute and the others count from it: {4, 5, 6, 7} becomes {4, 1, 2, 3}. As row deltas, each
// later entry is the step from the tap before it and the first holds the whole distance from first
// to last: {0, 0, 1, 2} becomes {2, 0, 1, 1}.
TEST(CatmullRomTaps, ClampIntoTheImageAndRewriteAsOffsetsAndDeltas) {
    struct Case {
        double coord;
        int32_t n;
        int32_t taps[4], columns[4], rows[4];
    };
    const Case cases[] = {
        {5.3, 10, {4, 5, 6, 7}, {4, 1, 2, 3}, {3, 1, 1, 1}},
        {0.99999995, 10, {0, 1, 2, 3}, {0, 1, 2, 3}, {3, 1, 1, 1}},  // within 1e-7 below 1 counts as 1
        {-5e-8, 10, {0, 0, 1, 2}, {0, 0, 1, 2}, {2, 0, 1, 1}},
        {9 + 1e-9, 10, {8, 9, 9, 9}, {8, 1, 1, 1}, {1, 1, 0, 0}},
        {1.5, 2, {0, 1, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 0}},
        // Positions no engine produces still give taps inside the image:
        // NaN and values beyond int32 convert to INT32_MIN, and i + 2 is
        // formed beyond int32 without overflow.
        {NAN, 10, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {1e300, 10, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {-3e9, 10, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {2147483646.5, 10, {9, 9, 9, 9}, {9, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coord);
        CubicTaps t, cols, rows;
        testref::clamp_cubic_taps(c.coord, c.n, &t);
        // Both rewrites work in place, so each gets its own copy of the clamped taps.
        cols = rows = t;
        testref::taps_as_column_offsets(&cols);
        testref::taps_as_row_deltas(&rows);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(t.tap[k], c.taps[k]) << k;
            EXPECT_EQ(cols.tap[k], c.columns[k]) << k;
            EXPECT_EQ(rows.tap[k], c.rows[k]) << k;
        }
    }
}

TEST(CatmullRomWeights, EveryFormIsExactAtWholeAndHalfFractions) {
    struct Case {
        double t;
        double w[4];
    };
    // These fractions and weights are sums of few powers of two, so even the float form reaches
    // them without rounding. EXPECT_EQ compares by value, so a weight of -0 passes as 0. The
    // fraction 1.0 is included because the vector rule can produce it.
    const Case exact[] = {{0.0, {0, 1, 0, 0}}, {0.5, {-0.0625, 0.5625, 0.5625, -0.0625}}, {1.0, {0, 0, 1, 0}}};
    for (const Case& c : exact) {
        SCOPED_TRACE(c.t);
        double d[4], f64[4], vd[4];
        float vs[4];
        testref::weights_scheme_d(static_cast<float>(c.t), d);
        testref::weights_f64_form(c.t, f64);
        testref::weights_scheme_v<float>(static_cast<float>(c.t), vs);
        testref::weights_scheme_v<double>(c.t, vd);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(d[k], c.w[k]) << k;
            EXPECT_EQ(f64[k], c.w[k]) << k;
            EXPECT_EQ(vs[k], c.w[k]) << k;
            EXPECT_EQ(vd[k], c.w[k]) << k;
        }
    }
    // Elsewhere every form is the Keys kernel up to its precision.
    for (double t : {0.1, 0.37, 0.77, 0.999}) {
        SCOPED_TRACE(t);
        // The reference is evaluated at the double t, while two of the forms get t rounded to
        // float. That is why weights_scheme_d is allowed 1e-7 despite its double sums, and the
        // all-float form 1e-6; the two double forms must come within 1e-15.
        const double keys[4] = {-0.5 * t * t * t + t * t - 0.5 * t, 1.5 * t * t * t - 2.5 * t * t + 1,
                                -1.5 * t * t * t + 2 * t * t + 0.5 * t, 0.5 * t * t * t - 0.5 * t * t};
        const float f = static_cast<float>(t);
        double d[4], f64[4], vd[4];
        float vs[4];
        testref::weights_scheme_d(f, d);
        testref::weights_f64_form(t, f64);
        testref::weights_scheme_v<float>(f, vs);
        testref::weights_scheme_v<double>(t, vd);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(d[k], keys[k], 1e-7) << k;
            EXPECT_NEAR(vs[k], keys[k], 1e-6) << k;
            EXPECT_NEAR(f64[k], keys[k], 1e-15) << k;
            EXPECT_NEAR(vd[k], keys[k], 1e-15) << k;
        }
    }
}

// One pixel of every layout on an image of identical columns: ties, and
// the saturation of cubic overshoot, on the inner and on the edge path.
struct RoundingCase {
    const char* what;
    // One value per column, the same in every row. The row weights then add up to one, and the
    // result depends on the horizontal interpolation alone.
    std::vector<double> columns;
    double sx, sy;
    // Together with sy it selects the path: at sy = 2, heights 5 and 6 allow an inner pixel, while
    // height 3 makes it an edge pixel.
    int32_t height;
    // Expected results by arithmetic. They differ where a tie or the bias in the fraction matters.
    int32_t sse2, vector;
};

template <class T>
void expect_rounding(const KernelSubject& subject, const RoundingCase& rc) {
    SCOPED_TRACE(rc.what);
    for (int32_t layout = 0; layout < kLayoutCount; ++layout) {
        SCOPED_TRACE(testing::layout_name(layout));
        const WarpImage img = columns_image<T>(layout, rc.columns, rc.height);
        const KernelCase kc = catmull_rom_kernel<type_group_of<T>()>(subject, layout);
        // Every written channel was filled with the same column values, so all of them must give
        // the one expected number.
        for (T v : crtest::probe<T>(kc.kernel, img, rc.sx, rc.sy)) EXPECT_EQ(v, kc.vector ? rc.vector : rc.sse2);
    }
}

class CatmullRomRounding : public crtest::KernelSubjects {};
QMV_INSTANTIATE_PER_SUBJECT(CatmullRomRounding);

// At 4.5 the taps 0 0 1 1 give 0.5625 - 0.0625 = 0.5, which half up makes 1 and half to even makes
// 0. Near 4.5 floats are too coarse for the 1e-7 bias, but near 1.5 it survives and lifts the
// fraction above one half, so both give 1. In the 3 wide case the value falls as the fraction
// grows, so the same bias gives 0.
TEST_P(CatmullRomRounding, U8TiesAndSaturation) {
    const RoundingCase cases[] = {
        {"inner tie: taps 0 0 1 1 at one half give 0.5", {9, 9, 9, 0, 0, 1, 1, 9}, 4.5, 2, 6, 1, 0},
        {"at 1.5 the vector fraction lies above one half", {0, 0, 1, 1, 9, 9, 9, 9}, 1.5, 2, 6, 1, 1},
        {"3 wide, all edge: only the fractions differ", {1, 0, 0}, 0.5, 2, 3, 1, 0},
        {"inner overshoot 270.9375", {9, 9, 9, 0, 255, 255, 255, 9}, 4.5, 2, 6, 255, 255},
        {"inner undershoot -15.9375", {9, 9, 9, 255, 0, 0, 0, 9}, 4.5, 2, 6, 0, 0},
        {"edge overshoot, taps 5 6 7 7", {9, 9, 9, 9, 9, 0, 255, 255}, 6.5, 2, 6, 255, 255},
        {"edge undershoot, taps 5 6 7 7", {9, 9, 9, 9, 9, 255, 0, 0}, 6.5, 2, 6, 0, 0},
    };
    for (const RoundingCase& rc : cases) expect_rounding<uint8_t>(subject, rc);
}

// For the inner tie the taps are 0 2 3 5: 0.5625 * (2 + 3) - 0.0625 * (0 + 5) = 2.5, hence 3 or 2.
// The edge tie also comes to 2.5 but gives 3 in both, because edge pixels take the double path in
// the vector variant too.
TEST_P(CatmullRomRounding, U16TiesAndSaturation) {
    const RoundingCase cases[] = {
        {"inner tie 2.5", {7, 0, 2, 3, 5}, 2.5, 2, 5, 3, 2},
        {"edge tie 2.5 (x taps 2 3 4 4)", {7, 7, 0, 0, 5}, 3.5, 2, 5, 3, 3},
        {"overshoot 1.125 * 65535", {9, 9, 9, 0, 65535, 65535, 0, 9}, 4.5, 2, 6, 65535, 65535},
        {"undershoot -0.125 * 65535", {9, 9, 9, 65535, 0, 0, 65535, 9}, 4.5, 2, 6, 0, 0},
        {"32767.5 is 32768 under both tie rules", {9, 9, 9, 0, 0, 65535, 65535, 9}, 4.5, 2, 6, 32768, 32768},
    };
    for (const RoundingCase& rc : cases) expect_rounding<uint16_t>(subject, rc);
}

// f32 results that the double path flushes, keeps or turns into infinity
// and NaN. Channel (plane) 0 gets the listed samples on a zero image and
// must give `expected` (NaN: any NaN); every other channel holds 7 at the
// pixel and must give exactly 7.
class CatmullRomF32 : public crtest::KernelSubjects {};
QMV_INSTANTIATE_PER_SUBJECT(CatmullRomF32);

// On the 6 x 6 image, whole positions 1 to 3 are inner, so (2, 2) takes the path of the variant
// and (5, 5) the double path in both.
TEST_P(CatmullRomF32, FlushNaNAndOverflowPerPath) {
    struct Sample {
        int32_t x, y;
        float v;
    };
    struct Case {
        const char* what;
        double sx, sy;
        std::vector<Sample> samples;
        float sse2, vector;
    };
    // Negative and below 2^-126, hence subnormal. A flush to zero shows in the sign bit as well,
    // since the expected result is +0.
    const float sub = -1e-39f;
    // A weight of 0 does not hide a tap: 0 times NaN or infinity is NaN, so a kernel that skipped
    // such taps would fail here. In the last case the taps 0, M, M, M with M = FLT_MAX give 1.0625
    // * M, which no float can hold.
    const Case cases[] = {
        {"inner subnormal: flushed to +0 by the double path only", 2, 2, {{2, 2, sub}}, 0.0f, sub},
        {"edge subnormal: flushed in every variant", 5, 5, {{5, 5, sub}}, 0.0f, 0.0f},
        {"edge 2^-126 is kept", 5, 5, {{5, 5, 0x1p-126f}}, 0x1p-126f, 0x1p-126f},
        {"edge -2^-126 is kept", 5, 5, {{5, 5, -0x1p-126f}}, -0x1p-126f, -0x1p-126f},
        {"inner NaN with weight 0", 2, 2, {{1, 2, NAN}, {2, 2, 3.0f}}, NAN, NAN},
        {"inner infinity with weight 0", 2, 2, {{1, 2, INFINITY}, {2, 2, 3.0f}}, NAN, NAN},
        {"edge NaN with weight 0", 5, 5, {{4, 5, NAN}, {5, 5, 3.0f}}, NAN, NAN},
        {"beyond the single range", 2.5, 2, {{2, 2, FLT_MAX}, {3, 2, FLT_MAX}, {4, 2, FLT_MAX}}, INFINITY, INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t layout = 0; layout < kLayoutCount; ++layout) {
            SCOPED_TRACE(testing::layout_name(layout));
            WarpImage img = crtest::image<float>(6, 6, layout);
            crtest::fill_random(img, 11);
            for (int32_t y = 0; y < 6; ++y)
                for (int32_t x = 0; x < 6; ++x)
                    for (int32_t ch = 0; ch < img.samples; ++ch) img.set_as(ch, x, y, 0.0f);
            for (const Sample& s : c.samples) img.set_as(0, s.x, s.y, s.v);
            // The other channels get 7 at the base pixel only, which shows whether a special value
            // in channel 0 leaks into its neighbours.
            for (int32_t ch = 1; ch < img.samples; ++ch)
                img.set_as(ch, static_cast<int32_t>(c.sx), static_cast<int32_t>(c.sy), 7.0f);
            const KernelCase kc = catmull_rom_kernel<type_f32>(subject, layout);
            const std::vector<float> out = crtest::probe<float>(kc.kernel, img, c.sx, c.sy);
            const float want = kc.vector ? c.vector : c.sse2;
            // Any NaN payload is accepted. All other results are compared by bits, which tells +0
            // from -0.
            if (isnan(want)) {
                EXPECT_TRUE(isnan(out[0])) << out[0];
            } else {
                EXPECT_EQ(crtest::bits_of(out[0]), crtest::bits_of(want)) << out[0];
            }
            // Only at a whole column does the 7 carry the full weight. At sx = 2.5 it would be
            // weighed with 0.5625.
            if (c.sx == static_cast<int32_t>(c.sx)) {
                for (size_t ch = 1; ch < out.size(); ++ch) EXPECT_EQ(out[ch], 7.0f) << ch;
            }
        }
    }
}

// The taps of a coordinate as the edge path clamps them.
void clamped_taps_of(double coord, int32_t max, int32_t out[4]) {
    const int32_t i = static_cast<int32_t>(trunc(coord + 1e-7));
    for (int k = 0; k < 4; ++k) out[k] = clamp_to(i - 1 + k, max);
}

// Each variant's fraction, given here as the value the rule names, drives
// the weights of the pixel.
class CatmullRomFractions : public crtest::KernelSubjects {};
QMV_INSTANTIATE_PER_SUBJECT(CatmullRomFractions);

TEST_P(CatmullRomFractions, EachVariantWeighsWithItsOwnFraction) {
    // 104 columns make column 100 an inner one, far enough out for a float to lose the fraction of
    // 100.9999989. The samples vary along both axes, so a wrong fraction changes the result.
    WarpImage img = crtest::image<float>(104, 6, layout_1ch);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 104; ++x) img.set_as(0, x, y, static_cast<float>(100 * sin(0.37 * x) + y * y));
    struct Case {
        const char* what;
        double sx, sy;
        float sse2_fx, vector_fx, sse2_fy, vector_fy;
    };
    // Whether the 1e-7 bias survives depends on the float spacing at the coordinate. At 1 the
    // spacing is 2^-23, about 1.19e-7, so 1 + 1e-7 rounds up to 1 + 2^-23. At 2 it is twice that,
    // and 2 + 1e-7 rounds back to 2, leaving a fraction of 0.
    const Case cases[] = {
        {"5e-8 below a whole column", 3 - 5e-8, 2, static_cast<float>(-5e-8), 0.0f, 0.0f, 0.0f},
        {"5e-8 below column 0 (edge)", -5e-8, 2, static_cast<float>(-5e-8), static_cast<float>(5e-8), 0.0f, 0.0f},
        {"100.9999989 rounds to 101 in single", 100.9999989, 2, static_cast<float>(100.9999989 - 100), 1.0f, 0.0f,
         0.0f},
        {"row 1: the bias survives in single", 2.5, 1, 0.5f, 0.5f, 0.0f, 0x1p-23f},
        {"row 0 (edge)", 2.5, 0, 0.5f, 0.5f, 0.0f, static_cast<float>(1e-7)},
        {"just past the last column (edge)", 103 + 1e-9, 2, static_cast<float>(1e-9), 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t cols[4], rows[4];
        clamped_taps_of(c.sx, 103, cols);
        clamped_taps_of(c.sy, 5, rows);
        // The second tap is the base position itself. Clamping leaves it unchanged here because
        // every case has its base inside the image.
        const int32_t ix = cols[1], iy = rows[1];
        // The limits 102 and 4 are the last column 103 and the last row 5, less one each; they
        // must change along with the image size.
        const bool inner = 0 < ix && ix < 102 && 0 < iy && iy < 4;
        const KernelCase kc = catmull_rom_kernel<type_f32>(subject, layout_1ch);
        const float got = crtest::probe<float>(kc.kernel, img, c.sx, c.sy)[0];
        const float fx = kc.vector ? c.vector_fx : c.sse2_fx, fy = kc.vector ? c.vector_fy : c.sse2_fy;
        EXPECT_EQ(crtest::bits_of(got),
                  crtest::bits_of(ref_value<float>(img, 0, cols, rows, fx, fy, kc.vector && inner)));
        // A fraction of 1 gives the weights 0, 0, 1, 0, so of the taps 99 to 102 only column 101
        // counts.
        if (kc.vector && fx == 1.0f) {
            EXPECT_EQ(got, img.get_as<float>(0, 101, 2)) << "column 101 alone";
        }
    }
}

// The inner routines of every build compute the double path of a block:
// interleaved with pixelStride 4 and channels 3 (3of4ch), and planar over
// four planes at a byte offset.
template <class T, class Inner, class InnerPlanar>
void expect_inner_routines(Inner inner, InnerPlanar inner_planar) {
    const FracOf<T> fx = static_cast<FracOf<T>>(0.3), fy = static_cast<FracOf<T>>(0.8);
    // The block starts at its first tap, column 2 and row 1, so that is the address passed to the
    // routine, not the base pixel (3, 2).
    const int32_t cols[4] = {2, 3, 4, 5}, rows[4] = {1, 2, 3, 4};
    WarpImage img = crtest::image<T>(8, 7, layout_3of4ch), out = crtest::image<T>(1, 1, layout_3of4ch);
    crtest::fill_random(img, 31);
    crtest::fill_random(out, 32);
    const T kept = out.get_as<T>(3, 0, 0);
    // The expected values come from the double path (single_path is false) for every build, the
    // vector ones included. The fourth sample must keep its random bits, as only three channels
    // are written.
    inner(reinterpret_cast<const T*>(img.at(0, 2, 1)), img.step, 4, reinterpret_cast<T*>(out.at(0, 0, 0)), 3,
          fx, fy);
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_EQ(crtest::bits_of(out.get_as<T>(c, 0, 0)),
                  crtest::bits_of(ref_value<T>(img, c, cols, rows, fx, fy, false)));
    EXPECT_EQ(crtest::bits_of(out.get_as<T>(3, 0, 0)), crtest::bits_of(kept));

    WarpImage planes = crtest::image<T>(8, 7, layout_4pl), planes_out = crtest::image<T>(3, 1, layout_4pl);
    crtest::fill_random(planes, 33);
    const T* src[4];
    T* dst[4];
    for (int32_t p = 0; p < 4; ++p) {
        src[p] = reinterpret_cast<const T*>(planes.at(p, 0, 0));
        dst[p] = reinterpret_cast<T*>(planes_out.at(p, 0, 0));
    }
    // The source offset is in bytes, one row plus two samples, which leads to column 2 of row 1.
    // The destination offset 2 counts samples: the result is read back at x = 2.
    inner_planar(src, planes.step, planes.step + 2 * static_cast<int32_t>(sizeof(T)), dst, 2, 4, fx, fy);
    for (int32_t p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(crtest::bits_of(planes_out.get_as<T>(p, 2, 0)),
                  crtest::bits_of(ref_value<T>(planes, p, cols, rows, fx, fy, false)));
    }
}

class CatmullRomPixelRoutines : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(CatmullRomPixelRoutines);

TEST_P(CatmullRomPixelRoutines, InnerRoutinesOfEveryBuildAreTheDoublePath) {
    const int b = build.index;
    expect_inner_routines<uint8_t>(QMV_PER_BUILD(catmull_rom_pixel_inner_u8)[b],
                                   QMV_PER_BUILD(catmull_rom_pixel_inner_u8_planar)[b]);
    expect_inner_routines<uint16_t>(QMV_PER_BUILD(catmull_rom_pixel_inner_u16)[b],
                                    QMV_PER_BUILD(catmull_rom_pixel_inner_u16_planar)[b]);
    expect_inner_routines<float>(QMV_PER_BUILD(catmull_rom_pixel_inner_f32)[b],
                                 QMV_PER_BUILD(catmull_rom_pixel_inner_f32_planar)[b]);
    expect_inner_routines<double>(QMV_PER_BUILD(catmull_rom_pixel_inner_f64)[b],
                                  QMV_PER_BUILD(catmull_rom_pixel_inner_f64_planar)[b]);
}

// The edge routines and the tap clamping of every build, called as a
// kernel calls them: records from cubic_clamp_taps, rewritten as column
// offsets and row deltas, the block address at the first clamped taps.
// x taps {0, 0, 1, 2} (offsets {0, 0, 1, 2}), y taps {5, 6, 6, 6} (deltas
// {1, 1, 0, 0}); every build writes the double path's bits.
template <class T, class ClampTaps, class Edge, class EdgePlanar>
void expect_edge_routines(ClampTaps clamp_taps, Edge edge, EdgePlanar edge_planar) {
    // The routines take the fractions as arguments, apart from the taps. So fy can be 0.7 although
    // the row coordinate below is 6 + 1e-9, and all four row weights come into play.
    const FracOf<T> fx = static_cast<FracOf<T>>(-5e-8), fy = static_cast<FracOf<T>>(0.7);
    const int32_t cols[4] = {0, 0, 1, 2}, rows[4] = {5, 6, 6, 6};
    CubicTaps tx, ty;
    // 8 and 7 are the width and height of the images below. The column lies just left of the image
    // and the row just past its last one, so each axis clamps at a different end.
    clamp_taps(-5e-8, 8, &tx);
    clamp_taps(6 + 1e-9, 7, &ty);
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(tx.tap[k], cols[k]) << k;
        EXPECT_EQ(ty.tap[k], rows[k]) << k;
    }
    // The records filled in by the build under test are rewritten by the testref helpers, so this
    // also checks that both agree on what a CubicTaps holds.
    testref::taps_as_column_offsets(&tx);
    testref::taps_as_row_deltas(&ty);
    const int32_t offsets[4] = {0, 0, 1, 2}, deltas[4] = {1, 1, 0, 0};
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(tx.tap[k], offsets[k]) << k;
        EXPECT_EQ(ty.tap[k], deltas[k]) << k;
    }

    WarpImage img = crtest::image<T>(8, 7, layout_3of4ch), out = crtest::image<T>(1, 1, layout_3of4ch);
    crtest::fill_random(img, 51);
    crtest::fill_random(out, 52);
    const T kept = out.get_as<T>(3, 0, 0);
    // The address already points at the first clamped taps, column 0 and row 5; the records lead
    // from there to the other taps.
    edge(reinterpret_cast<const T*>(img.at(0, 0, 5)), img.step, 4, reinterpret_cast<T*>(out.at(0, 0, 0)), 3,
         fx, fy, &tx, &ty);
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_EQ(crtest::bits_of(out.get_as<T>(c, 0, 0)),
                  crtest::bits_of(ref_value<T>(img, c, cols, rows, fx, fy, false)));
    EXPECT_EQ(crtest::bits_of(out.get_as<T>(3, 0, 0)), crtest::bits_of(kept));

    // The planar source is stored bottom-up, so its step is negative and so is the offset 5 *
    // planes.step passed below. The row deltas have to work with either sign.
    WarpImage planes = crtest::image<T>(8, 7, layout_4pl, true), planes_out = crtest::image<T>(3, 1, layout_4pl);
    crtest::fill_random(planes, 53);
    const T* src[4];
    T* dst[4];
    for (int32_t p = 0; p < 4; ++p) {
        src[p] = reinterpret_cast<const T*>(planes.at(p, 0, 0));
        dst[p] = reinterpret_cast<T*>(planes_out.at(p, 0, 0));
    }
    edge_planar(src, planes.step, 5 * planes.step, dst, 2, 4, fx, fy, &tx, &ty);
    for (int32_t p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(crtest::bits_of(planes_out.get_as<T>(p, 2, 0)),
                  crtest::bits_of(ref_value<T>(planes, p, cols, rows, fx, fy, false)));
    }
}

TEST_P(CatmullRomPixelRoutines, EdgeRoutinesOfEveryBuildTakeTheRewrittenTaps) {
    const int b = build.index;
    const auto clamp_taps = QMV_PER_BUILD(cubic_clamp_taps)[b];
    expect_edge_routines<uint8_t>(clamp_taps, QMV_PER_BUILD(catmull_rom_pixel_edge_u8)[b],
                                  QMV_PER_BUILD(catmull_rom_pixel_edge_u8_planar)[b]);
    expect_edge_routines<uint16_t>(clamp_taps, QMV_PER_BUILD(catmull_rom_pixel_edge_u16)[b],
                                   QMV_PER_BUILD(catmull_rom_pixel_edge_u16_planar)[b]);
    expect_edge_routines<float>(clamp_taps, QMV_PER_BUILD(catmull_rom_pixel_edge_f32)[b],
                                QMV_PER_BUILD(catmull_rom_pixel_edge_f32_planar)[b]);
    expect_edge_routines<double>(clamp_taps, QMV_PER_BUILD(catmull_rom_pixel_edge_f64)[b],
                                 QMV_PER_BUILD(catmull_rom_pixel_edge_f64_planar)[b]);
}

// Whole warps: turned, scaled, shifted by ties and just below whole
// positions, with small sources that are all border, over spans with an
// empty row in the middle and rows before and after the spans left alone.
using crtest::WarpCase;
// After the name come the source size, destination size, angle, scale, dx, dy, margin and the
// flip. The scale maps destination to source, so values below 1 enlarge: at 0.37 a source 9 wide
// spans about 24 destination columns.
const WarpCase kWarpCases[] = {
    {"turned", 23, 17, 30, 26, 0.3, 0.8, 0, 0, 0.3, false},
    {"enlarged, flipped destination", 9, 7, 24, 20, -1.1, 0.37, 0, 0, 0.4, true},
    {"half-pixel shift", 12, 10, 12, 10, 0, 1, 0.5, 0.5, 0.5, false},
    {"5e-8 below whole positions", 12, 10, 12, 10, 0, 1, -5e-8, -5e-8, 0.5, false},
    {"identity", 12, 10, 12, 10, 0, 1, 0, 0, 0, false},
    {"2 x 2 source", 2, 2, 8, 8, 0.2, 0.25, 0, 0, 0.2, false},
    {"3 x 5 source", 3, 5, 10, 12, 0.7, 0.4, 0, 0, 0.3, true},
    {"4 wide source", 4, 9, 12, 20, 0.1, 0.35, 0, 0, 0.3, false},
};

template <class T>
void expect_warps_follow_the_rule(const KernelSubject& subject) {
    // The four sample types differ in size, so sizeof is enough to name them.
    SCOPED_TRACE(sizeof(T) == 1 ? "u8" : sizeof(T) == 2 ? "u16" : sizeof(T) == 4 ? "f32" : "f64");
    uint32_t seed = 1;
    for (const WarpCase& wc : kWarpCases) {
        SCOPED_TRACE(wc.what);
        for (int32_t layout = 0; layout < kLayoutCount; ++layout) {
            SCOPED_TRACE(testing::layout_name(layout));
            WarpImage src = crtest::image<T>(wc.srcW, wc.srcH, layout);
            WarpImage dst = crtest::image<T>(wc.dstW, wc.dstH, layout, wc.flipped);
            // The seed moves on with each image, so source and destination differ in every case
            // and layout, yet a failure repeats with the same data.
            crtest::fill_random(src, seed++);
            crtest::fill_random(dst, seed++);
            const AffineCoeffs m = wc.map();
            const auto spans = wc.spans(m, wc.margin);
            const KernelCase kc = catmull_rom_kernel<type_group_of<T>()>(subject, layout);
            crtest::expect_matches_reference<T>(kc, src, dst, WarpCase::kFirstRow, spans, m,
                                             [&](const WarpImage& img, int32_t c, double sx, double sy, T* out) {
                // The rule follows the arithmetic of the subject, not its build number, so one
                // reference serves the two variants and every build.
                return ref_catmull_rom(kc.vector, img, c, sx, sy, out);
            });
        }
    }
}

class CatmullRomWarp : public crtest::KernelSubjects {};
QMV_INSTANTIATE_PER_SUBJECT(CatmullRomWarp);

TEST_P(CatmullRomWarp, EveryTypeLayoutAndKernelFollowsThePerPixelRule) {
    expect_warps_follow_the_rule<uint8_t>(subject);
    expect_warps_follow_the_rule<uint16_t>(subject);
    expect_warps_follow_the_rule<float>(subject);
    expect_warps_follow_the_rule<double>(subject);
}

// The first row, 5, lies after the last, 4. Every pointer is null, so touching the images, spans
// or map would crash; the test passes simply by returning from each call.
TEST_P(CatmullRomWarp, EmptyRowRangeTouchesNothing) {
    for (int32_t layout = 0; layout < kLayoutCount; ++layout) {
        for (const KernelCase& kc : {catmull_rom_kernel<type_u8>(subject, layout),
                                     catmull_rom_kernel<type_f32>(subject, layout),
                                     catmull_rom_kernel<type_u16>(subject, layout),
                                     catmull_rom_kernel<type_f64>(subject, layout)})
            kc.kernel(nullptr, nullptr, 0, 0, 5, 4, nullptr, nullptr, SourceLimits{7, 7}, nullptr);
    }
}

}  // namespace
}  // namespace qmv
