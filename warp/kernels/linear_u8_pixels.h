// The u8 1ch and 3ch linear members' pixel-by-pixel path: every pixel's
// samples fetched from its own cell's address. The SSE2 build takes it for
// every row; the vector builds for rows and groups the row windows of
// linear_u8_windows.h cannot take.
//
//   linear_u8_cells2     cells and Q14 weight pairs of two positions
//   linear_u8_group      the next four positions of the walk, and their cells
//   linear_u8_1ch4       four 1ch pixels
//   linear_u8_3ch4       four 3ch pixels
//   linear_u8_pixel_row  one span
//
// The results are those of linear_cells and linear_u8 in linear.h to the
// bit, edge rule and far-position clamps included: every step is either the
// same double operation in a vector lane or exact integer arithmetic done
// another way. The position walk stays sequential, each position the one
// before plus (c0, c3), the x and y additions side by side in one register;
// everything after it works on four pixels at a time. Cells and weights are
// formed in double lanes (cvtpd2dq rounds to nearest, ties to even, in the
// default rounding mode, like the round-to-whole addition of linear_cells),
// and each weight is kept as the 16-bit pair (16384 - w, w), so that each
// pass is one pmaddwd of 16-bit pairs: (p00, p01) or (p10, p11) against the
// x pair, then (top, bottom) against the y pair.
//
// Reads: a 1ch pixel reads two bytes of two rows, a 3ch pixel six, or eight
// when its cell ends two columns or more before the row does (the two extra
// bytes are dropped); never a byte past the row.
//
// Everything here is SSE2, which every build has; the SSSE3 builds reorder
// the 3ch bytes with pshufb and the AVX build forms the cells four lanes
// wide. The integer results are the same whichever path a build takes.
#ifndef QMV_WARP_KERNELS_LINEAR_U8_PIXELS_H
#define QMV_WARP_KERNELS_LINEAR_U8_PIXELS_H

#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif
#if defined(__AVX__)
#include <immintrin.h>
#endif

#include "warp/build.h"
#include "warp/u8_lanes.h"

QMV_BUILD_BEGIN

// Cells (after the edge rule) and weights of four consecutive pixels, in
// the order the positions come: cell[2n] is ix and cell[2n + 1] iy of pixel
// n; pairs01 holds the weight pairs of x and y of pixels 0 and 1, pairs23
// those of pixels 2 and 3, each pair as (16384 - w) in the low and w in the
// high 16 bits of an int32: the operand pmaddwd takes.
// `wide` tells that no cell lies on the last two columns, so that eight
// bytes from a 3ch cell's first sample stay inside its row.
struct LinearU8Group {
    alignas(16) int32_t cell[8];
    __m128i pairs01, pairs23;
    bool wide;
};

// The limits of both axes as the lanes of a position (sx, sy), and
// (xMax - 2, INT32_MAX) as the lanes of a cell: the last cell with eight 3ch
// bytes in its row.
struct LinearU8Limits {
    __m128d last;
    __m128i last_i, wide_i;
};

// Whether no cell (ix, iy) of cells01 and cells23 lies beyond wide_cell,
// the lanes (xMax - 2, INT32_MAX) twice: LinearU8Group::wide.
inline bool linear_u8_wide(__m128i cells01, __m128i cells23, __m128i wide_cell) {
    const __m128i beyond = _mm_or_si128(_mm_cmpgt_epi32(cells01, wide_cell), _mm_cmpgt_epi32(cells23, wide_cell));
    return _mm_movemask_epi8(beyond) == 0;
}

// Cells (stored to cell[0..3]) and weight pairs of two positions (sx, sy).
//
// Moving a position onto [0, last] first gives the cell and weight that
// linear_axis_position, the edge rule and the weight clamp give together:
// below 0 (NaN included: maxpd then takes its second operand, 0) the cell is
// 0 with weight 0, and from last on it is last - 1 with weight 16384, near
// or far. Inside [0, last] every step is the scalar one, and the weight
// lies in 0..16384 without a clamp.
inline __m128i linear_u8_cells2(__m128d p0, __m128d p1, const LinearU8Limits& limits, __m128i& cells) {
#if defined(__AVX__)
    const __m256d last = _mm256_broadcast_pd(&limits.last);
    const __m256d p = _mm256_insertf128_pd(_mm256_castpd128_pd256(p0), p1, 1);
    const __m256d a = _mm256_min_pd(_mm256_max_pd(p, _mm256_setzero_pd()), last);
    __m128i i = _mm256_cvttpd_epi32(a);
    i = _mm_add_epi32(i, _mm_cmpeq_epi32(i, limits.last_i));
    const __m128i w = _mm256_cvtpd_epi32(_mm256_mul_pd(_mm256_sub_pd(a, _mm256_cvtepi32_pd(i)), _mm256_set1_pd(16384.0)));
#else
    const __m128d zero = _mm_setzero_pd(), q14 = _mm_set1_pd(16384.0);
    const __m128d a0 = _mm_min_pd(_mm_max_pd(p0, zero), limits.last);
    const __m128d a1 = _mm_min_pd(_mm_max_pd(p1, zero), limits.last);
    __m128i i = _mm_unpacklo_epi64(_mm_cvttpd_epi32(a0), _mm_cvttpd_epi32(a1));
    i = _mm_add_epi32(i, _mm_cmpeq_epi32(i, limits.last_i));
    const __m128d f0 = _mm_sub_pd(a0, _mm_cvtepi32_pd(i));
    const __m128d f1 = _mm_sub_pd(a1, _mm_cvtepi32_pd(_mm_shuffle_epi32(i, _MM_SHUFFLE(1, 0, 3, 2))));
    const __m128i w = _mm_unpacklo_epi64(_mm_cvtpd_epi32(_mm_mul_pd(f0, q14)), _mm_cvtpd_epi32(_mm_mul_pd(f1, q14)));
#endif
    cells = i;
    return _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(16384), w), _mm_slli_epi32(w, 16));
}

