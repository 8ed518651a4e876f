// Cubic row samplers: the 4-point Lagrange cubic of a source image at n
// source positions given as two float arrays, written to n consecutive
// destination pixels. The templates; warp/kernels/cubic_samplers.h names
// their instances.
//
//   cubic_tap_base              first of the four taps of one axis
//   cubic_u8_pixel              one u8 position: Q14 table weights, integer
//                               arithmetic (the u8 samplers, four positions
//                               at a time, are in warp/kernels/cubic_u8.h)
//   cubic_sample_row_float      per-position polynomial weights in single
//                               precision (f32, u16)
//   U16CubicArith               which polynomial form and column sum a u16
//                               sampler uses in a build variant
//
// The sampler call: src, srcStep, dst, xs, ys, n, then the inclusive skip
// bounds xLo, yLo, xHi, yHi, then xMax, yMax (the last source column and
// row). A position outside the skip bounds leaves its destination pixel
// untouched; every other position is sampled from taps that lie inside the
// source, whatever the position: the tap base is clamped to 0..xMax - 3 (a
// position at exactly -1 uses base 0, like the rest of the left margin) and
// the u8 table index to 0..1536. A source smaller than 4 x 4 pixels (which
// the callers exclude) gets nothing read and nothing written.
//
// Every single-precision operation is its own rounding step in the order
// written; the u16 results of the two build variants differ exactly where
// those orders round differently. The function templates have internal
// linkage so that no instantiation becomes a symbol shared between objects.
#ifndef QMV_WARP_KERNELS_CUBIC_SAMPLING_H
#define QMV_WARP_KERNELS_CUBIC_SAMPLING_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "warp/convert.h"
#include "warp/kernels/cubic_weights.h"
#include "warp/kernels/row_kernel.h"
#include "warp/pixel_access.h"

QMV_BUILD_BEGIN

// Tap base of one axis: trunc(v), at most vMax - 2, then one less when
// above 0, and never below 0 (the position -1 and a NaN give 0).
inline int32_t cubic_tap_base(float v, int32_t vMax) {
    int32_t base = trunc_to_int32(v);
    if (base > vMax - 2) base = vMax - 2;
    if (base > 0) base = base - 1;
    if (base < 0) base = 0;
    return base;
}

// Table index of a distance d from tap 0: 512*d (exact) to nearest, ties to
// even, kept inside the table for positions in the one-pixel margin.
inline int32_t cubic_table_index(float d) {
    int32_t k = round_to_int32(d * cubic_weight_table.cubic_poly_coeffs.index_scale[0]);
    if (k < 0) k = 0;
    if (k > kCubicTableLast) k = kCubicTableLast;
    return k;
}

// The four Q14 weights of taps 0..3 at index k.
struct CubicQ14Weights {
    int32_t w[4];
};

inline CubicQ14Weights cubic_q14_weights(int32_t k) {
    const CubicWeightPair lo = cubic_weight_table.pairs[k];
    const CubicWeightPair hi = cubic_weight_table.pairs[kCubicTableLast - k];
    return {{lo.a, lo.b, hi.b, hi.a}};
}

// Row pass: the four-tap sum, shifted right by 8 (arithmetic).
inline int32_t cubic_q14_row(int32_t p0, int32_t p1, int32_t p2, int32_t p3, const CubicQ14Weights& w) {
    return (p0 * w.w[0] + p1 * w.w[1] + p2 * w.w[2] + p3 * w.w[3]) >> 8;
}

// Column pass: the four row values weighted, rounded half up by 2^19 and
// shifted right by 20, clamped to a byte.
inline uint8_t cubic_q14_column(const int32_t row[4], const CubicQ14Weights& w) {
    const int32_t total = row[0] * w.w[0] + row[1] * w.w[1] + row[2] * w.w[2] + row[3] * w.w[3];
    int32_t result = (total + 0x80000) >> 20;
    if (result < 0) result = 0;
    if (result > 255) result = 255;
    return static_cast<uint8_t>(result);
}

// The skip bounds of a sampler call as single-precision values, and the
// last source column and row.
struct CubicBounds {
    float xLo, yLo, xHi, yHi;
    int32_t xMax, yMax;
};

inline CubicBounds cubic_bounds(int32_t xLo, int32_t yLo, int32_t xHi, int32_t yHi, int32_t xMax, int32_t yMax) {
    return {static_cast<float>(xLo), static_cast<float>(yLo), static_cast<float>(xHi), static_cast<float>(yHi),
            xMax, yMax};
}

inline bool cubic_skips(float x, float y, const CubicBounds& b) {
    return x < b.xLo || y < b.yLo || x > b.xHi || y > b.yHi;
}

