// f64 nearest, linear and cubic row kernels: index rules and exact probes
// per variant, the cubic weights and window, positions far outside the
// source, and whole warps against a per-pixel reference, for both
// arithmetic variants (as the `testref` build) and every build this
// processor runs. (The f64 Catmull-Rom kernels are tested with the other
// Catmull-Rom kernels.)
#define QMV_BUILD testref
#define QMV_BUILD_INDEX 0
#include "warp/kernels/f64_kernels.h"

#include <gtest/gtest.h>
#include <math.h>

#include <optional>
#include <vector>

#include "tests/warp/kernels/catmull_rom_fixture.h"

namespace qmv {
namespace {

using testing::WarpImage;
using crtest::KernelCase;
using crtest::KernelSubject;
using testref::ArithVariant;

// Each of these three adapters fixes the arithmetic variant and leaves the layout open as a
// template argument, so crtest::testref_kernel can take one type per method and choose the row
// function from a layout known only at run time.
template <ArithVariant V>
struct F64NearestRows {
    template <int32_t L>
    static constexpr auto row = &testref::f64_nearest_row<V, L>;
};
template <ArithVariant V>
struct F64LinearRows {
    template <int32_t L>
    static constexpr auto row = &testref::f64_linear_row<V, L>;
};
template <ArithVariant V>
struct F64CubicRows {
    template <int32_t L>
    static constexpr auto row = &testref::f64_cubic_row<V, L>;
};

template <ArithVariant V>
WarpRowKernel testref_f64_kernel(int32_t code, int32_t layout) {
    if (code == nearest) return crtest::testref_kernel<F64NearestRows<V>>(layout);
    if (code == linear) return crtest::testref_kernel<F64LinearRows<V>>(layout);
    if (code == cubic) return crtest::testref_kernel<F64CubicRows<V>>(layout);
    return nullptr;
}

// The subject's f64 kernel for (code, layout).
KernelCase f64_kernel(const KernelSubject& subject, int32_t code, int32_t layout) {
    return crtest::kernel_of(subject, testref_f64_kernel<ArithVariant::sse2>(code, layout),
                             testref_f64_kernel<ArithVariant::vector>(code, layout),
                             make_pixel_format(type_f64, layout), code);
}

// ---------------------------------------------------------------------------
// Reference: the rules for positions inside the image up to rounding.

bool ref_nearest(bool vector, const WarpImage& img, int32_t c, double sx, double sy, double* out) {
    const int32_t ix = static_cast<int32_t>(vector ? nearbyint(sx) : trunc(sx + 0.5));
    const int32_t iy = static_cast<int32_t>(vector ? nearbyint(sy) : trunc(sy + 0.5));
    *out = img.get(c, ix, iy);
    return true;
}

// Splits a position into a cell i and a fraction f, keeping i at most max - 1 so that i + 1 can be
// read. The SSE2 rule adds 1e-7 only to choose the cell and takes the fraction from the unbiased
// s: 3 - 5e-8 gives cell 3 and f about -5e-8, where the vector rule gives cell 2 and f about 1 -
// 5e-8. There is no clamp on the left, so s must not truncate below 0.
void ref_linear_axis(bool vector, double s, int32_t max, int32_t* i, double* f) {
    if (!vector) {
        *i = static_cast<int32_t>(trunc(s + 1e-7));
        if (*i >= max) {
            *i = max - 1;
            *f = 1.0;
        } else {
            *f = s - *i;
        }
    } else {
        *i = static_cast<int32_t>(trunc(s));
        // Only the last column steps back a cell, and the fraction keeps what lies beyond it: with
        // max = 7, position 7.5 gives cell 6 and f = 1.5, where the SSE2 rule pins f to 1.
        if (*i == max) *i = max - 1;
        *f = s - *i;
    }
}

bool ref_linear(bool vector, const WarpImage& img, int32_t c, double sx, double sy, double* out) {
    int32_t ix, iy;
    double fx, fy;
    ref_linear_axis(vector, sx, img.width - 1, &ix, &fx);
    ref_linear_axis(vector, sy, img.height - 1, &iy, &fy);
    const double a = img.get(c, ix, iy), b = img.get(c, ix + 1, iy);
    const double cc = img.get(c, ix, iy + 1), d = img.get(c, ix + 1, iy + 1);
    const double top = (b - a) * fx + a;
    const double bottom = (d - cc) * fx + cc;
    *out = (bottom - top) * fy + top;
    return true;
}

// Both branches are the same cubic basis over the nodes t = -1, 0, 1 and 2 and differ only in the
// order of operations, hence in rounding. Keep the grouping: at t = 1 the first weight works out
// to 2^-54, not 0, and the tests below expect that residue.
void ref_lagrange(bool vector, double t, double w[4]) {
    const double s6 = 1.0 / 6.0, s3 = 1.0 / 3.0;
    if (!vector) {
        w[0] = ((t * -s6 + 0.5) * t + -s3) * t;
        w[1] = (((t * 0.5) * t - t) - 0.5) * t + 1.0;
        w[2] = ((t * -0.5 + 0.5) * t) * t + t;
        w[3] = ((t * t) * t - t) * s6;
    } else {
        w[0] = (0.5 - s6 * t) * (t * t) - s3 * t;
        w[1] = (0.5 * t - 1.0) * (t * t - 1.0);
        w[2] = (0.5 * t) * (t - t * t) + t;
        w[3] = (t * t - 1.0) * (s6 * t);
    }
}

// First of the four taps: one before cell i, held within 0..max - 3. With max = 7, cell 3 starts
// at 2, cell 0 at 0, and cells 6 and 7 at 4. max must be at least 3, or the window does not fit.
int32_t ref_window(int32_t i, int32_t max) { return i >= max - 1 ? max - 3 : i <= 0 ? 0 : i - 1; }

bool ref_cubic(bool vector, const WarpImage& img, int32_t c, double sx, double sy, double* out) {
    const int32_t xMax = img.width - 1, yMax = img.height - 1;
    if (vector && (sx < -1 || sy < -1 || sx > xMax + 1.0 || sy > yMax + 1.0)) return false;
    const int32_t ix = static_cast<int32_t>(vector ? trunc(sx) : trunc(sx + 1e-7));
    const int32_t iy = static_cast<int32_t>(vector ? trunc(sy) : trunc(sy + 1e-7));
    const int32_t wx0 = ref_window(ix, xMax), wy0 = ref_window(iy, yMax);
    const double tx = vector ? (sx - wx0) - 1.0 : (sx - 1.0) - wx0;
    const double ty = vector ? (sy - wy0) - 1.0 : (sy - 1.0) - wy0;
    double wx[4], wy[4], q[4];
    ref_lagrange(vector, tx, wx);
    ref_lagrange(vector, ty, wy);
    const bool planar = testing::layout_is_planar(img.layout);
    const bool paired = vector && (planar || img.layout == layout_1ch);
    for (int r = 0; r < 4; ++r) {
        double p[4];
        for (int k = 0; k < 4; ++k) p[k] = img.get(c, wx0 + k, wy0 + r) * wx[k];
        q[r] = (paired ? (p[0] + p[2]) + (p[1] + p[3]) : ((p[0] + p[1]) + p[2]) + p[3]) * wy[r];
    }
    if (paired) {
        *out = (q[0] + q[2]) + (q[1] + q[3]);
    } else if (!vector && !planar) {
        *out = ((q[0] + q[3]) + q[1]) + q[2];
    } else {
        *out = ((q[0] + q[1]) + q[2]) + q[3];
    }
    return true;
}

// ---------------------------------------------------------------------------

// Sample (x, y) of every channel is x + 100 y + 1000 c, so a copied value
// names its pixel.
WarpImage index_image(int32_t w, int32_t h, int32_t layout) {
    WarpImage img = crtest::image<double>(w, h, layout);
    crtest::fill_random(img, 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < img.samples; ++c) img.set(c, x, y, x + 100.0 * y + 1000.0 * c);
    return img;
}

class F64Nearest : public crtest::KernelSubjects {};
QMV_INSTANTIATE_PER_SUBJECT(F64Nearest);

TEST_P(F64Nearest, EachVariantRoundsByItsRule) {
    struct Case {
        const char* what;
        double sx;
        int32_t sse2, vector;
    };
    const Case cases[] = {
        {"2.5: up, to even", 2.5, 3, 2},
        {"3.5", 3.5, 4, 4},
        {"-0.4", -0.4, 0, 0},
        {"largest double below 0.5", 0.49999999999999994, 1, 0},
        {"last column", 7.0, 7, 7},
        {"just below the last half", 7.4999999999999991, 7, 7},
    };
    for (int32_t layout = 0; layout < kLayoutCount; ++layout) {
        SCOPED_TRACE(testing::layout_name(layout));
        const WarpImage img = index_image(8, 5, layout);
        const KernelCase kc = f64_kernel(subject, nearest, layout);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Rows follow the same rule as columns.
            const std::vector<double> out = crtest::probe<double>(kc.kernel, img, c.sx, 2.5);
            const int32_t col = kc.vector ? c.vector : c.sse2, row = kc.vector ? 2 : 3;
            for (size_t ch = 0; ch < out.size(); ++ch) EXPECT_EQ(out[ch], col + 100.0 * row + 1000.0 * ch);
        }
    }
}

// Nearest takes its index from the position alone and never reads the
// limits: any values there, smaller than the image included, give the same
// result.
TEST_P(F64Nearest, TheLimitsAreNotRead) {
    const SourceLimits limits[] = {{0, 0},  {1, 1}, {-1, -1}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX},
                                   {-5, 100000}};
    const double positions[][2] = {{2.5, 2.5}, {0.2, 3.7}, {-0.4, 4.0}, {7.0, 0.49999999999999994}};
    for (int32_t layout = 0; layout < kLayoutCount; ++layout) {
        SCOPED_TRACE(testing::layout_name(layout));
        const WarpImage img = index_image(8, 5, layout);
        const KernelCase kc = f64_kernel(subject, nearest, layout);
        for (const auto& p : positions) {
            const std::vector<double> want = crtest::probe<double>(kc.kernel, img, p[0], p[1]);
            for (const SourceLimits& lim : limits) {
                WarpImage dst = crtest::image<double>(1, 1, layout);
                crtest::fill_random(dst, 7);
                const WarpRowSpan span{0, 0};
                const AffineCoeffs m{0.0, 0.0, p[0], 0.0, 0.0, p[1]};
                const testing::KernelDestination dst_row(dst, 0);
                kc.kernel(img.arg(), dst_row.arg, img.step, dst.step, 0, 0, &span, &m, lim,
                          nullptr);
                for (int32_t c = 0; c < testing::layout_written_samples(layout); ++c)
                    EXPECT_EQ(dst.get(c, 0, 0), want[c]) << p[0] << " " << p[1] << " limits " << lim.xMax;
            }
        }
    }
}

