// The nearest row kernels of one build for u8, f32 and u16 (f64 has kernels
// of its own, in f64_kernels.h): one template, the family's RowKernel.
//
//   WholePixels, move_pixel          how a pixel that is written whole moves
//   copy_nearest_pixel               one pixel from its cell
//   cells_fit_offsets, cell_offsets, move_pixel_by_offset
//                                    cells as byte offsets into the source
//   copy_pair_by_offsets             two rows in step by byte offsets
//   warp_row_nearest_rows<TypeGroup, L>
//                                    the body of every member
//
// A position s takes the cell trunc(s + 0.5): the 0.5 is added once at the
// start of each span and carried along by the per-pixel additions, so
// halves go up and positions between -1.5 and -0.5 also give 0. Samples are
// moved as bytes, so f32 NaN payloads, infinities and negative zeros arrive
// unchanged. The limits are not read: the caller keeps every cell inside
// the source (the engines check their spans for it, see
// rows_keep_nearest_cells_inside).
//
// Rows are walked two at a time (walk_row_pairs), so that neither row's
// chain of additions waits on the other; the AVX build holds both rows'
// positions in one vector. Interleaved layouts whose pixels are written
// whole (1ch, 3ch, 4ch) turn the two cells of a step into byte offsets
// ix*pixel + iy*srcStep with one multiply-add of 16-bit pairs. That needs
// every cell and the row step below 2^15, true of any page under 32768
// pixels and bytes a row: the step is checked once per call, the cells of
// each row from its ends (positions are monotone along a row, see
// warp/row_walk.h). Rows beyond that take their cells one pixel at a time,
// as do the other layouts. A 3-sample pixel moves as one wider word where
// the span goes on (WholePixels). Every kNearestFetchEvery steps the
// source of a pixel kNearestLead pixels further on is asked into the
// cache: a row crosses the source's rows, and each line it reaches first
// would otherwise cost a whole memory latency.
#ifndef QMV_WARP_KERNELS_NEAREST_H
#define QMV_WARP_KERNELS_NEAREST_H

#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#if defined(__AVX__)
#include <immintrin.h>
#endif

#include "warp/build.h"
#include "warp/contract.h"
#include "warp/convert.h"
#include "warp/kernels/row_kernel.h"
#include "warp/nearest_cells.h"
#include "warp/pixel_access.h"
#include "warp/row_walk.h"

QMV_BUILD_BEGIN

// Steps of two rows between fetches ahead.
constexpr int32_t kNearestFetchEvery = 8;
// Cells and row steps the 16-bit products take: biased positions below
// this give cells up to 32766, and steps up to 32767 bytes keep
// ix*pixel + iy*step inside int32.
constexpr double kNearestOffsetPositions = 32767.0;
constexpr int32_t kNearestOffsetStep = 32767;
// How far ahead along its row a pixel's source is fetched, in pixels: more
// pixels than the loop does in one memory latency.
constexpr double kNearestLead = 128.0;

// The interleaved layouts whose pixels are written whole, and how such a
// pixel moves: as one block, or, for the 3-sample pixels (3, 6 or 12
// bytes), as one word of the next power of two, read so that it ends with
// the pixel (its first bytes from pixel ix - 1 of the same row) and written
// from the pixel's first byte on (its last bytes reach into pixel x + 1).
template <class T, int32_t L>
struct WholePixels {
    static constexpr bool kWhole = !Layout<L>::kPlanar && Layout<L>::kChannels == Layout<L>::kSamplesPerPixel;
    static constexpr int32_t kBytes = Layout<L>::kChannels * static_cast<int32_t>(sizeof(T));
    static constexpr int32_t kWord = wide_pixel_word(kBytes);
    static constexpr int32_t kLead = kWord - kBytes;  // bytes read before the pixel
};

// Moves the pixel at `from` to `to`: with kSpill, by its word (the cell
// must not be column 0 and pixel x + 1 must follow), else byte for byte.
template <class T, int32_t L, bool kSpill>
inline void move_pixel(unsigned char* to, const unsigned char* from) {
    using W = WholePixels<T, L>;
    if constexpr (!kSpill || W::kLead == 0) {
        memcpy(to, from, W::kBytes);
    } else if constexpr (W::kWord == 4) {
        uint32_t word;
        memcpy(&word, from - W::kLead, 4);
        word >>= 8 * W::kLead;  // little endian: the pixel's bytes come first
        memcpy(to, &word, 4);
    } else if constexpr (W::kWord == 8) {
        const __m128i word = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from - W::kLead));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_srli_epi64(word, 8 * W::kLead));
    } else {
        static_assert(W::kWord == 16 && W::kLead == 4, "a 12-byte pixel");
        const __m128i word = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from - W::kLead));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_srli_si128(word, 4));
    }
}

