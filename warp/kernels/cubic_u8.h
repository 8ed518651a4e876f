// The u8 cubic row samplers in vector code of one build, four positions at
// a time.
//
//   CubicU8Lanes             skip bounds and tap limits in vector lanes
//   cubic_u8_fits_lanes      whether the lanes serve a source
//   cubic_u8_taps4           tap offsets and table indices of four positions
//   cubic_u8_rows_1ch        the four row values of one pixel of one plane
//   cubic_u8_columns4        the column passes of four such pixels
//   cubic_u8_pixel_channels  one interleaved pixel, every channel at once
//   CubicU8Sampler           four positions (or one) into destination pixels
//   CubicU8Groups            a row's groups of four, two at a time in flight
//   cubic_sample_row_u8      the sampler call, over the arrays xs and ys
//
// The results are those of cubic_u8_pixel (warp/kernels/cubic_sampling.h)
// to the bit. Up to the table index the lanes take two exact shortcuts,
// both for positions below 2^22: the tap base is trunc(v - 1) kept to
// 0 .. vMax - 3, and the index is the rounded 512 * v less 512 * base
// (cvttps2dq and cvtps2dq give INT32_MIN for NaN and values out of range,
// like the scalar conversions, and the clamps then move it where the
// scalar clamps do). After the index everything is integer arithmetic
// without overflow, so the sums may be grouped any way: each four-tap dot
// product is two pmaddwd pairs of 16-bit samples and weights, the row values
// are shifted by 8 in 32-bit lanes and packed to 16 bits (they fit, see
// warp/kernels/cubic_weights.h), and the column pass is the same pairs again
// on the row values. The four weights of an axis come from one 8-byte read
// of cubic_q14_quads.
//
// 1ch and each plane of 3pl and 4pl: the 4 x 4 bytes of a pixel are one
// register (four 4-byte reads), its four row values the pair sums of two
// pmaddwd; four pixels share the column pass and one 4-byte store.
// Interleaved pixels of 3 or 4 samples: each row's taps are read at once
// (12 bytes as 16 where the row has them, else 8 + 4) and regrouped so that
// one 32-bit lane holds one channel: the row values of all channels come
// out of two pmaddwd per row, and the column pass works on all channels
// together.
//
// A group of four with a skipped position goes pixel by pixel through
// cubic_u8_pixel, as do the last n % 4 positions and every position of a
// source the lanes do not serve (tap offsets beyond 32 bits, or skip bounds
// that let positions of 2^22 or more through); so no position outside the
// skip bounds is sampled. Reads: never a byte outside the rows of the taps;
// writes: exactly the samples of the sampled pixels (the fourth sample of
// 3of4ch never). A group is sampled once the next group's taps are formed,
// so that the long chain from a position to its taps overlaps the sampling
// of the group before.
//
// Everything is SSE2, which every build has; the SSSE3 builds regroup the
// interleaved taps with pshufb and form the pair sums with phaddd, the
// SSE4.1 builds clamp with pminsd and pmaxsd and multiply with pmulld. The
// results are the same in every build.
#ifndef QMV_WARP_KERNELS_CUBIC_U8_H
#define QMV_WARP_KERNELS_CUBIC_U8_H

#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#if defined(__SSSE3__)
#include <pmmintrin.h>
#include <tmmintrin.h>
#endif
#if defined(__SSE4_1__)
#include <smmintrin.h>
#endif

#include "warp/kernels/cubic_sampling.h"
#include "warp/kernels/cubic_weights.h"
#include "warp/pixel_access.h"
#include "warp/u8_lanes.h"

QMV_BUILD_BEGIN

// Skip bounds of both axes, the last tap base (xMax - 3, yMax - 3) and the
// source row step, four lanes each; and the last tap base whose four 3-byte
// taps can be read as 16 bytes without leaving their row (xMax - 5).
struct CubicU8Lanes {
    __m128 xLo, yLo, xHi, yHi;
    __m128i xBaseLast, yBaseLast;
    __m128i step;
    __m128i xWideLast;
};

inline CubicU8Lanes cubic_u8_lanes(const CubicBounds& b, int32_t step) {
    return {_mm_set1_ps(b.xLo),         _mm_set1_ps(b.yLo),         _mm_set1_ps(b.xHi),   _mm_set1_ps(b.yHi),
            _mm_set1_epi32(b.xMax - 3), _mm_set1_epi32(b.yMax - 3), _mm_set1_epi32(step), _mm_set1_epi32(b.xMax - 5)};
}

