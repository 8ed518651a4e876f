// The u8 1ch and 3ch linear members' row-window path, in the SSSE3, SSE4.1
// and AVX builds: the cells and weights of a group of pixels from positions
// walked in units of 2^-14 pixel, and the group's samples picked with
// pshufb out of one 16-byte window of each source row it reads.
//
//   WindowPlan            the image's limits and the map's step in the forms
//                         the groups use
//   window_span_inside    whether all of a span's positions lie inside
//   window_walk           the walk over one group, rounded
//   window_plan_group     a group's cells, weights, windows and fetch kind
//   window_lanes4         four results from two or three row windows
//   window_run_group      a group's pixels from its plan
//   window_groups         every whole group of a span
//
// Scaled walk. A span's first position is multiplied by 2^14 and walked
// with the step times 2^14. Scaling by a power of two is exact, and an
// addition rounds scaled operands as it rounds the plain ones as long as
// nothing nears the overflow (sums too small to be normal are exact either
// way), so every scaled position is the walk's position times 2^14, to the
// bit; and the plain position is the scaled one times 2^-14 again.
//
// Cells and weights. The path takes only spans whose positions all lie in
// [0, last - 2^-14] on both axes, last the last column or row (known from a
// span's two ends: the walk is monotone). For such a position q = 16384 s,
// r = rint(q) (cvtpd2dq, ties to even) is 16384 ix + rint(16384 (s - ix))
// with ix = trunc(s): 16384 ix is even, so the sum rounds as its fraction
// part does. The cell is r >> 14 and the weight r & 0x3fff, except that a
// weight the scalar rule rounds up to 16384 shows up here as the next cell
// with weight 0. Both give the same sums in both passes, p(ix) * 0 +
// p(ix + 1) * 16384 against p(ix + 1) * 16384 + p(ix + 2) * 0, so the bytes
// are the same; and no cell reaches the last column or row, so the edge
// rule and the far-position clamps change nothing.
//
// Row windows. A group (1ch: 8 pixels, 3ch: 4) loads 16 bytes of the rows
// top and top + 1, and of top + 2 when its cells lie in two rows, from one
// start, both taken from the group's lowest position (its first, or its
// last by an estimate), and each pixel picks its samples out of them:
// pshufb by its column offset, then a select by its row offset. The start
// and top only have to be close: the plan checks that every cell lies
// inside the windows (column offsets 0 to 14, 3ch bytes 0 to 10, row
// offsets 0 or 1), and the group fetches pixel by pixel (linear_u8_pixels.h)
// when one does not, as for steep or shrinking maps. A window starts earlier
// near the row's end, so that it never reads past the row; a 1ch group
// whose cells lie in the image's last row but one takes the second row
// again as its third. The 3ch lanes hold one channel of four pixels each,
// so that the three channels share their picks and weights.
//
// Order of work. Each group is planned one group ahead of fetching it, so
// that the plan's long chain from the walk to the window addresses overlaps
// the previous group's fetches and arithmetic; the plan also prefetches the
// rows a few rows on, since a span reads many source rows a little at a
// time, more streams than the processor follows by itself.
//
// After the cells everything is exact integer arithmetic, the two pmaddwd
// passes of linear_u8_pixels.h, so the bytes are those of the scalar
// kernel. The SSE4.1 and AVX builds select with blendvps and pblendw and
// form the weight pairs with pmulld; the SSSE3 build does the same with
// logic operations and shifts.
#ifndef QMV_WARP_KERNELS_LINEAR_U8_WINDOWS_H
#define QMV_WARP_KERNELS_LINEAR_U8_WINDOWS_H

#if defined(__SSSE3__)

#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <tmmintrin.h>
#if defined(__SSE4_1__)
#include <smmintrin.h>
#endif

#include "warp/contract.h"
#include "warp/kernels/linear_u8_pixels.h"
#include "warp/row_walk.h"

QMV_BUILD_BEGIN

// One pixel in the units of the scaled walk: the Q14 weight unit.
constexpr double kWindowScale = 16384.0;
// The largest last column or row of an image the path takes: cells pass
// through int16 lanes.
constexpr int32_t kWindowMaxLast = 32767;
// Bytes of one row window.
constexpr int32_t kWindowBytes = 16;
// How many source rows below a group's windows its plan prefetches.
constexpr ptrdiff_t kWindowPrefetchRows = 4;