// Copies the pixel of cell (ix, iy) to pixel x; `more` when the span goes
// on after x.
template <class T, int32_t L>
inline void copy_nearest_pixel(const SourcePixels<T, L>& source, DestinationRow<T, L>& out, ptrdiff_t x,
                               int32_t ix, int32_t iy, bool more) {
    using Lay = Layout<L>;
    if constexpr (WholePixels<T, L>::kWhole) {
        if (more && ix > 0) {
            move_pixel<T, L, true>(out.at(0, x), source.at(0, ix, iy));
        } else {
            move_pixel<T, L, false>(out.at(0, x), source.at(0, ix, iy));
        }
    } else {
        for (int32_t c = 0; c < Lay::kChannels; ++c) memcpy(out.at(c, x), source.at(c, ix, iy), sizeof(T));
    }
}

// Whether every cell of what is left of `span` lies below
// kNearestOffsetPositions on both axes: its positions lie between those of
// its ends, and the last is within walked_position_bounds.
template <class Row>
inline bool cells_fit_offsets(const SpanInFlight<Row>& span, const AffineCoeffs& m) {
    if (span.left == 0) return true;
    const double sx = _mm_cvtsd_f64(span.at);
    const double sy = _mm_cvtsd_f64(_mm_unpackhi_pd(span.at, span.at));
    const WalkBounds ex = walked_position_bounds(sx, m.c0, span.left - 1);
    const WalkBounds ey = walked_position_bounds(sy, m.c3, span.left - 1);
    return sx < kNearestOffsetPositions && ex.high < kNearestOffsetPositions && sy < kNearestOffsetPositions &&
           ey.high < kNearestOffsetPositions;
}

// The byte offsets ix*pixel + iy*step of two cells given as (ixa, iya,
// ixb, iyb); `weights` holds (pixel, step) as 16-bit pairs.
struct CellOffsets {
    int32_t a, b;
};
inline CellOffsets cell_offsets(__m128i cells, __m128i weights) {
    const __m128i offsets = _mm_madd_epi16(_mm_packs_epi32(cells, cells), weights);
#if defined(__x86_64__)
    const int64_t both = _mm_cvtsi128_si64(offsets);
    return {static_cast<int32_t>(both), static_cast<int32_t>(both >> 32)};
#else
    return {_mm_cvtsi128_si32(offsets), _mm_cvtsi128_si32(_mm_srli_epi64(offsets, 32))};
#endif
}

// Copies one pixel from `offset` bytes into the source; the span goes on
// after it. With a positive row step every byte before a cell other than
// (0, 0) belongs to the image, so the word may start there.
template <class T, int32_t L>
inline void move_pixel_by_offset(unsigned char* to, const unsigned char* source, int32_t offset) {
    if (WholePixels<T, L>::kLead == 0 || offset > 0) {
        move_pixel<T, L, true>(to, source + offset);
    } else {
        move_pixel<T, L, false>(to, source + offset);
    }
}

// The pixels of a and b in step, all but the shorter span's last one, by
// byte offsets; each fetch ahead asks for the source `lead` bytes past the
// current pixel's (in unsigned arithmetic, and a fetch never faults).
template <class T, int32_t L, class Row>
inline void copy_pair_by_offsets(const unsigned char* source, SpanInFlight<Row>& a, SpanInFlight<Row>& b,
                                 __m128d step, __m128i weights, ptrdiff_t lead) {
    constexpr int32_t kBytes = WholePixels<T, L>::kBytes;
    const int64_t n = (a.left < b.left ? a.left : b.left) - 1;
    unsigned char* to_a = a.row.at(0, a.x);
    unsigned char* to_b = b.row.at(0, b.x);
#if defined(__AVX__)
    // Both rows' positions in one vector: one addition moves both.
    const __m256d step2 = _mm256_insertf128_pd(_mm256_castpd128_pd256(step), step, 1);
    __m256d at = _mm256_insertf128_pd(_mm256_castpd128_pd256(a.at), b.at, 1);
    const auto next_cells = [&]() {
        const __m128i cells = _mm256_cvttpd_epi32(at);
        at = _mm256_add_pd(at, step2);
        return cells;
    };
#else
    __m128d at_a = a.at;
    __m128d at_b = b.at;
    const auto next_cells = [&]() {
        const __m128i cells = _mm_unpacklo_epi64(_mm_cvttpd_epi32(at_a), _mm_cvttpd_epi32(at_b));
        at_a = _mm_add_pd(at_a, step);
        at_b = _mm_add_pd(at_b, step);
        return cells;
    };
#endif
    const auto copy_one = [&](int64_t k) {
        const CellOffsets offsets = cell_offsets(next_cells(), weights);
        move_pixel_by_offset<T, L>(to_a + k * kBytes, source, offsets.a);
        move_pixel_by_offset<T, L>(to_b + k * kBytes, source, offsets.b);
        return offsets;
    };
    int64_t k = 0;
    for (; k + kNearestFetchEvery <= n; k += kNearestFetchEvery) {
        const CellOffsets first = copy_one(k);
        const uintptr_t ahead = reinterpret_cast<uintptr_t>(source) + static_cast<uintptr_t>(lead);
        _mm_prefetch(reinterpret_cast<const char*>(ahead + static_cast<uintptr_t>(first.a)), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(ahead + static_cast<uintptr_t>(first.b)), _MM_HINT_T0);
        for (int32_t j = 1; j < kNearestFetchEvery; ++j) copy_one(k + j);
    }
    for (; k < n; ++k) copy_one(k);
#if defined(__AVX__)
    a.advance(n, _mm256_castpd256_pd128(at));
    b.advance(n, _mm256_extractf128_pd(at, 1));
#else
    a.advance(n, at_a);
    b.advance(n, at_b);
#endif
}