// Sources the lanes serve: every position that passes the skip test lies
// below 2^22 (the table index of cubic_u8_table_index4) and the offset of
// every tap base from pixel (0, 0) fits 32 bits ((yMax - 3) rows of `step`
// bytes and (xMax - 3) pixels).
inline bool cubic_u8_fits_lanes(const CubicBounds& b, int32_t step, int32_t pixelBytes) {
    constexpr float kLaneLimit = 4194304.0f;  // 2^22
    const int64_t rows = static_cast<int64_t>(b.yMax) * (step < 0 ? -static_cast<int64_t>(step) : step);
    return b.xHi < kLaneLimit && b.yHi < kLaneLimit && rows + static_cast<int64_t>(b.xMax) * pixelBytes <= INT32_MAX;
}

inline __m128i cubic_u8_min(__m128i a, __m128i b) {
#if defined(__SSE4_1__)
    return _mm_min_epi32(a, b);
#else
    const __m128i above = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(above, b), _mm_andnot_si128(above, a));
#endif
}

// Negative lanes to 0.
inline __m128i cubic_u8_not_below_zero(__m128i a) {
#if defined(__SSE4_1__)
    return _mm_max_epi32(a, _mm_setzero_si128());
#else
    return _mm_andnot_si128(_mm_srai_epi32(a, 31), a);
#endif
}

// cubic_tap_base in four lanes, for v below 2^22 (or NaN): v - 1 is exact
// from 1 up, and negative below 1, where the base is 0 as well; so the base
// is trunc(v - 1) kept to 0 .. vMax - 3.
inline __m128i cubic_u8_tap_base4(__m128 v, __m128i baseLast) {
    const __m128i below = _mm_cvttps_epi32(_mm_sub_ps(v, _mm_set1_ps(1.0f)));
    return cubic_u8_min(cubic_u8_not_below_zero(below), baseLast);
}

// cubic_table_index of v - base in four lanes, for v below 2^22 (or NaN):
// 512 * (v - base) = 512 * v - 512 * base exactly, both terms are exact
// products, and taking an even whole number off a value moves its nearest
// integer by the same amount, ties included. So the index is the rounded
// 512 * v less 512 * base.
inline __m128i cubic_u8_table_index4(__m128 v, __m128i base) {
    const __m128 scaled = _mm_mul_ps(v, _mm_set1_ps(cubic_weight_table.cubic_poly_coeffs.index_scale[0]));
    const __m128i k = _mm_sub_epi32(_mm_cvtps_epi32(scaled), _mm_slli_epi32(base, 9));
    return cubic_u8_min(cubic_u8_not_below_zero(k), _mm_set1_epi32(kCubicTableLast));
}

// a * b in four 32-bit lanes, the low 32 bits of each product.
inline __m128i cubic_u8_mul32(__m128i a, __m128i b) {
#if defined(__SSE4_1__)
    return _mm_mullo_epi32(a, b);
#else
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
#endif
}

// a * kFactor in four 32-bit lanes, kFactor 1, 3 or 4.
template <int32_t kFactor>
inline __m128i cubic_u8_times(__m128i a) {
    static_assert(kFactor == 1 || kFactor == 3 || kFactor == 4, "pixel sizes");
    if constexpr (kFactor == 1) return a;
    if constexpr (kFactor == 3) return _mm_add_epi32(a, _mm_slli_epi32(a, 1));
    if constexpr (kFactor == 4) return _mm_slli_epi32(a, 2);
}

// Where the taps of four positions are, lane n for position n: the byte
// offset of tap 0 of row 0 from pixel (0, 0), and the table indices kx in
// the low and ky in the high 16 bits.
struct CubicU8Taps {
    alignas(16) int32_t offset[4];
    alignas(16) uint32_t k[4];
    // Bit n: the tap base of position n is beyond xWideLast.
    int narrow;
    // Bit n: position n is not sampled here.
    int skipped;
};