// Everything a group needs that stays the same for a whole call.
struct WindowPlan {
    __m128d step;       // the map's (c0, c3) times 2^14
    double c0, c3;      // the map's step
    double x_inside;    // xMax - 2^-14: the largest position the path takes
    double y_inside;    // yMax - 2^-14
    __m128d lowest;     // from a group's first scaled position to its lowest: 0, or the group's walk
    __m128i one_row;    // the largest column (3ch: byte) offset, and row offset 0
    __m128i two_rows;   // the same with row offset 1
    __m128i round;      // 2^19 in every int32 lane: the second pass's rounding
    __m128i pair_step;  // 65535 in every int32 lane: (16384 - w) | w << 16 is 16384 + 65535 w
    __m128i wide_cell;  // (xMax - 2, INT32_MAX) twice: 3ch cells with 8 bytes in their row
    int32_t y_max;
    int32_t window_end;  // the last byte a window can start at in a row; < 0: rows are too short
};

// Whether the images the kernel is called for can take this path at all.
inline bool window_image_fits(SourceLimits limits) {
    return limits.xMax >= 1 && limits.yMax >= 1 && limits.xMax <= kWindowMaxLast && limits.yMax <= kWindowMaxLast;
}

template <int32_t kPixelBytes>
inline WindowPlan window_plan(SourceLimits limits, double c0, double c3) {
    constexpr double kLastOfGroup = kPixelBytes == 1 ? 7.0 : 3.0;
    const __m128d step = _mm_mul_pd(_mm_setr_pd(c0, c3), _mm_set1_pd(kWindowScale));
    const __m128d walked = _mm_mul_pd(step, _mm_set1_pd(kLastOfGroup));
    const uint32_t column_room = kPixelBytes == 1 ? 14 : 10;
    return {step,
            c0,
            c3,
            limits.xMax - 1.0 / kWindowScale,
            limits.yMax - 1.0 / kWindowScale,
            _mm_min_pd(walked, _mm_setzero_pd()),
            _mm_set1_epi32(static_cast<int32_t>(column_room)),
            _mm_set1_epi32(static_cast<int32_t>(1u << 16 | column_room)),
            _mm_set1_epi32(0x80000),
            _mm_set1_epi32(65535),
            _mm_setr_epi32(limits.xMax - 2, INT32_MAX, limits.xMax - 2, INT32_MAX),
            limits.yMax,
            (limits.xMax + 1) * kPixelBytes - kWindowBytes};
}

// Whether every position of a span of `count` pixels from `start` lies in
// [0, last - 2^-14] on both axes: the walk is monotone, so its first
// position and the bounds of its last one decide. False for a NaN or an
// infinity.
inline bool window_span_inside(SpanStart start, int64_t count, const WindowPlan& plan) {
    const WalkBounds x = walked_position_bounds(start.x, plan.c0, count - 1);
    const WalkBounds y = walked_position_bounds(start.y, plan.c3, count - 1);
    return start.x >= 0.0 && x.low >= 0.0 && start.x <= plan.x_inside && x.high <= plan.x_inside &&
           start.y >= 0.0 && y.low >= 0.0 && start.y <= plan.y_inside && y.high <= plan.y_inside;
}

// The 32-bit lanes of b where mask has them set (0xffffffff), else of a.
inline __m128i window_select(__m128i a, __m128i b, __m128i mask) {
#if defined(__SSE4_1__)
    return _mm_castps_si128(_mm_blendv_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _mm_castsi128_ps(mask)));
#else
    return _mm_xor_si128(a, _mm_and_si128(_mm_xor_si128(a, b), mask));
#endif
}

// (top >> 8, bottom >> 8) as the 16-bit halves of each int32 lane; both are
// first-pass sums below 2^22.
inline __m128i window_row_pairs(__m128i top, __m128i bottom) {
#if defined(__SSE4_1__)
    return _mm_blend_epi16(_mm_srli_epi32(top, 8), _mm_slli_epi32(bottom, 8), 0xaa);
#else
    return _mm_or_si128(_mm_srli_epi32(top, 8), _mm_and_si128(_mm_slli_epi32(bottom, 8), _mm_set1_epi32(-65536)));
#endif
}