// One u8 position (x, y) into destination pixel r: every channel, or every
// plane, unless the position is skipped.
template <int32_t L>
inline void cubic_u8_pixel(const SourcePixels<uint8_t, L>& source, const DestinationRow<uint8_t, L>& out,
                           ptrdiff_t r, float x, float y, const CubicBounds& b) {
    using Lay = Layout<L>;
    // Bytes from one tap to the next.
    constexpr ptrdiff_t kTap = Lay::kPlanar ? 1 : Lay::kSamplesPerPixel;
    if (cubic_skips(x, y, b)) return;
    const int32_t x0 = cubic_tap_base(x, b.xMax);
    const int32_t y0 = cubic_tap_base(y, b.yMax);
    const CubicQ14Weights wx = cubic_q14_weights(cubic_table_index(x - static_cast<float>(x0)));
    const CubicQ14Weights wy = cubic_q14_weights(cubic_table_index(y - static_cast<float>(y0)));
    for (int32_t c = 0; c < Lay::kChannels; ++c) {
        const unsigned char* p = source.at(c, x0, y0);
        int32_t row[4];
        for (int32_t i = 0; i < 4; ++i, p += source.step) {
            row[i] = cubic_q14_row(p[0], p[kTap], p[2 * kTap], p[3 * kTap], wx);
        }
        out.store(c, r, cubic_q14_column(row, wy));
    }
}

// Weights of the float samplers, lane by lane from the coefficient rows
// (polynomial) or in the factored form of the vector builds' u16 samplers.
enum class CubicWeightForm { polynomial, factored };
// Column pass: (A0 + A2) + (A1 + A3) or (A0 + A1) + (A2 + A3).
enum class CubicColumnSum { even_odd, in_order };

// Weights of taps -1, 0, +1, +2 (columns or rows base .. base + 3) at t.
struct CubicFloatWeights {
    float w[4];
};

template <CubicWeightForm F>
static inline CubicFloatWeights cubic_float_weights(float t) {
    CubicFloatWeights out;
    if constexpr (F == CubicWeightForm::polynomial) {
        const CubicPolyCoeffs& p = cubic_weight_table.cubic_poly_coeffs;
        const float t2 = t * t;
        const float t3 = t * t2;
        for (int32_t tap = 0; tap < 4; ++tap) {
            const int32_t lane = 3 - tap;  // lanes run +2, +1, 0, -1
            out.w[tap] = ((t3 * p.c[3][lane]) + (t2 * p.c[2][lane])) + ((t * p.c[1][lane]) + p.c[0][lane]);
        }
    } else {
        constexpr float sixth = static_cast<float>(1.0 / 6.0);
        constexpr float third = static_cast<float>(1.0 / 3.0);
        const float t2 = t * t;
        out.w[0] = ((0.5f - sixth * t) * t2) - third * t;
        out.w[1] = ((0.5f * t) - 1.0f) * (t2 - 1.0f);
        out.w[2] = ((0.5f * t) * (t - t2)) + t;
        out.w[3] = (t2 - 1.0f) * (sixth * t);
    }
    return out;
}

// u16 total to a sample: nearest, ties to even; below 0 (and NaN) gives 0,
// above 65535 gives 65535.
inline uint16_t cubic_u16_from_total(float total) {
    if (!(total > 0.0f)) return 0;
    if (total >= 65535.0f) return 65535;
    return static_cast<uint16_t>(round_to_int32(total));
}