// The skip test of four positions as a bit mask (bit n: position n is
// skipped); when it is 0, also their taps. The offsets are formed in 32
// bits: CubicU8Sampler takes this path only when every offset fits. With
// kNarrow, also which tap bases lie beyond xWideLast.
template <int32_t kPixelBytes, bool kNarrow>
inline int cubic_u8_taps4(__m128 x, __m128 y, const CubicU8Lanes& lanes, CubicU8Taps& t) {
    const __m128 low = _mm_or_ps(_mm_cmplt_ps(x, lanes.xLo), _mm_cmplt_ps(y, lanes.yLo));
    const __m128 high = _mm_or_ps(_mm_cmpgt_ps(x, lanes.xHi), _mm_cmpgt_ps(y, lanes.yHi));
    const int skipped = _mm_movemask_ps(_mm_or_ps(low, high));
    if (skipped != 0) return skipped;
    const __m128i x0 = cubic_u8_tap_base4(x, lanes.xBaseLast);
    const __m128i y0 = cubic_u8_tap_base4(y, lanes.yBaseLast);
    const __m128i offset = _mm_add_epi32(cubic_u8_mul32(y0, lanes.step), cubic_u8_times<kPixelBytes>(x0));
    const __m128i k = _mm_or_si128(cubic_u8_table_index4(x, x0), _mm_slli_epi32(cubic_u8_table_index4(y, y0), 16));
    _mm_store_si128(reinterpret_cast<__m128i*>(t.offset), offset);
    _mm_store_si128(reinterpret_cast<__m128i*>(t.k), k);
    if constexpr (kNarrow) t.narrow = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(x0, lanes.xWideLast)));
    return 0;
}

// The weights of taps 0..3 at index k in the low four 16-bit lanes.
inline __m128i cubic_u8_quad(uint32_t k) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cubic_q14_quads.at[k].w));
}

// The same weights in both 64-bit halves.
inline __m128i cubic_u8_quad_twice(uint32_t k) {
    const __m128i q = cubic_u8_quad(k);
#if defined(__SSSE3__)
    return _mm_castpd_si128(_mm_movedup_pd(_mm_castsi128_pd(q)));
#else
    return _mm_unpacklo_epi64(q, q);
#endif
}

// [a0 + a1, a2 + a3, b0 + b1, b2 + b3].
inline __m128i cubic_u8_pair_sums(__m128i a, __m128i b) {
#if defined(__SSSE3__)
    return _mm_hadd_epi32(a, b);
#else
    const __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b);
    const __m128i even = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm_add_epi32(even, odd);
#endif
}

// Row values 0..3 of one pixel of one plane, whose tap 0 of row 0 is at p,
// with x weights of index kx.
inline __m128i cubic_u8_rows_1ch(const unsigned char* p, ptrdiff_t step, uint32_t kx) {
#if defined(__SSE4_1__)
    __m128i taps = _mm_cvtsi32_si128(u8_load4(p));
    taps = _mm_insert_epi32(taps, u8_load4(p + step), 1);
    taps = _mm_insert_epi32(taps, u8_load4(p + 2 * step), 2);
    taps = _mm_insert_epi32(taps, u8_load4(p + 3 * step), 3);
#else
    const __m128i r0 = _mm_cvtsi32_si128(u8_load4(p));
    const __m128i r1 = _mm_cvtsi32_si128(u8_load4(p + step));
    const __m128i r2 = _mm_cvtsi32_si128(u8_load4(p + 2 * step));
    const __m128i r3 = _mm_cvtsi32_si128(u8_load4(p + 3 * step));
    const __m128i taps = _mm_unpacklo_epi64(_mm_unpacklo_epi32(r0, r1), _mm_unpacklo_epi32(r2, r3));
#endif
    const __m128i wx = cubic_u8_quad_twice(kx);
    const __m128i zero = _mm_setzero_si128();
    const __m128i upper = _mm_madd_epi16(_mm_unpacklo_epi8(taps, zero), wx);
    const __m128i lower = _mm_madd_epi16(_mm_unpackhi_epi8(taps, zero), wx);
    return _mm_srai_epi32(cubic_u8_pair_sums(upper, lower), 8);
}

// The results of four pixels from their row values and y indices, one per
// 32-bit lane, before the clamp to 0..255.
inline __m128i cubic_u8_columns4(const __m128i (&rows)[4], const uint32_t (&ky)[4]) {
    const __m128i wy01 = _mm_unpacklo_epi64(cubic_u8_quad(ky[0]), cubic_u8_quad(ky[1]));
    const __m128i wy23 = _mm_unpacklo_epi64(cubic_u8_quad(ky[2]), cubic_u8_quad(ky[3]));
    const __m128i t01 = _mm_madd_epi16(_mm_packs_epi32(rows[0], rows[1]), wy01);
    const __m128i t23 = _mm_madd_epi16(_mm_packs_epi32(rows[2], rows[3]), wy23);
    const __m128i total = cubic_u8_pair_sums(t01, t23);
    return _mm_srai_epi32(_mm_add_epi32(total, _mm_set1_epi32(0x80000)), 20);
}