class F64Linear : public crtest::KernelSubjects {};
QMV_INSTANTIATE_PER_SUBJECT(F64Linear);

TEST_P(F64Linear, EachVariantTakesItsCellAndFraction) {
    // Columns hold v[x] in row 1 (fraction 0 along y gives the top row).
    const double v[8] = {3, -1, 4, 1.5, -9, 2.25, 6, 0.1};
    WarpImage img = crtest::image<double>(8, 4, layout_1ch);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x) img.set(0, x, y, v[x] + 10 * y);
    struct Case {
        const char* what;
        double sx;
        int32_t sse2_i;
        double sse2_f;
        int32_t vector_i;
        double vector_f;
    };
    const Case cases[] = {
        {"exactly the last column", 7.0, 6, 1.0, 6, 1.0},
        {"5e-8 below the last column", 7 - 5e-8, 6, 1.0, 6, (7 - 5e-8) - 6},
        {"5e-8 below column 3", 3 - 5e-8, 3, (3 - 5e-8) - 3, 2, (3 - 5e-8) - 2},
        {"5e-8 left of column 0: slight extrapolation", -5e-8, 0, -5e-8, 0, -5e-8},
        {"half past the last column", 7.5, 6, 1.0, 6, 1.5},
        // Beyond the positions the engines promise: pinned to the border.
        {"far left", -3.0, 0, 0.0, 0, 0.0},
        {"far right", 12.0, 6, 1.0, 6, 1.0},
        {"NaN", NAN, 0, 0.0, 0, 0.0},
    };
    const KernelCase kc = f64_kernel(subject, linear, layout_1ch);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t i = kc.vector ? c.vector_i : c.sse2_i;
        const double f = kc.vector ? c.vector_f : c.sse2_f;
        const double a = img.get(0, i, 1), b = img.get(0, i + 1, 1);
        EXPECT_EQ(crtest::probe<double>(kc.kernel, img, c.sx, 1.0)[0], (b - a) * f + a);
    }
}

