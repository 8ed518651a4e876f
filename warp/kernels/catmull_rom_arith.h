// Arithmetic of the Catmull-Rom row kernels of every sample type, and the
// association of the 4x4 sums that the f64 cubic kernels share with them.
//
//   clamp_cubic_taps                   tap indices of one axis, clamped
//   taps_as_column_offsets, taps_as_row_deltas
//   weights_scheme_d, weights_f64_form, weights_scheme_v
//                                      Keys (a = -0.5) weights of a fraction
//   SumOrder, sum4, TapOffsets, separable_sum
//                                      rows first, then the row terms
//   saturate_round_up, round_even_saturate, flush_to_single
//                                      the results' conversions
//
// The results are fixed to the bit, so every product and sum below is
// one IEEE operation in the precision and the order written (the build has
// contraction off). Two weight schemes exist because the builds differ:
// scheme D in double serves the SSE2 build's pixels and every edge pixel,
// scheme V serves the single-precision inner pixels of the other builds.
#ifndef QMV_WARP_KERNELS_CATMULL_ROM_ARITH_H
#define QMV_WARP_KERNELS_CATMULL_ROM_ARITH_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "warp/build.h"
#include "warp/contract.h"
#include "warp/convert.h"

QMV_BUILD_BEGIN

// i = trunc(1e-7 + coord), the same integer position the kernels take. The
// taps are formed in 64 bits so that a position near the ends of int32 (or
// a NaN, whose integer position is INT32_MIN) still clamps into 0..n-1.
inline void clamp_cubic_taps(double coord, int32_t n, CubicTaps* out) {
    const int64_t i = trunc_to_int32(1e-7 + coord);
    for (int32_t k = 0; k < 4; ++k) {
        int64_t t = i - 1 + k;
        if (t < 0) t = 0;
        if (t >= n) t = static_cast<int64_t>(n) - 1;
        out->tap[k] = static_cast<int32_t>(t);
    }
}

// {u0, u1, u2, u3} -> {u0, u1 - u0, u2 - u0, u3 - u0}: element 0 keeps the
// first column, which the caller folds into the block address.
inline void taps_as_column_offsets(CubicTaps* t) {
    const int32_t u0 = t->tap[0];
    for (int32_t k = 1; k < 4; ++k) t->tap[k] -= u0;
}

// {u0, u1, u2, u3} -> {u3 - u0, u1 - u0, u2 - u1, u3 - u2}.
inline void taps_as_row_deltas(CubicTaps* t) {
    const int32_t u0 = t->tap[0], u1 = t->tap[1], u2 = t->tap[2], u3 = t->tap[3];
    t->tap[0] = u3 - u0;
    t->tap[1] = u1 - u0;
    t->tap[2] = u2 - u1;
    t->tap[3] = u3 - u2;
}

// Scheme D on a single fraction: t widened to double, and the square that
// enters w-1 taken in single precision first.
inline void weights_scheme_d(float f, double w[4]) {
    const double t = f;
    const double q = static_cast<double>(f * f);
    w[0] = ((-0.5 * t) * t - 0.5) * t + q;
    w[1] = ((1.5 * t - 2.5) * t) * t + 1.0;
    w[2] = (((-1.5 * t) * t + (t + t)) + 0.5) * t;
    w[3] = ((t * t - t) * t) * 0.5;
}

// The f64 members' form of the double weights: w-1 adds t inside instead
// of a square at the end; the other three are scheme D on a double t.
inline void weights_f64_form(double t, double w[4]) {
    w[0] = (((-0.5 * t) * t + t) - 0.5) * t;
    w[1] = ((1.5 * t - 2.5) * t) * t + 1.0;
    w[2] = (((-1.5 * t) * t + (t + t)) + 0.5) * t;
    w[3] = ((t * t - t) * t) * 0.5;
}

// Scheme V, in single for u8, u16 and f32 and in double for f64.
template <class A>
inline void weights_scheme_v(A f, A w[4]) {
    const A a = f + A(-1);
    const A b = A(0.5) * f;
    w[0] = -((a * b) * a);
    w[1] = ((f * f) * A(3) - f * A(5)) * b + A(1);
    w[2] = ((f * A(4) - (f * f) * A(3)) + A(1)) * b;
    w[3] = f * (a * b);
}