// The taps of one interleaved row (taps 0..3, kPixelBytes samples each, in
// the low bytes) as 16-bit pairs: lane c of taps01 holds (tap 0, tap 1) of
// channel c, lane c of taps23 (tap 2, tap 3). For 3-byte pixels lane 3
// holds bytes of no use.
template <int32_t kPixelBytes>
inline void cubic_u8_tap_pairs(__m128i bytes, __m128i& taps01, __m128i& taps23) {
#if defined(__SSSE3__)
    if constexpr (kPixelBytes == 3) {
        taps01 = _mm_shuffle_epi8(bytes, _mm_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1));
        taps23 = _mm_shuffle_epi8(bytes, _mm_setr_epi8(6, -1, 9, -1, 7, -1, 10, -1, 8, -1, 11, -1, -1, -1, -1, -1));
    } else {
        taps01 = _mm_shuffle_epi8(bytes, _mm_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1));
        taps23 = _mm_shuffle_epi8(bytes, _mm_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1));
    }
#else
    // Bytes of tap j next to those of tap j + 1, then widened.
    const __m128i zero = _mm_setzero_si128();
    const __m128i t0t1 = _mm_unpacklo_epi8(bytes, _mm_srli_si128(bytes, kPixelBytes));
    const __m128i t2t3 =
        _mm_unpacklo_epi8(_mm_srli_si128(bytes, 2 * kPixelBytes), _mm_srli_si128(bytes, 3 * kPixelBytes));
    taps01 = _mm_unpacklo_epi8(t0t1, zero);
    taps23 = _mm_unpacklo_epi8(t2t3, zero);
#endif
}

// One interleaved row's taps, whose first sample is at p: 16 bytes (always
// for 4-byte pixels, for 3-byte ones when `wide` says the row holds them),
// else exactly 12.
template <int32_t kPixelBytes>
inline __m128i cubic_u8_row_taps(const unsigned char* p, bool wide) {
    if constexpr (kPixelBytes == 4) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    } else {
        if (wide) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i head = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        return _mm_unpacklo_epi64(head, _mm_cvtsi32_si128(u8_load4(p + 8)));
    }
}

// One interleaved pixel whose tap 0 of row 0 starts at p: the results of
// channels 0..3 in the 32-bit lanes (3-byte pixels: lane 3 of no use),
// before the clamp to 0..255.
template <int32_t kPixelBytes>
inline __m128i cubic_u8_pixel_channels(const unsigned char* p, ptrdiff_t step, uint32_t kx, uint32_t ky, bool wide) {
    const __m128i qx = cubic_u8_quad(kx);
    const __m128i wx01 = _mm_shuffle_epi32(qx, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128i wx23 = _mm_shuffle_epi32(qx, _MM_SHUFFLE(1, 1, 1, 1));
    __m128i rows[4];
    for (int i = 0; i < 4; ++i, p += step) {
        __m128i taps01, taps23;
        cubic_u8_tap_pairs<kPixelBytes>(cubic_u8_row_taps<kPixelBytes>(p, wide), taps01, taps23);
        rows[i] = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(taps01, wx01), _mm_madd_epi16(taps23, wx23)), 8);
    }
    // (row 0, row 1) and (row 2, row 3) of each channel as 16-bit pairs.
    const __m128i even = _mm_packs_epi32(rows[0], rows[2]), odd = _mm_packs_epi32(rows[1], rows[3]);
    const __m128i qy = cubic_u8_quad(ky);
    const __m128i wy01 = _mm_shuffle_epi32(qy, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128i wy23 = _mm_shuffle_epi32(qy, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128i total = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(even, odd), wy01),
                                        _mm_madd_epi16(_mm_unpackhi_epi16(even, odd), wy23));
    return _mm_srai_epi32(_mm_add_epi32(total, _mm_set1_epi32(0x80000)), 20);
}

// Samples positions into destination pixels of one layout. `one` samples
// position r; `taps` prepares four positions and `four` then samples them
// into pixels r .. r + 3, or, when one of them is skipped (or the lanes do
// not serve the source), has `one` take them from xs and ys.
template <int32_t L>
struct CubicU8Sampler {
    using Lay = Layout<L>;
    static constexpr int32_t kPixelBytes = Lay::kPlanar ? 1 : Lay::kSamplesPerPixel;
    SourcePixels<uint8_t, L> source;
    CubicBounds bounds;
    CubicU8Lanes lanes;
    bool in_lanes;

    CubicU8Sampler(const void* src, int32_t srcStep, const CubicBounds& b)
        : source(src, srcStep),
          bounds(b),
          lanes(cubic_u8_lanes(b, srcStep)),
          in_lanes(cubic_u8_fits_lanes(b, srcStep, kPixelBytes)) {}

    void one(const DestinationRow<uint8_t, L>& out, ptrdiff_t r, float x, float y) const {
        cubic_u8_pixel<L>(source, out, r, x, y, bounds);
    }