// The weight pairs ((16384 - w) low, w high) of four weights.
inline __m128i window_pairs(__m128i w, __m128i pair_step) {
#if defined(__SSE4_1__)
    return _mm_add_epi32(_mm_mullo_epi32(w, pair_step), _mm_set1_epi32(16384));
#else
    static_cast<void>(pair_step);
    return _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(16384), w), _mm_slli_epi32(w, 16));
#endif
}

// The cells of four scaled positions, as (ix, iy) pairs of pixels 0 and 1
// (c01) and 2 and 3 (c23), and their x and y weight pairs in pixel order.
struct WindowCells {
    __m128i c01, c23, wx, wy;
};

// From the rounded scaled positions r01, r23 ((x, y) int32 pairs of pixels
// 0 and 1, 2 and 3).
inline WindowCells window_cells4(__m128i r01, __m128i r23, __m128i pair_step) {
    const __m128i fraction = _mm_set1_epi32(0x3fff);
    const __m128 w01 = _mm_castsi128_ps(_mm_and_si128(r01, fraction));
    const __m128 w23 = _mm_castsi128_ps(_mm_and_si128(r23, fraction));
    return {_mm_srli_epi32(r01, 14), _mm_srli_epi32(r23, 14),
            window_pairs(_mm_castps_si128(_mm_shuffle_ps(w01, w23, _MM_SHUFFLE(2, 0, 2, 0))), pair_step),
            window_pairs(_mm_castps_si128(_mm_shuffle_ps(w01, w23, _MM_SHUFFLE(3, 1, 3, 1))), pair_step)};
}

// Four results (int32 lanes) from the windows of rows top, top + 1 and
// top + 2: pick holds the window offsets of each lane's two samples, each
// followed by a byte with its top bit set (pshufb then zero-extends them to
// 16 bits), below is 0xff in all four bytes of a lane whose cell lies one
// row down; wx and wy are the lanes' weight pairs.
inline __m128i window_lanes4(__m128i w0, __m128i w1, __m128i w2, __m128i pick, __m128i below, __m128i wx,
                             __m128i wy, __m128i round) {
    const __m128i a = _mm_shuffle_epi8(w0, pick), b = _mm_shuffle_epi8(w1, pick), c = _mm_shuffle_epi8(w2, pick);
    const __m128i upper = window_select(a, b, below), lower = window_select(b, c, below);
    const __m128i rows = window_row_pairs(_mm_madd_epi16(upper, wx), _mm_madd_epi16(lower, wx));
    return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(rows, wy), round), 20);
}

// The same when every lane's cell lies in the top row.
inline __m128i window_lanes4(__m128i w0, __m128i w1, __m128i pick, __m128i wx, __m128i wy, __m128i round) {
    const __m128i upper = _mm_shuffle_epi8(w0, pick), lower = _mm_shuffle_epi8(w1, pick);
    const __m128i rows = window_row_pairs(_mm_madd_epi16(upper, wx), _mm_madd_epi16(lower, wx));
    return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(rows, wy), round), 20);
}

inline bool window_all_zero(__m128i v) {
#if defined(__SSE4_1__)
    return _mm_testz_si128(v, v) != 0;
#else
    return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xffff;
#endif
}

// Whether every (column, row) offset pair of v (and u) is at most room's;
// a negative offset is a large unsigned one.
inline bool window_offsets_fit(__m128i v, __m128i room) { return window_all_zero(_mm_subs_epu16(v, room)); }
inline bool window_offsets_fit(__m128i v, __m128i u, __m128i room) {
    return window_all_zero(_mm_or_si128(_mm_subs_epu16(v, room), _mm_subs_epu16(u, room)));
}