// The next four positions of the row walk, p first, each the one before
// plus d = (c0, c3); p moves on past the fourth. The lanes are separate
// double additions, the very ones of the scalar walk.
inline void linear_u8_group(__m128d& p, __m128d d, const LinearU8Limits& limits, LinearU8Group& g) {
    const __m128d p0 = p, p1 = _mm_add_pd(p0, d), p2 = _mm_add_pd(p1, d), p3 = _mm_add_pd(p2, d);
    p = _mm_add_pd(p3, d);
    __m128i cells01, cells23;
    g.pairs01 = linear_u8_cells2(p0, p1, limits, cells01);
    g.pairs23 = linear_u8_cells2(p2, p3, limits, cells23);
    _mm_store_si128(reinterpret_cast<__m128i*>(g.cell), cells01);
    _mm_store_si128(reinterpret_cast<__m128i*>(g.cell + 4), cells23);
    g.wide = linear_u8_wide(cells01, cells23, limits.wide_i);
}

inline int linear_u8_load2(const unsigned char* p) {
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}

// (16-bit row values) . (16-bit weight pairs), summed per pair and rounded
// as the second pass rounds.
inline __m128i linear_u8_round(__m128i rows, __m128i wy) {
    return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(rows, wy), _mm_set1_epi32(0x80000)), 20);
}

// The y pairs of the four pixels, in pixel order.
inline __m128i linear_u8_y_pairs(const LinearU8Group& g) {
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(g.pairs01), _mm_castsi128_ps(g.pairs23), _MM_SHUFFLE(3, 1, 3, 1)));
}

// Bytes p00 p01 p10 p11 of 1ch pixel n of a group into 32-bit lane n.
template <int n>
inline __m128i linear_u8_insert_quad(__m128i quads, const unsigned char* src, ptrdiff_t step, const LinearU8Group& g) {
    const unsigned char* const p = src + g.cell[2 * n + 1] * step + g.cell[2 * n];
    quads = _mm_insert_epi16(quads, linear_u8_load2(p), 2 * n);
    return _mm_insert_epi16(quads, linear_u8_load2(p + step), 2 * n + 1);
}

// The four 1ch pixels of a group, as four int32 results.
inline __m128i linear_u8_1ch4(const unsigned char* src, ptrdiff_t step, const LinearU8Group& g) {
    // p00 p01 p10 p11 of each pixel in its 32-bit lane.
    __m128i quads = _mm_setzero_si128();
    quads = linear_u8_insert_quad<0>(quads, src, step, g);
    quads = linear_u8_insert_quad<1>(quads, src, step, g);
    quads = linear_u8_insert_quad<2>(quads, src, step, g);
    quads = linear_u8_insert_quad<3>(quads, src, step, g);
    const __m128i zero = _mm_setzero_si128();
    // (top, bottom) of pixels 0 and 1, then of 2 and 3.
    const __m128i x01 = _mm_shuffle_epi32(g.pairs01, _MM_SHUFFLE(2, 2, 0, 0));
    const __m128i x23 = _mm_shuffle_epi32(g.pairs23, _MM_SHUFFLE(2, 2, 0, 0));
    const __m128i rows01 = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(quads, zero), x01), 8);
    const __m128i rows23 = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi8(quads, zero), x23), 8);
    return linear_u8_round(_mm_packs_epi32(rows01, rows23), linear_u8_y_pairs(g));
}

// The six bytes of pixels ix and ix + 1 of one 3ch row in the low bytes:
// read as eight when the row has them, else as six (the rest zero).
template <bool kWide>
inline __m128i linear_u8_load6(const unsigned char* p) {
    if constexpr (kWide) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    } else {
        return _mm_insert_epi16(_mm_cvtsi32_si128(u8_load4(p)), linear_u8_load2(p + 4), 2);
    }
}