// The float samplers, interleaved (pixelStride samples per pixel, the first
// `count` computed) or planar (`count` planes, src and dst arrays of plane
// addresses). T is float or uint16_t.
template <class T, CubicWeightForm F, CubicColumnSum S, bool kPlanar>
static inline void cubic_sample_row_float(const void* src, int32_t srcStep, void* dst, const float* xs,
                                          const float* ys, int32_t n, int32_t xLo, int32_t yLo, int32_t xHi,
                                          int32_t yHi, int32_t xMax, int32_t yMax, int32_t pixelStride,
                                          int32_t count) {
    if (n <= 0 || source_lacks_taps({xMax, yMax}, kCubicTaps)) return;
    constexpr ptrdiff_t kSize = static_cast<ptrdiff_t>(sizeof(T));
    const ptrdiff_t step = srcStep;
    const ptrdiff_t pixel = kPlanar ? kSize : pixelStride * kSize;
    // Address of sample c (or plane c) of source pixel (i, j).
    auto source_at = [&](int32_t c, ptrdiff_t i, ptrdiff_t j) -> const unsigned char* {
        if constexpr (kPlanar) {
            return static_cast<const unsigned char*>(static_cast<const void* const*>(src)[c]) + j * step + i * pixel;
        } else {
            return static_cast<const unsigned char*>(src) + j * step + i * pixel + c * kSize;
        }
    };
    auto dest_at = [&](int32_t c, ptrdiff_t r) -> unsigned char* {
        if constexpr (kPlanar) {
            return static_cast<unsigned char*>(static_cast<void* const*>(dst)[c]) + r * pixel;
        } else {
            return static_cast<unsigned char*>(dst) + r * pixel + c * kSize;
        }
    };
    auto load = [](const unsigned char* p) -> float {
        T v;
        memcpy(&v, p, sizeof v);
        return static_cast<float>(v);
    };
    const CubicBounds b = cubic_bounds(xLo, yLo, xHi, yHi, xMax, yMax);
    const float offset = cubic_weight_table.cubic_poly_coeffs.tap_offset[0];
    for (int32_t r = 0; r < n; ++r) {
        const float x = xs[r], y = ys[r];
        if (cubic_skips(x, y, b)) continue;
        const int32_t x0 = cubic_tap_base(x, xMax);
        const int32_t y0 = cubic_tap_base(y, yMax);
        const float tx = (x - static_cast<float>(x0)) - offset;
        const float ty = (y - static_cast<float>(y0)) - offset;
        const CubicFloatWeights wx = cubic_float_weights<F>(tx);
        const CubicFloatWeights wy = cubic_float_weights<F>(ty);
        for (int32_t c = 0; c < count; ++c) {
            float a[4];
            for (int32_t i = 0; i < 4; ++i) {
                const unsigned char* p = source_at(c, x0, y0 + i);
                const float row = (load(p) * wx.w[0] + load(p + pixel) * wx.w[1]) +
                                  (load(p + 2 * pixel) * wx.w[2] + load(p + 3 * pixel) * wx.w[3]);
                a[i] = row * wy.w[i];
            }
            float total;
            if constexpr (S == CubicColumnSum::even_odd) {
                total = (a[0] + a[2]) + (a[1] + a[3]);
            } else {
                total = (a[0] + a[1]) + (a[2] + a[3]);
            }
            if constexpr (sizeof(T) == sizeof(float)) {
                memcpy(dest_at(c, r), &total, sizeof total);
            } else {
                const uint16_t v = cubic_u16_from_total(total);
                memcpy(dest_at(c, r), &v, sizeof v);
            }
        }
    }
}

// The arithmetic of the u16 samplers of layout L in build variant V: the
// SSE2 build evaluates the coefficient rows and sums the columns even/odd;
// the vector builds use the factored weights and, for 3ch, 3of4ch and 4ch,
// sum the columns in order.
template <ArithVariant V, int32_t L>
struct U16CubicArith {
    static constexpr bool kSse2 = V == ArithVariant::sse2;
    static constexpr CubicWeightForm kForm = kSse2 ? CubicWeightForm::polynomial : CubicWeightForm::factored;
    static constexpr bool kInOrder = !kSse2 && (L == layout_3ch || L == layout_3of4ch || L == layout_4ch);
    static constexpr CubicColumnSum kSum = kInOrder ? CubicColumnSum::in_order : CubicColumnSum::even_odd;
};

// The f32 samplers (all builds) and the u16 samplers of layout L in variant
// V, with the layout's stride and channel or plane count (the u8 samplers:
// cubic_sample_row_u8 in warp/kernels/cubic_u8.h).
template <int32_t TypeGroup, int32_t L, ArithVariant V>
static inline void cubic_sample_row_layout(const void* src, int32_t srcStep, void* dst, const float* xs,
                                           const float* ys, int32_t n, int32_t xLo, int32_t yLo, int32_t xHi,
                                           int32_t yHi, int32_t xMax, int32_t yMax) {
    using Lay = Layout<L>;
    if constexpr (TypeGroup == type_f32) {
        cubic_sample_row_float<float, CubicWeightForm::polynomial, CubicColumnSum::even_odd, Lay::kPlanar>(
            src, srcStep, dst, xs, ys, n, xLo, yLo, xHi, yHi, xMax, yMax, Lay::kSamplesPerPixel, Lay::kChannels);
    } else {
        static_assert(TypeGroup == type_u16, "float samplers serve f32 and u16");
        using Arith = U16CubicArith<V, L>;
        cubic_sample_row_float<uint16_t, Arith::kForm, Arith::kSum, Lay::kPlanar>(
            src, srcStep, dst, xs, ys, n, xLo, yLo, xHi, yHi, xMax, yMax, Lay::kSamplesPerPixel, Lay::kChannels);
    }
}

QMV_BUILD_END

#endif  // QMV_WARP_KERNELS_CUBIC_SAMPLING_H