// Association of four terms.
enum class SumOrder {
    sequential,      // ((a0 + a1) + a2) + a3
    first_last,      // ((a0 + a3) + a1) + a2
    adjacent_pairs,  // (a0 + a1) + (a2 + a3)
    split_pairs,     // (a0 + a2) + (a1 + a3)
};

template <SumOrder O, class A>
inline A sum4(A a0, A a1, A a2, A a3) {
    if constexpr (O == SumOrder::sequential) {
        return ((a0 + a1) + a2) + a3;
    } else if constexpr (O == SumOrder::first_last) {
        return ((a0 + a3) + a1) + a2;
    } else if constexpr (O == SumOrder::adjacent_pairs) {
        return (a0 + a1) + (a2 + a3);
    } else {
        return (a0 + a2) + (a1 + a3);
    }
}

// Byte offsets of the four tap columns and the four tap rows of a block,
// from the address of its first tap.
struct TapOffsets {
    ptrdiff_t col[4];
    ptrdiff_t row[4];
};

// Consecutive columns `pixel_bytes` apart and consecutive rows.
inline TapOffsets consecutive_taps(ptrdiff_t pixel_bytes, ptrdiff_t srcStep) {
    TapOffsets o;
    for (int32_t k = 0; k < 4; ++k) {
        o.col[k] = k * pixel_bytes;
        o.row[k] = k * srcStep;
    }
    return o;
}

// The clamped taps as rewritten by the kernel: tapsX[0] counts as 0, and
// each tap row lies tapsY[r] rows below the one before it.
inline TapOffsets clamped_taps(const CubicTaps* tapsX, const CubicTaps* tapsY, ptrdiff_t pixel_bytes,
                               ptrdiff_t srcStep) {
    TapOffsets o;
    o.col[0] = 0;
    o.row[0] = 0;
    for (int32_t k = 1; k < 4; ++k) {
        o.col[k] = tapsX->tap[k] * pixel_bytes;
        o.row[k] = o.row[k - 1] + tapsY->tap[k] * srcStep;
    }
    return o;
}

// One channel or plane: each tap times its column weight, the products of
// a row summed in RowOrder, each row sum times its row weight, the four row
// terms summed in TermOrder. Samples convert exactly to A.
template <class T, class A, SumOrder RowOrder, SumOrder TermOrder>
inline A separable_sum(const unsigned char* first_tap, const TapOffsets& o, const A wx[4], const A wy[4]) {
    A term[4];
    for (int32_t r = 0; r < 4; ++r) {
        A p[4];
        for (int32_t k = 0; k < 4; ++k) {
            T sample;
            memcpy(&sample, first_tap + o.row[r] + o.col[k], sizeof(T));
            p[k] = static_cast<A>(sample) * wx[k];
        }
        term[r] = sum4<RowOrder>(p[0], p[1], p[2], p[3]) * wy[r];
    }
    return sum4<TermOrder>(term[0], term[1], term[2], term[3]);
}

// Double results to an unsigned sample: clamped first, then half-way values
// rounded up. A NaN total (only a NaN position gives one) stores 0, as the
// processor's conversion makes it.
template <int32_t kMax>
inline int32_t saturate_round_up(double v) {
    if (v > kMax) return kMax;
    if (v < 0.0) return 0;
    const int32_t r = trunc_to_int32(v + 0.5);
    return r < 0 ? 0 : r;
}

// Single results to an unsigned sample: rounded to even first, then
// saturated; a NaN or out-of-range total converts to INT32_MIN and so to 0.
template <int32_t kMax>
inline int32_t round_even_saturate(float v) {
    const int32_t r = round_to_int32(static_cast<double>(v));
    return r < 0 ? 0 : r > kMax ? kMax : r;
}

// The double path's f32 result: a magnitude below the smallest normal
// single stores +0 whatever its sign, so no subnormal or -0 comes out of
// it; exactly 2^-126 is kept, and a NaN fails the test and stays a NaN.
inline float flush_to_single(double v) {
    if (v < 0x1p-126 && v > -0x1p-126) return 0.0f;
    return to_single(v);
}

QMV_BUILD_END

#endif  // QMV_WARP_KERNELS_CATMULL_ROM_ARITH_H