TEST(F64CubicWeights, AtTheListedPositions) {
    struct Case {
        double t;
        double w[4];
    };
    const Case cases[] = {
        {0.0, {0, 1, 0, 0}},
        {-1.0, {1, 0, 0, 0}},
        {0.5, {-0.062499999999999986, 0.5625, 0.5625, -0.0625}},
        {1.0, {5.551115123125783e-17, 0, 1, 0}},
        {2.0, {1.1102230246251565e-16, 0, 0, 1}},
    };
    for (ArithVariant v : {ArithVariant::sse2, ArithVariant::vector}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.t);
            double w[4];
            if (v == ArithVariant::sse2) {
                testref::lagrange_weights<ArithVariant::sse2>(c.t, w);
            } else {
                testref::lagrange_weights<ArithVariant::vector>(c.t, w);
            }
            for (int k = 0; k < 4; ++k) EXPECT_EQ(w[k], c.w[k]) << k;
        }
    }
}

class F64Cubic : public crtest::KernelSubjects {};
QMV_INSTANTIATE_PER_SUBJECT(F64Cubic);

TEST_P(F64Cubic, GridPointsAndBorders) {
    WarpImage img = crtest::image<double>(9, 7, layout_3ch);
    crtest::fill_random(img, 21);
    const KernelCase kc = f64_kernel(subject, cubic, layout_3ch);
    for (int32_t c = 0; c < 3; ++c) {
        // Interior grid points and column/row 0 are reproduced exactly.
        EXPECT_EQ(crtest::probe<double>(kc.kernel, img, 4, 3)[c], img.get(c, 4, 3));
        EXPECT_EQ(crtest::probe<double>(kc.kernel, img, 0, 0)[c], img.get(c, 0, 0));
        // At xMax - 1 (t = 1) the first tap keeps a weight of 2^-54.
        const double near_end = crtest::probe<double>(kc.kernel, img, 7, 3)[c];
        EXPECT_EQ(near_end, img.get(c, 5, 3) * 5.551115123125783e-17 + img.get(c, 7, 3));
    }
}

