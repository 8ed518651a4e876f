// What the four kinds of coordinate-array row kernels share, inside one
// build: the conversions of a coordinate to an index, the rectangle test of
// the bounded kinds and the clamp that keeps a bilinear block in the source.
//
// Conversions use the processor's own instructions, which define every
// result: to nearest with ties to even (the default rounding mode, which
// nothing in the module changes) or toward zero, and 0x80000000 for a NaN or
// a value outside int32. No read depends on that value: the bounded kinds
// convert only coordinates that passed the rectangle test, and the linear
// kinds clamp their indices afterwards.
#ifndef QMV_WARP_COORDS_COORD_PIXELS_H
#define QMV_WARP_COORDS_COORD_PIXELS_H

#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>

#include "warp/pixel_access.h"

QMV_BUILD_BEGIN

inline int32_t nearest_index(float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }

// Values from 2^31 up give INT32_MAX, so that the clamp of the linear kinds
// takes every far position on either side to the nearer edge.
inline int32_t truncated_index(float v) {
    if (v >= 2147483648.0f) return INT32_MAX;
    return _mm_cvttss_si32(_mm_set_ss(v));
}

// hi when i > hi, then 0 when below 0: the result is a valid index whenever
// the image has columns (rows) 0..hi, and column (row) 0 in any case.
inline int32_t clamp_index(int64_t i, int32_t hi) {
    const int64_t below_hi = i > hi ? hi : i;
    return static_cast<int32_t>(below_hi < 0 ? 0 : below_hi);
}

// The inclusive rectangle [xLo, xHi] x [yLo, yHi] of the bounded kinds,
// compared in double on purpose rather than with the bounds first rounded
// to float. The two agree for bounds up to 2^24, which a float holds
// exactly; above that a bound rounded to float can lie past the bound
// (float(2^24 + 3) is 2^24 + 4), and a position one row or column outside
// the rectangle would pass. In double the comparison is exact (a float and
// an int32 both convert without loss): a sampled position never rounds or
// truncates to an index outside the rectangle, however large the bounds,
// and a NaN fails.
struct SourceRectangle {
    double x_lo, y_lo, x_hi, y_hi;

    SourceRectangle(int32_t xLo, int32_t yLo, int32_t xHi, int32_t yHi) : x_lo(xLo), y_lo(yLo), x_hi(xHi), y_hi(yHi) {}

    bool holds(float x, float y) const {
        const double dx = x;
        const double dy = y;
        return dx >= x_lo && dx <= x_hi && dy >= y_lo && dy <= y_hi;
    }
};

QMV_BUILD_END

#endif  // QMV_WARP_COORDS_COORD_PIXELS_H
