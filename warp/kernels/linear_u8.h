// The u8 1ch and 3ch linear members, which turn every 8-bit and 24-bit page
// by an angle that is not a right angle, in vector code of one build.
//
//   linear_u8_rows   the member body: rows, spans, and the path per span
//
// Two paths give the same bytes, those of linear_cells and linear_u8 in
// linear.h: the row windows of linear_u8_windows.h (SSSE3 builds and up,
// images up to 32768 pixels a side with rows of at least one window, spans
// whose every position lies in [0, last - 2^-14] on both axes, as
// window_span_inside tells), and the pixel-by-pixel fetches of
// linear_u8_pixels.h for everything else.
//
// Reads: only bytes of the source rows the cells name, never a byte past a
// row. Writes: exactly the bytes of the spans' pixels.
#ifndef QMV_WARP_KERNELS_LINEAR_U8_H
#define QMV_WARP_KERNELS_LINEAR_U8_H

#include <emmintrin.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include "warp/contract.h"
#include "warp/kernels/linear_u8_pixels.h"
#include "warp/kernels/linear_u8_windows.h"
#include "warp/row_walk.h"

QMV_BUILD_BEGIN

#if defined(__SSSE3__)
// One span on the row-window path, from its first plain position p: the
// whole groups there, the pixels after them by the pixel path from where
// the walk stands (the scaled position times 2^-14 is the plain one).
template <int32_t kPixelBytes>
inline void linear_u8_window_span(const unsigned char* source, ptrdiff_t step, unsigned char* to, __m128d p,
                                  int64_t count, const WindowPlan& plan, __m128d along, const LinearU8Limits& lanes) {
    constexpr int64_t kGroup = WindowSpan<kPixelBytes>::kGroup;
    const int64_t rest = count % kGroup;
    WindowSpan<kPixelBytes> span = {_mm_mul_pd(p, _mm_set1_pd(kWindowScale)), to, count / kGroup, rest >= 2};
    window_groups(source, step, span, plan);
    if (rest > 0) {
        const __m128d at = _mm_mul_pd(span.q, _mm_set1_pd(1.0 / kWindowScale));
        linear_u8_pixel_row<kPixelBytes>(source, step, span.to, at, along, rest, lanes);
    }
}
#endif

// Rows and spans as walk_spans takes them.
template <int32_t L>
void linear_u8_rows(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst, int32_t yLast,
                    const WarpRowSpan* spans, const AffineCoeffs* inverse, SourceLimits limits) {
    static_assert(L == layout_1ch || L == layout_3ch, "u8 1ch and 3ch only");
    constexpr int32_t kPixelBytes = L == layout_1ch ? 1 : 3;
    if (static_cast<int64_t>(yLast) - yFirst < 0) return;
    const unsigned char* const source = static_cast<const unsigned char*>(src);
    const ptrdiff_t step = srcStep;
    unsigned char* row = static_cast<unsigned char*>(dst);
    const LinearU8Limits lanes = {_mm_setr_pd(limits.xMax, limits.yMax),
                                  _mm_setr_epi32(limits.xMax, limits.yMax, limits.xMax, limits.yMax),
                                  _mm_setr_epi32(limits.xMax - 2, INT32_MAX, limits.xMax - 2, INT32_MAX)};
    const AffineCoeffs m = *inverse;
    const __m128d along = _mm_setr_pd(m.c0, m.c3);
#if defined(__SSSE3__)
    const WindowPlan plan = window_plan<kPixelBytes>(limits, m.c0, m.c3);
    const bool windows = window_image_fits(limits) && plan.window_end >= 0;
#endif
    RowBases base(m, yFirst);
    const int64_t rows = static_cast<int64_t>(yLast) - yFirst + 1;
    for (int64_t i = 0; i < rows; ++i) {
        const WarpRowSpan span = spans[i];
        if (span.last >= span.first) {
            const SpanStart start = span_start<false>(m, base, span.first, 0.0);
            const __m128d p = _mm_setr_pd(start.x, start.y);
            unsigned char* const to = row + static_cast<ptrdiff_t>(span.first) * kPixelBytes;
            const int64_t count = static_cast<int64_t>(span.last) - span.first + 1;
            bool done = false;
#if defined(__SSSE3__)
            if (windows && window_span_inside(start, count, plan)) {
                linear_u8_window_span<kPixelBytes>(source, step, to, p, count, plan, along, lanes);
                done = true;
            }
#endif
            if (!done) linear_u8_pixel_row<kPixelBytes>(source, step, to, p, along, count, lanes);
        }
        base.next();
        row += dstStep;
    }
}

QMV_BUILD_END

#endif  // QMV_WARP_KERNELS_LINEAR_U8_H