// From v, the (column offset, row offset) int16 pairs of four pixels: the
// pick base, each lane's column offset in the low byte of both its 16-bit
// halves and zero bytes between (window_plus then adds the samples'
// places); and the row selects, each lane's row offset negated (0 or 0xff)
// in all four of its bytes.
inline __m128i window_pick_base(__m128i v) {
    constexpr char z = -1;
    return _mm_shuffle_epi8(v, _mm_setr_epi8(0, z, 0, z, 4, z, 4, z, 8, z, 8, z, 12, z, 12, z));
}
inline __m128i window_below(__m128i v) {
    const __m128i negated = _mm_sub_epi16(_mm_setzero_si128(), v);
    return _mm_shuffle_epi8(negated, _mm_setr_epi8(2, 2, 2, 2, 6, 6, 6, 6, 10, 10, 10, 10, 14, 14, 14, 14));
}
// What a pick base gains for the sample `first` bytes into a pixel and the
// same sample of the next column, `apart` bytes on; 0x80 keeps the zeros.
inline __m128i window_plus(int first, int apart) {
    const char a = static_cast<char>(first), b = static_cast<char>(first + apart), z = -128;
    return _mm_setr_epi8(a, z, b, z, a, z, b, z, a, z, b, z, a, z, b, z);
}

// How a planned group fetches its samples.
enum class WindowFetch : int32_t { one_row, two_rows, pixels };

// A group's plan: where its windows start, how it fetches, and per four
// pixels the pick base and row selects (or, when it fetches pixel by pixel,
// the cells: c01 in pick, c23 in below) and the weight pairs.
template <int32_t kPixelBytes>
struct WindowGroup {
    static constexpr int kQuads = kPixelBytes == 1 ? 2 : 1;
    __m128i pick[kQuads], below[kQuads], wx[kQuads], wy[kQuads];
    const unsigned char* row;
    ptrdiff_t third;  // 1ch: from the first window to the third
    WindowFetch fetch;
};

// A group's positions after the walk: rint of each scaled position as
// (x, y) int32 pairs, two pixels per register in pixel order, and trunc of
// its lowest position (its first, or by an estimate its last) in pixels.
template <int32_t kPixelBytes>
struct WindowRounded {
    __m128i r[kPixelBytes == 1 ? 4 : 2];
    int32_t column, row;
};

// The walk over one group from scaled position q (q moves on past it).
template <int32_t kPixelBytes>
__attribute__((always_inline)) inline WindowRounded<kPixelBytes> window_walk(__m128d& q, const WindowPlan& plan) {
    const __m128d d = plan.step;
    WindowRounded<kPixelBytes> w;
    const __m128d lowest = _mm_add_pd(q, plan.lowest);
    const __m128i t = _mm_srai_epi32(_mm_cvttpd_epi32(lowest), 14);
    w.column = _mm_cvtsi128_si32(t);
    w.row = _mm_cvtsi128_si32(_mm_shuffle_epi32(t, 1));
    for (int k = 0; k < (kPixelBytes == 1 ? 4 : 2); ++k) {
        const __m128d first = q, second = _mm_add_pd(first, d);
        q = _mm_add_pd(second, d);
        w.r[k] = _mm_unpacklo_epi64(_mm_cvtpd_epi32(first), _mm_cvtpd_epi32(second));
    }
    return w;
}

