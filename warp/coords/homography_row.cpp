// perspective_coord_row: the source coordinates of a run of destination
// pixels under a perspective map, in the shape of the coordinate arrays of
// the coordinate-array row kernels (all x, then all y).
//
// Along the run the numerators x, y and the denominator w are linear in the
// pixel index. The pixels go in pairs (2k, 2k + 1), each quantity carried as
// two running values that start at v0 and v0 + dv and gain dv + dv after
// every pair; no product i * dv is formed. A pair costs one division: with
// q = 1 / (wE * wO), q * wO is the reciprocal of the even pixel's
// denominator and q * wE that of the odd pixel's. Each coordinate is its
// reciprocal times its numerator, in double, then rounded to float. The
// running sums, the shared division and the grouping decide the stored
// values; a direct quotient can differ in the last bit. An unpaired last
// pixel divides on its own. A zero denominator gives infinities (NaN where
// the numerator is 0) and makes both coordinates of its partner NaN; every
// NaN is stored as the default NaN.
#include "warp/coords/homography_row.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "warp/build.h"
#include "warp/convert.h"

QMV_BUILD_BEGIN

namespace {

// The processor's default NaN, the one an invalid operation gives.
constexpr uint32_t kDefaultNaNBits = 0xFFC00000u;

// To nearest with ties to even; beyond the float range an infinity. Every
// NaN becomes the default NaN: which NaN a product of two NaNs carries
// depends on the operand order a build's compiler picks, and every build
// must store the same bits.
inline float narrow_with_default_nan(double v) {
    if (v != v) {
        float nan;
        memcpy(&nan, &kDefaultNaNBits, sizeof nan);
        return nan;
    }
    return narrow_to_float(v);
}

}  // namespace

void perspective_coord_row(float* out, int32_t n, double w0, double dw, double x0, double dx, double y0, double dy) {
    if (n <= 0) return;
    float* const xs = out;
    float* const ys = out + n;
    const double dw2 = dw + dw;
    const double dx2 = dx + dx;
    const double dy2 = dy + dy;
    double wE = w0, wO = w0 + dw;
    double xE = x0, xO = x0 + dx;
    double yE = y0, yO = y0 + dy;
    const ptrdiff_t pairs = n / 2;
    for (ptrdiff_t k = 0; k < pairs; ++k) {
        const double q = 1.0 / (wE * wO);
        const double rE = q * wO;
        const double rO = q * wE;
        xs[2 * k] = narrow_with_default_nan(rE * xE);
        xs[2 * k + 1] = narrow_with_default_nan(rO * xO);
        ys[2 * k] = narrow_with_default_nan(rE * yE);
        ys[2 * k + 1] = narrow_with_default_nan(rO * yO);
        wE += dw2;
        wO += dw2;
        xE += dx2;
        xO += dx2;
        yE += dy2;
        yO += dy2;
    }
    if (n % 2 != 0) {
        const double r = 1.0 / wE;
        xs[n - 1] = narrow_with_default_nan(r * xE);
        ys[n - 1] = narrow_with_default_nan(r * yE);
    }
}

QMV_BUILD_END