// One 3ch pixel at p (its cell's top left sample) with its broadcast weight
// pairs: the three results in int32 lanes 0..2.
template <bool kWide>
inline __m128i linear_u8_3ch1(const unsigned char* p, ptrdiff_t step, __m128i wx, __m128i wy) {
    const __m128i top = linear_u8_load6<kWide>(p), bottom = linear_u8_load6<kWide>(p + step);
#if defined(__SSSE3__)
    // Both rows in one register, then their 16-bit pairs per channel: red
    // and green (top, bottom each), and blue.
    const __m128i both = _mm_unpacklo_epi64(top, bottom);
    const __m128i red_green = _mm_shuffle_epi8(both, _mm_setr_epi8(0, -1, 3, -1, 8, -1, 11, -1, 1, -1, 4, -1, 9, -1, 12, -1));
    const __m128i blue = _mm_shuffle_epi8(both, _mm_setr_epi8(2, -1, 5, -1, 10, -1, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m128i rg = _mm_srai_epi32(_mm_madd_epi16(red_green, wx), 8);
    const __m128i b = _mm_srai_epi32(_mm_madd_epi16(blue, wx), 8);
    return linear_u8_round(_mm_packs_epi32(rg, b), wy);
#else
    // Samples as 16-bit lanes r0 g0 b0 r1 g1 b1, then paired per channel.
    const __m128i zero = _mm_setzero_si128();
    const __m128i t = _mm_unpacklo_epi8(top, zero), u = _mm_unpacklo_epi8(bottom, zero);
    const __m128i t_pairs = _mm_unpacklo_epi16(t, _mm_srli_si128(t, 6));
    const __m128i u_pairs = _mm_unpacklo_epi16(u, _mm_srli_si128(u, 6));
    const __m128i upper = _mm_srai_epi32(_mm_madd_epi16(t_pairs, wx), 8);
    const __m128i lower = _mm_madd_epi16(u_pairs, wx);
    // (top, bottom) per channel: lower >> 8 into the high 16 bits.
    const __m128i rows = _mm_or_si128(upper, _mm_slli_epi32(_mm_srli_epi32(lower, 8), 16));
    return linear_u8_round(rows, wy);
#endif
}

// The four 3ch pixels of a group as 12 bytes (bytes 0..11, the rest zero).
template <bool kWide>
inline __m128i linear_u8_3ch4(const unsigned char* src, ptrdiff_t step, const LinearU8Group& g) {
    const unsigned char* p[4];
    for (int n = 0; n < 4; ++n) p[n] = src + g.cell[2 * n + 1] * step + g.cell[2 * n] * 3;
    const __m128i a = g.pairs01, b = g.pairs23;
    const __m128i r0 = linear_u8_3ch1<kWide>(p[0], step, _mm_shuffle_epi32(a, 0x00), _mm_shuffle_epi32(a, 0x55));
    const __m128i r1 = linear_u8_3ch1<kWide>(p[1], step, _mm_shuffle_epi32(a, 0xaa), _mm_shuffle_epi32(a, 0xff));
    const __m128i r2 = linear_u8_3ch1<kWide>(p[2], step, _mm_shuffle_epi32(b, 0x00), _mm_shuffle_epi32(b, 0x55));
    const __m128i r3 = linear_u8_3ch1<kWide>(p[3], step, _mm_shuffle_epi32(b, 0xaa), _mm_shuffle_epi32(b, 0xff));
    return u8_pack3(_mm_packus_epi16(_mm_packs_epi32(r0, r1), _mm_packs_epi32(r2, r3)));
}

// One span of kPixelBytes-byte pixels from its first position p: the walk
// in groups of four, every pixel fetched from its own cell. A
// span's last group may run past its end: those positions are computed
// (any position gives a cell inside the image) but nothing of them is
// stored.
template <int32_t kPixelBytes>
inline void linear_u8_pixel_row(const unsigned char* source, ptrdiff_t step, unsigned char* to, __m128d p,
                                __m128d along, int64_t left, const LinearU8Limits& lanes) {
    static_assert(kPixelBytes == 1 || kPixelBytes == 3, "u8 1ch and 3ch only");
    LinearU8Group g, h;
    if constexpr (kPixelBytes == 1) {
        for (; left >= 8; left -= 8, to += 8) {
            linear_u8_group(p, along, lanes, g);
            linear_u8_group(p, along, lanes, h);
            const __m128i r = _mm_packs_epi32(linear_u8_1ch4(source, step, g), linear_u8_1ch4(source, step, h));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(r, r));
        }
        for (; left > 0; left -= 4, to += 4) {
            linear_u8_group(p, along, lanes, g);
            const __m128i r = linear_u8_1ch4(source, step, g);
            const uint32_t bytes = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(r, r), r)));
            memcpy(to, &bytes, static_cast<size_t>(left < 4 ? left : 4));
        }
    } else {
        for (; left > 0; left -= 4, to += 12) {
            linear_u8_group(p, along, lanes, g);
            const __m128i bytes = g.wide ? linear_u8_3ch4<true>(source, step, g) : linear_u8_3ch4<false>(source, step, g);
            if (left >= 4) {
                u8_store12(to, bytes);
            } else {
                alignas(16) unsigned char part[16];
                _mm_store_si128(reinterpret_cast<__m128i*>(part), bytes);
                memcpy(to, part, static_cast<size_t>(left) * 3);
            }
        }
    }
}

QMV_BUILD_END

#endif  // QMV_WARP_KERNELS_LINEAR_U8_PIXELS_H