// The plan of one group from its rounded positions: the cells and
// weights, and where the windows start: a column before the group's lowest
// cell (1ch) or at it (3ch), earlier near the row's end, on its lowest row.
// The span lies inside the image, so the lowest position is at least 0 up
// to a rounding far below one unit (trunc then gives 0) and its row at most
// yMax - 1: only the start needs limits.
template <int32_t kPixelBytes>
__attribute__((always_inline)) inline void window_plan_group(const unsigned char* src, ptrdiff_t step,
                                                             const WindowRounded<kPixelBytes>& w,
                                                             const WindowPlan& plan, WindowGroup<kPixelBytes>& g) {
    int32_t start = w.column;
    const int32_t top = w.row;
    if constexpr (kPixelBytes == 1) {
        start = start > 0 ? start - 1 : 0;
    } else {
        start *= kPixelBytes;
    }
    start = start < plan.window_end ? start : plan.window_end;
    g.row = src + top * step + start;
    // 3ch groups read the third row only when their cells lie in two rows,
    // and then it exists; 1ch groups always read it.
    if constexpr (kPixelBytes == 1) g.third = top + 2 <= plan.y_max ? 2 * step : step;
    // The rows a group of a span two or three rows further down will read:
    // the walk along a span visits many rows a little at a time, more
    // streams than the processor follows by itself. A prefetch never faults;
    // the address is formed as an integer, since it may lie past the image.
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(g.row) + kWindowPrefetchRows * step),
                 _MM_HINT_T0);
    const __m128i origin =
        _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(top) << 16 | static_cast<uint32_t>(start)));
    if constexpr (kPixelBytes == 1) {
        const WindowCells a = window_cells4(w.r[0], w.r[1], plan.pair_step);
        const WindowCells b = window_cells4(w.r[2], w.r[3], plan.pair_step);
        const __m128i v03 = _mm_sub_epi16(_mm_packs_epi32(a.c01, a.c23), origin);
        const __m128i v47 = _mm_sub_epi16(_mm_packs_epi32(b.c01, b.c23), origin);
        g.wx[0] = a.wx, g.wy[0] = a.wy, g.wx[1] = b.wx, g.wy[1] = b.wy;
        if (window_offsets_fit(v03, v47, plan.two_rows)) {
            g.fetch = WindowFetch::two_rows;
            g.pick[0] = window_pick_base(v03), g.below[0] = window_below(v03);
            g.pick[1] = window_pick_base(v47), g.below[1] = window_below(v47);
        } else {
            g.fetch = WindowFetch::pixels;
            g.pick[0] = a.c01, g.below[0] = a.c23, g.pick[1] = b.c01, g.below[1] = b.c23;
        }
    } else {
        const WindowCells a = window_cells4(w.r[0], w.r[1], plan.pair_step);
        // 3 column - start may wrap in 16 bits; inside the windows it is
        // small and exact.
        const __m128i v =
            _mm_sub_epi16(_mm_mullo_epi16(_mm_packs_epi32(a.c01, a.c23), _mm_set1_epi32(0x00010003)), origin);
        g.wx[0] = a.wx, g.wy[0] = a.wy;
        if (window_offsets_fit(v, plan.one_row)) {
            g.fetch = WindowFetch::one_row;
            g.pick[0] = window_pick_base(v), g.below[0] = _mm_setzero_si128();
        } else if (window_offsets_fit(v, plan.two_rows)) {
            g.fetch = WindowFetch::two_rows;
            g.pick[0] = window_pick_base(v), g.below[0] = window_below(v);
        } else {
            g.fetch = WindowFetch::pixels;
            g.pick[0] = a.c01, g.below[0] = a.c23;
        }
    }
}

// The samples of a group fetched pixel by pixel (linear_u8_pixels.h): four
// pixels from their cells c01, c23 and weight pairs; int32 results (1ch) or
// 12 bytes (3ch).
template <int32_t kPixelBytes>
inline __m128i window_pixels4(const unsigned char* src, ptrdiff_t step, __m128i c01, __m128i c23, __m128i wx,
                              __m128i wy, const WindowPlan& plan) {
    LinearU8Group g;
    _mm_store_si128(reinterpret_cast<__m128i*>(g.cell), c01);
    _mm_store_si128(reinterpret_cast<__m128i*>(g.cell + 4), c23);
    g.pairs01 = _mm_unpacklo_epi32(wx, wy), g.pairs23 = _mm_unpackhi_epi32(wx, wy);
    if constexpr (kPixelBytes == 1) {
        return linear_u8_1ch4(src, step, g);
    } else {
        g.wide = linear_u8_wide(c01, c23, plan.wide_cell);
        return g.wide ? linear_u8_3ch4<true>(src, step, g) : linear_u8_3ch4<false>(src, step, g);
    }
}