    void taps(__m128 x, __m128 y, CubicU8Taps& t) const {
        t.skipped = in_lanes ? cubic_u8_taps4<kPixelBytes, L == layout_3ch>(x, y, lanes, t) : 0xf;
    }

    void four(const DestinationRow<uint8_t, L>& out, ptrdiff_t r, const CubicU8Taps& t, const float* xs,
              const float* ys) const {
        if (t.skipped != 0) {
            for (ptrdiff_t n = r; n < r + 4; ++n) one(out, n, xs[n], ys[n]);
            return;
        }
        const ptrdiff_t step = source.step;
        if constexpr (kPixelBytes == 1) {
            for (int32_t c = 0; c < Lay::kChannels; ++c) {
                const unsigned char* const plane = source.at(c, 0, 0);
                __m128i rows[4];
                uint32_t ky[4];
                for (int n = 0; n < 4; ++n) {
                    rows[n] = cubic_u8_rows_1ch(plane + t.offset[n], step, t.k[n] & 0xffff);
                    ky[n] = t.k[n] >> 16;
                }
                const __m128i v = cubic_u8_columns4(rows, ky);
                const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, v), v));
                memcpy(out.at(c, r), &bytes, 4);
            }
        } else {
            const unsigned char* const origin = source.at(0, 0, 0);
            __m128i v[4];
            for (int n = 0; n < 4; ++n) {
                const bool wide = L != layout_3ch || (t.narrow >> n & 1) == 0;
                v[n] = cubic_u8_pixel_channels<kPixelBytes>(origin + t.offset[n], step, t.k[n] & 0xffff, t.k[n] >> 16,
                                                            wide);
            }
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v[0], v[1]), _mm_packs_epi32(v[2], v[3]));
            unsigned char* to = out.at(0, r);
            if constexpr (L == layout_4ch) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
            } else if constexpr (L == layout_3ch) {
                u8_store12(to, u8_pack3(bytes));
            } else {
                static_assert(L == layout_3of4ch, "interleaved layouts");
                alignas(16) unsigned char part[16];
                _mm_store_si128(reinterpret_cast<__m128i*>(part), bytes);
                for (int n = 0; n < 4; ++n) memcpy(to + 4 * n, part + 4 * n, 3);
            }
        }
    }
};

// The positions of a row four at a time, each group sampled when the taps
// of the next one are known: the work of two groups overlaps. The
// positions must stay in xs and ys until the group is sampled.
template <int32_t L>
struct CubicU8Groups {
    const CubicU8Sampler<L>& sampler;
    const DestinationRow<uint8_t, L>& out;
    const float* xs;
    const float* ys;
    CubicU8Taps taps[2];
    int next = 0;
    ptrdiff_t pending = -1;

    CubicU8Groups(const CubicU8Sampler<L>& s, const DestinationRow<uint8_t, L>& o, const float* x, const float* y)
        : sampler(s), out(o), xs(x), ys(y) {}

    // Positions r .. r + 3; the group before is sampled.
    void add(ptrdiff_t r, __m128 x, __m128 y) {
        sampler.taps(x, y, taps[next]);
        if (pending >= 0) sampler.four(out, pending, taps[next ^ 1], xs, ys);
        pending = r;
        next ^= 1;
    }

    // Samples the last group.
    void finish() {
        if (pending >= 0) sampler.four(out, pending, taps[next ^ 1], xs, ys);
        pending = -1;
    }
};

// The u8 sampler call of layout L.
template <int32_t L>
static inline void cubic_sample_row_u8(const void* src, int32_t srcStep, void* dst, const float* xs, const float* ys,
                                       int32_t n, int32_t xLo, int32_t yLo, int32_t xHi, int32_t yHi, int32_t xMax,
                                       int32_t yMax) {
    if (n <= 0 || source_lacks_taps({xMax, yMax}, kCubicTaps)) return;
    const CubicU8Sampler<L> sampler(src, srcStep, cubic_bounds(xLo, yLo, xHi, yHi, xMax, yMax));
    const DestinationRow<uint8_t, L> out(dst);
    CubicU8Groups<L> groups{sampler, out, xs, ys};
    int32_t r = 0;
    for (; n - r >= 4; r += 4) groups.add(r, _mm_loadu_ps(xs + r), _mm_loadu_ps(ys + r));
    groups.finish();
    for (; r < n; ++r) sampler.one(out, r, xs[r], ys[r]);
}

QMV_BUILD_END

#endif  // QMV_WARP_KERNELS_CUBIC_U8_H