// 5e-8 below column 4: the SSE2 window starts at 3 (t about -5e-8), the
// vector window at 2 (t about 1 - 5e-8).
TEST(F64CubicVariants, WindowsPartJustBelowAWholeColumn) {
    WarpImage img = crtest::image<double>(9, 7, layout_3ch);
    crtest::fill_random(img, 21);
    const WarpRowKernel sse2 = testref_f64_kernel<ArithVariant::sse2>(cubic, layout_3ch);
    const WarpRowKernel vector = testref_f64_kernel<ArithVariant::vector>(cubic, layout_3ch);
    const double a = crtest::probe<double>(sse2, img, 4 - 5e-8, 3)[0];
    const double b = crtest::probe<double>(vector, img, 4 - 5e-8, 3)[0];
    EXPECT_NE(a, b);
    EXPECT_NEAR(a, img.get(0, 4, 3), 1e-3);
    EXPECT_NEAR(b, img.get(0, 4, 3), 1e-3);
}

// cubic_pixel_f64 and its planar form in every build: the SSE2 variant's
// pixel for the window at (2, 0), which the position (3.3, 1.6) takes.
class F64CubicPixelRoutines : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(F64CubicPixelRoutines);

TEST_P(F64CubicPixelRoutines, AreTheSse2VariantsPixel) {
    const double sx = 3.3, sy = 1.6, tx = (sx - 1.0) - 2.0, ty = (sy - 1.0) - 0.0;
    WarpImage img = crtest::image<double>(8, 7, layout_3of4ch), out = crtest::image<double>(1, 1, layout_3of4ch);
    crtest::fill_random(img, 41);
    crtest::fill_random(out, 42);
    const double kept = out.get(3, 0, 0);
    QMV_PER_BUILD(cubic_pixel_f64)[build.index](reinterpret_cast<const double*>(img.at(0, 2, 0)), img.step,
                                                4, reinterpret_cast<double*>(out.at(0, 0, 0)), 3, tx, ty);
    for (int32_t c = 0; c < 3; ++c) {
        double want;
        ref_cubic(false, img, c, sx, sy, &want);
        EXPECT_EQ(out.get(c, 0, 0), want) << c;
    }
    EXPECT_EQ(crtest::bits_of(out.get(3, 0, 0)), crtest::bits_of(kept));

    WarpImage planes = crtest::image<double>(8, 7, layout_3pl), planes_out = crtest::image<double>(4, 1, layout_3pl);
    crtest::fill_random(planes, 43);
    const double* src[3];
    double* dst[3];
    for (int32_t p = 0; p < 3; ++p) {
        src[p] = reinterpret_cast<const double*>(planes.at(p, 0, 0));
        dst[p] = reinterpret_cast<double*>(planes_out.at(p, 0, 0));
    }
    QMV_PER_BUILD(cubic_pixel_f64_planar)[build.index](src, planes.step, 2 * 8, dst, 3, 3, tx, ty);
    for (int32_t p = 0; p < 3; ++p) {
        double want;
        ref_cubic(false, planes, p, sx, sy, &want);
        EXPECT_EQ(planes_out.get(p, 3, 0), want) << p;
    }
}