// One group's pixels from its plan, as 8 bytes (1ch) or 12 bytes (3ch) in
// the low bytes.
template <int32_t kPixelBytes>
__attribute__((always_inline)) inline __m128i window_run_group(const unsigned char* src, ptrdiff_t step,
                                                               const WindowGroup<kPixelBytes>& g,
                                                               const WindowPlan& plan) {
    const unsigned char* const row = g.row;
    if constexpr (kPixelBytes == 1) {
        __m128i r03, r47;
        if (g.fetch != WindowFetch::pixels) {
            const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
            const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + step));
            const __m128i w2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + g.third));
            const __m128i plus = window_plus(0, 1);
            r03 = window_lanes4(w0, w1, w2, _mm_add_epi8(g.pick[0], plus), g.below[0], g.wx[0], g.wy[0], plan.round);
            r47 = window_lanes4(w0, w1, w2, _mm_add_epi8(g.pick[1], plus), g.below[1], g.wx[1], g.wy[1], plan.round);
        } else {
            r03 = window_pixels4<1>(src, step, g.pick[0], g.below[0], g.wx[0], g.wy[0], plan);
            r47 = window_pixels4<1>(src, step, g.pick[1], g.below[1], g.wx[1], g.wy[1], plan);
        }
        const __m128i r = _mm_packs_epi32(r03, r47);
        return _mm_packus_epi16(r, r);
    } else {
        if (g.fetch == WindowFetch::pixels) {
            return window_pixels4<3>(src, step, g.pick[0], g.below[0], g.wx[0], g.wy[0], plan);
        }
        const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
        const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + step));
        const __m128i r = _mm_add_epi8(g.pick[0], window_plus(0, 3));
        const __m128i gr = _mm_add_epi8(g.pick[0], window_plus(1, 3));
        const __m128i b = _mm_add_epi8(g.pick[0], window_plus(2, 3));
        __m128i red, green, blue;
        if (g.fetch == WindowFetch::one_row) {
            red = window_lanes4(w0, w1, r, g.wx[0], g.wy[0], plan.round);
            green = window_lanes4(w0, w1, gr, g.wx[0], g.wy[0], plan.round);
            blue = window_lanes4(w0, w1, b, g.wx[0], g.wy[0], plan.round);
        } else {
            const __m128i w2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * step));
            red = window_lanes4(w0, w1, w2, r, g.below[0], g.wx[0], g.wy[0], plan.round);
            green = window_lanes4(w0, w1, w2, gr, g.below[0], g.wx[0], g.wy[0], plan.round);
            blue = window_lanes4(w0, w1, w2, b, g.below[0], g.wx[0], g.wy[0], plan.round);
        }
        // r0..r3 g0..g3 b0..b3 into pixel order.
        const __m128i planes = _mm_packus_epi16(_mm_packs_epi32(red, green), _mm_packs_epi32(blue, blue));
        return _mm_shuffle_epi8(planes, _mm_setr_epi8(0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1));
    }
}

// A span's walk on the row-window path: the scaled position of its next
// pixel, where that pixel goes, how many whole groups are left, and whether
// two pixels or more follow them (3ch: every group may then store 16 bytes,
// the next group or the rest writing the last four again).
template <int32_t kPixelBytes>
struct WindowSpan {
    static_assert(kPixelBytes == 1 || kPixelBytes == 3, "u8 1ch and 3ch only");
    static constexpr int64_t kGroup = kPixelBytes == 1 ? 8 : 4;
    __m128d q;
    unsigned char* to;
    int64_t groups;
    bool more;
};

// Every whole group of a span, each planned one group ahead of fetching
// it: the plan's long chain from the walk to the window addresses then
// overlaps the fetches of the group before, and neither waits for the other.
template <int32_t kPixelBytes>
inline void window_groups(const unsigned char* src, ptrdiff_t step, WindowSpan<kPixelBytes>& s,
                          const WindowPlan& plan) {
    if (s.groups <= 0) return;
    __m128d q = s.q;
    unsigned char* to = s.to;
    WindowGroup<kPixelBytes> current;
    window_plan_group<kPixelBytes>(src, step, window_walk<kPixelBytes>(q, plan), plan, current);
    for (int64_t k = s.groups; k > 0; --k) {
        WindowGroup<kPixelBytes> next;
        if (k > 1) window_plan_group<kPixelBytes>(src, step, window_walk<kPixelBytes>(q, plan), plan, next);
        const __m128i bytes = window_run_group<kPixelBytes>(src, step, current, plan);
        if constexpr (kPixelBytes == 1) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to), bytes);
            to += 8;
        } else {
            // With two pixels or more after the group, 16 bytes: the next
            // group or the rest writes the last four again.
            if (k > 1 || s.more) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
            } else {
                // Written out, not through u8_store12: with the call the
                // compiler spills a different register in this loop.
                _mm_storel_epi64(reinterpret_cast<__m128i*>(to), bytes);
                const uint32_t tail = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 8)));
                memcpy(to + 8, &tail, 4);
            }
            to += 12;
        }
        current = next;
    }
    s.q = q, s.to = to, s.groups = 0;
}

QMV_BUILD_END

#endif  // defined(__SSSE3__)

#endif  // QMV_WARP_KERNELS_LINEAR_U8_WINDOWS_H
