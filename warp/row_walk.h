// The row walk of the warp row kernels: rows yFirst..yLast, each span from
// first to last, the inverse map evaluated by additions only.
//
// The row base starts at (yFirst*c1 + c2, yFirst*c4 + c5) and gains
// (c1, c4) after every row, empty rows included; the position of pixel
// `first` is (first*c0 + base.x, first*c3 + base.y), then it gains (c0, c3)
// per pixel. Each product and sum is its own double operation in exactly
// this order: the positions, and so the results, depend on it.
//
// The engines keep the positions inside the source rectangle up to
// rounding, but a map that shrinks a region far below one pixel magnifies
// the scan's column tolerance: positions can then lie whole pixels outside
// (tests/warp/engine has such a map). Every kernel keeps its reads inside
// the image for any position, as the linear kernels do.
#ifndef QMV_WARP_ROW_WALK_H
#define QMV_WARP_ROW_WALK_H

#include <stddef.h>
#include <stdint.h>

#include "warp/build.h"
#include "warp/contract.h"

QMV_BUILD_BEGIN

// Calls pixel(row, x, sx, sy) for every pixel of every span. `start_bias`
// is added once to the start of each span, after the base (nearest kernels
// add 0.5 there); with kBiased false nothing is added.
template <bool kBiased, class Row, class PixelFn>
inline void walk_spans(Row& row, int32_t dstStep, int32_t yFirst, int32_t yLast, const WarpRowSpan* spans,
                       const AffineCoeffs* inverse, double start_bias, PixelFn&& pixel) {
    if (static_cast<int64_t>(yLast) - yFirst < 0) return;
    const AffineCoeffs m = *inverse;
    double base_x = static_cast<double>(yFirst) * m.c1 + m.c2;
    double base_y = static_cast<double>(yFirst) * m.c4 + m.c5;
    const int64_t rows = static_cast<int64_t>(yLast) - yFirst + 1;
    for (int64_t i = 0; i < rows; ++i) {
        const WarpRowSpan span = spans[i];
        if (span.last >= span.first) {
            double sx = static_cast<double>(span.first) * m.c0 + base_x;
            double sy = static_cast<double>(span.first) * m.c3 + base_y;
            if constexpr (kBiased) {
                sx = sx + start_bias;
                sy = sy + start_bias;
            }
            for (int64_t x = span.first; x <= span.last; ++x) {
                pixel(row, static_cast<ptrdiff_t>(x), sx, sy);
                sx += m.c0;
                sy += m.c3;
            }
        }
        base_x += m.c1;
        base_y += m.c4;
        row.next_row(dstStep);
    }
}

// The same walk, handing the positions over in runs of up to kRun pixels of
// one span: run(row, x, count, sx, sy) with the positions of pixels
// x .. x + count - 1 in sx[0..count-1], sy[0..count-1]. The positions are
// the very values walk_spans produces (the same additions in the same
// order); a kernel can then work on a whole run at a time.
template <bool kBiased, int32_t kRun, class Row, class RunFn>
inline void walk_span_runs(Row& row, int32_t dstStep, int32_t yFirst, int32_t yLast, const WarpRowSpan* spans,
                           const AffineCoeffs* inverse, double start_bias, RunFn&& run) {
    if (static_cast<int64_t>(yLast) - yFirst < 0) return;
    const AffineCoeffs m = *inverse;
    double base_x = static_cast<double>(yFirst) * m.c1 + m.c2;
    double base_y = static_cast<double>(yFirst) * m.c4 + m.c5;
    const int64_t rows = static_cast<int64_t>(yLast) - yFirst + 1;
    alignas(32) double sx_run[kRun];
    alignas(32) double sy_run[kRun];
    for (int64_t i = 0; i < rows; ++i) {
        const WarpRowSpan span = spans[i];
        if (span.last >= span.first) {
            double sx = static_cast<double>(span.first) * m.c0 + base_x;
            double sy = static_cast<double>(span.first) * m.c3 + base_y;
            if constexpr (kBiased) {
                sx = sx + start_bias;
                sy = sy + start_bias;
            }
            for (int64_t x = span.first; x <= span.last; x += kRun) {
                const int64_t left = static_cast<int64_t>(span.last) - x + 1;
                const int32_t count = left < kRun ? static_cast<int32_t>(left) : kRun;
                for (int32_t k = 0; k < count; ++k) {
                    sx_run[k] = sx;
                    sy_run[k] = sy;
                    sx += m.c0;
                    sy += m.c3;
                }
                run(row, static_cast<ptrdiff_t>(x), count, sx_run, sy_run);
            }
        }
        base_x += m.c1;
        base_y += m.c4;
        row.next_row(dstStep);
    }
}

QMV_BUILD_END

#endif  // QMV_WARP_ROW_WALK_H