// The vector variant leaves a pixel mapped more than one pixel outside as
// it was and still writes the pixels after it at their own columns.
TEST_P(F64Cubic, VectorVariantSkipsPixelsBeyondOnePixelOutside) {
    WarpImage src = crtest::image<double>(6, 6, layout_1ch);
    crtest::fill_random(src, 8);
    const KernelCase kc = f64_kernel(subject, cubic, layout_1ch);
    WarpImage dst = crtest::image<double>(3, 1, layout_1ch);
    for (int32_t x = 0; x < 3; ++x) dst.set(0, x, 0, -777.0);
    const WarpRowSpan span{0, 2};
    const AffineCoeffs m{1.0, 0.0, -1.5, 0.0, 0.0, 2.0};  // columns -1.5, -0.5, 0.5
    const testing::KernelDestination dst_row(dst, 0);
    kc.kernel(src.arg(), dst_row.arg, src.step, dst.step, 0, 0, &span, &m, SourceLimits{5, 5},
              nullptr);
    for (int32_t x = 0; x < 3; ++x) {
        double want;
        if (!ref_cubic(kc.vector, src, 0, x - 1.5, 2.0, &want)) want = -777.0;
        EXPECT_EQ(dst.get(0, x, 0), want) << x;
    }
    EXPECT_EQ(dst.get(0, 0, 0) == -777.0, kc.vector);
}

// Positions no engine should produce, but that maps shrinking the region
// far below a pixel can. The linear and cubic kernels read only inside the
// 4 x 4 source: its planes are exactly the image, so the sanitizers see a
// read past them, and on the plane 1 + x + 10y + 100c every result follows
// from the samples the rules allow. Linear: a position beyond the border
// reads the border (SSE2 rule: from s + 1e-7 <= -1 and from s + 1e-7 >= 3
// on; vector rule: from s <= -1 and from s >= 4 on; a NaN reads column or
// row 0); short of that the blend extends the plane exactly. Cubic: the
// vector rule leaves a position more than a pixel outside untouched and
// gives a NaN for a NaN; otherwise the window lies inside the image and
// the cubic reproduces the plane up to rounding, where the position is near
// enough for that to be meaningful. (Nearest reads the cell it finds; the
// engines leave out rows whose cells leave the image.)
class F64Kernels : public crtest::KernelSubjects {};
QMV_INSTANTIATE_PER_SUBJECT(F64Kernels);

TEST_P(F64Kernels, FarPositionsReadOnlyInsideTheSource) {
    const auto plane = [](int32_t c, double x, double y) { return 1.0 + x + 10.0 * y + 100.0 * c; };
    const struct {
        double sx, sy;
        double sse2_x, sse2_y, vector_x, vector_y;  // where linear reads the plane, by rule
        bool cubic_near;                              // the cubic's value is the plane's (both rules)
    } cases[] = {
        {-1.0, -1.0, -1.0, -1.0, 0.0, 0.0, true},  // -1 + 1e-7 still lies within a pixel
        {NAN, NAN, 0.0, 0.0, 0.0, 0.0, false},
        {-1e300, 2.0, 0.0, 2.0, 0.0, 2.0, false},
        {1e300, 1e300, 3.0, 3.0, 3.0, 3.0, false},
        {-4.5, 9.5, 0.0, 3.0, 0.0, 3.0, true},
        {2.0, -2.5, 2.0, 0.0, 2.0, 0.0, true},
        {3.5, 1.0, 3.0, 1.0, 3.5, 1.0, true},
        {3e9, -3e9, 3.0, 0.0, 3.0, 0.0, false},
    };
    constexpr double kUntouched = -777.0;
    for (int32_t layout = 0; layout < kLayoutCount; ++layout) {
        SCOPED_TRACE(testing::layout_name(layout));
        WarpImage img = crtest::image<double>(4, 4, layout, false, 0);
        img.fill([&](int32_t c, int32_t x, int32_t y) { return plane(c, x, y); });
        const KernelCase linear_kernel = f64_kernel(subject, linear, layout);
        const KernelCase cubic_kernel = f64_kernel(subject, cubic, layout);
        for (const auto& t : cases) {
            SCOPED_TRACE(::testing::Message() << t.sx << ", " << t.sy);
            const std::vector<double> lin = crtest::probe<double>(linear_kernel.kernel, img, t.sx, t.sy);
            const double lx = subject.vector ? t.vector_x : t.sse2_x, ly = subject.vector ? t.vector_y : t.sse2_y;
            for (int32_t c = 0; c < static_cast<int32_t>(lin.size()); ++c) EXPECT_EQ(lin[c], plane(c, lx, ly)) << c;

            const std::vector<double> cub =
                crtest::probe<double>(cubic_kernel.kernel, img, t.sx, t.sy, std::optional<double>(kUntouched));
            const bool beyond = t.sx < -1 || t.sy < -1 || t.sx > 4 || t.sy > 4;
            for (int32_t c = 0; c < static_cast<int32_t>(cub.size()); ++c) {
                if (subject.vector && beyond) {
                    EXPECT_EQ(cub[c], kUntouched) << c;
                } else if (isnan(t.sx)) {
                    EXPECT_TRUE(isnan(cub[c])) << c;
                } else if (t.cubic_near) {
                    EXPECT_NEAR(cub[c], plane(c, t.sx, t.sy), 1e-9) << c;
                }
            }
        }
        // Exactly (-1, -1): the cubic window at column and row 0, to the bit.
        double want;
        ref_cubic(cubic_kernel.vector, img, 0, -1.0, -1.0, &want);
        EXPECT_EQ(crtest::probe<double>(cubic_kernel.kernel, img, -1.0, -1.0)[0], want);
    }
}