template <int32_t TypeGroup, int32_t L>
inline void warp_row_nearest_rows(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                                  int32_t yLast, const WarpRowSpan* spans, const AffineCoeffs* inverse) {
    using T = typename SampleOf<TypeGroup>::type;
    using Row = DestinationRow<T, L>;
    using W = WholePixels<T, L>;
    // Before the plane arrays are read: no rows touch no memory at all.
    if (static_cast<int64_t>(yLast) - yFirst < 0) return;
    const SourcePixels<T, L> source(src, srcStep);
    const AffineCoeffs m = *inverse;
    const auto pixel = [&source](Row& out, ptrdiff_t x, __m128d at, bool more) {
        const NearestCells cells = nearest_cells(at);
        copy_nearest_pixel(source, out, x, cells.ix, cells.iy, more);
    };
    // Words that start before the pixel need a positive step (see
    // move_pixel_by_offset).
    const bool by_offsets = W::kWhole && srcStep <= kNearestOffsetStep &&
                            (W::kLead == 0 ? srcStep >= -kNearestOffsetStep : srcStep > 0);
    const int16_t step16 = static_cast<int16_t>(by_offsets ? srcStep : 0);
    const __m128i weights = _mm_set_epi16(step16, W::kBytes, step16, W::kBytes, step16, W::kBytes, step16, W::kBytes);
    // About kNearestLead pixels along the row, in bytes.
    const ptrdiff_t lead = static_cast<ptrdiff_t>(static_cast<int64_t>(trunc_to_int32(kNearestLead * m.c0)) * W::kBytes +
                                                  static_cast<int64_t>(trunc_to_int32(kNearestLead * m.c3)) * step16);
    Row row(dst);
    walk_row_pairs<true>(row, dstStep, yFirst, yLast, spans, inverse, kNearestBias,
                         [&](SpanInFlight<Row>& a, SpanInFlight<Row>& b, __m128d step) {
        if (a.left > 1 && b.left > 1) {
            if (by_offsets && cells_fit_offsets(a, m) && cells_fit_offsets(b, m)) {
                copy_pair_by_offsets<T, L>(source.plane[0], a, b, step, weights, lead);
            } else {
                // In step while both rows have a pixel after the current one.
                const int64_t n = (a.left < b.left ? a.left : b.left) - 1;
                __m128d at_a = a.at;
                __m128d at_b = b.at;
                for (int64_t k = 0; k < n; ++k) {
                    pixel(a.row, a.x + static_cast<ptrdiff_t>(k), at_a, true);
                    pixel(b.row, b.x + static_cast<ptrdiff_t>(k), at_b, true);
                    at_a = _mm_add_pd(at_a, step);
                    at_b = _mm_add_pd(at_b, step);
                }
                a.advance(n, at_a);
                b.advance(n, at_b);
            }
        }
        walk_rest(a, step, pixel);
        walk_rest(b, step, pixel);
    });
}

template <int32_t TypeGroup, int32_t L>
struct RowKernel<nearest, TypeGroup, L> {
    static_assert(TypeGroup != type_f64, "f64 takes the kernels of f64_kernels.h");
    static void rows(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst, int32_t yLast,
                     const WarpRowSpan* spans, const AffineCoeffs* inverse, SourceLimits, float*) {
        warp_row_nearest_rows<TypeGroup, L>(src, dst, srcStep, dstStep, yFirst, yLast, spans, inverse);
    }
};

QMV_BUILD_END

#endif  // QMV_WARP_KERNELS_NEAREST_H
