// Conversions of the per-build code with every result defined. Float to
// integer: a NaN or a value outside int32 gives INT32_MIN, the value the
// processor's own conversion instructions produce for them, instead of the
// undefined behaviour of a plain C++ cast. The conversions are those
// instructions (every build has SSE2), so they cost one instruction and
// need no range test. Double to single: a value beyond the single range
// gives what IEEE rounding gives (the largest single or an infinity), where
// a plain cast would be undefined.
#ifndef QMV_WARP_CONVERT_H
#define QMV_WARP_CONVERT_H

#include <emmintrin.h>
#include <float.h>
#include <math.h>
#include <stdint.h>

#include "warp/build.h"

QMV_BUILD_BEGIN

// Toward zero.
inline int32_t trunc_to_int32(double v) { return _mm_cvttsd_si32(_mm_set_sd(v)); }

// To nearest, ties to even (the default rounding mode, which nothing in the
// module changes).
inline int32_t round_to_int32(double v) { return _mm_cvtsd_si32(_mm_set_sd(v)); }

// floor and ceil, then toward zero (exact for whole values in range).
inline int32_t floor_to_int32(double v) { return trunc_to_int32(floor(v)); }
inline int32_t ceil_to_int32(double v) { return trunc_to_int32(ceil(v)); }

// False for NaN and for either infinity.
inline bool is_finite(double v) { return v - v == 0.0; }

// To nearest single, ties to even. Half-way between FLT_MAX and 2^128 the
// tie goes to the even neighbour, which is 2^128, so from there on the
// result is an infinity.
inline float to_single(double v) {
    constexpr double kRoundsToInfinity = 0x1.ffffffp127;
    if (v > FLT_MAX) return v >= kRoundsToInfinity ? HUGE_VALF : FLT_MAX;
    if (v < -FLT_MAX) return v <= -kRoundsToInfinity ? -HUGE_VALF : -FLT_MAX;
    return static_cast<float>(v);  // NaN stays NaN
}

// The same rounding by the conversion instruction (cvtsd2ss) alone: beyond
// the single range the largest single up to half an ulp above it, then an
// infinity; a NaN stays a NaN.
inline float narrow_to_float(double v) { return _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), _mm_set_sd(v))); }

QMV_BUILD_END

#endif  // QMV_WARP_CONVERT_H