using crtest::WarpCase;
// The half-pixel shift lands on ties for nearest, and the 5e-8 shift falls within the 1e-7 bias,
// where SSE2 and vector pick different cells. A 4 x 4 source leaves the cubic one possible window
// per axis.
const WarpCase kWarpCases[] = {
    {"turned", 13, 11, 20, 18, 0.4, 0.7, 0, 0, 0.4, false},
    {"enlarged, flipped destination", 6, 5, 22, 18, -0.9, 0.3, 0, 0, 0.3, true},
    {"half-pixel shift", 10, 8, 10, 8, 0, 1, 0.5, 0.5, 0.5, false},
    {"5e-8 below whole positions", 10, 8, 10, 8, 0, 1, -5e-8, -5e-8, 0.5, false},
    {"identity", 10, 8, 10, 8, 0, 1, 0, 0, 0, false},
    {"4 x 4 source", 4, 4, 12, 12, 0.3, 0.3, 0, 0, 0.2, false},
};

TEST_P(F64Kernels, WholeWarpsFollowThePerPixelRules) {
    uint32_t seed = 100;
    for (int32_t code : {nearest, linear, cubic}) {
        SCOPED_TRACE(code);
        for (const WarpCase& wc : kWarpCases) {
            SCOPED_TRACE(wc.what);
            for (int32_t layout = 0; layout < kLayoutCount; ++layout) {
                SCOPED_TRACE(testing::layout_name(layout));
                WarpImage src = crtest::image<double>(wc.srcW, wc.srcH, layout);
                WarpImage dst = crtest::image<double>(wc.dstW, wc.dstH, layout, wc.flipped);
                crtest::fill_random(src, seed++);
                crtest::fill_random(dst, seed++);
                const AffineCoeffs m = wc.map();
                // Nearest and linear get positions inside the image, as the
                // engines promise them; the cubic also some outside.
                const auto spans = wc.spans(m, code == cubic ? wc.margin : 0.0);
                const KernelCase kc = f64_kernel(subject, code, layout);
                crtest::expect_matches_reference<double>(kc, src, dst, WarpCase::kFirstRow, spans, m,
                                                 [&](const WarpImage& img, int32_t c, double sx, double sy,
                                                     double* out) {
                    if (code == nearest) return ref_nearest(kc.vector, img, c, sx, sy, out);
                    if (code == linear) return ref_linear(kc.vector, img, c, sx, sy, out);
                    return ref_cubic(kc.vector, img, c, sx, sy, out);
                });
            }
        }
    }
}

TEST_P(F64Kernels, EmptyRowRangeTouchesNothing) {
    for (int32_t code : {nearest, linear, cubic})
        for (int32_t layout = 0; layout < kLayoutCount; ++layout)
            f64_kernel(subject, code, layout).kernel(nullptr, nullptr, 0, 0, 5, 4, nullptr, nullptr,
                                                     SourceLimits{7, 7}, nullptr);
}

}  // namespace
}  // namespace qmv
