// The cells of the nearest kernels and the walk that finds the rows in
// which a cell leaves the source, for the kernel tests (which hand the
// kernels only rows they accept) and the tests of the engines' own check.
//
//   cell_trunc, cell_round  a position's cell, as the processor converts it
//   empty_rows_leaving      the walk over every position of every row
#ifndef QMV_TESTS_WARP_NEAREST_CELLS_H
#define QMV_TESTS_WARP_NEAREST_CELLS_H

#include <emmintrin.h>
#include <stdint.h>

#include "warp/contract.h"

namespace qmv::testing {

// The cell rules, as the processor's conversions give them (out of range
// and NaN: INT32_MIN).
inline int32_t cell_trunc(double v) { return _mm_cvttsd_si32(_mm_set_sd(v)); }
inline int32_t cell_round(double v) { return _mm_cvtsd_si32(_mm_set_sd(v)); }

// Empties the rows spans[0 .. yLast - yFirst] in which a cell leaves the
// source. The row base gains (c1, c4) per row, the span start is
// first*c0 + base, then + 0.5 when `biased`, then (c0, c3) per pixel; the
// cell of each position is cell(s).
template <class Cell>
void empty_rows_leaving(WarpRowSpan* spans, int32_t yFirst, int32_t yLast, const AffineCoeffs& m,
                        SourceLimits limits, bool biased, Cell cell) {
    double base_x = static_cast<double>(yFirst) * m.c1 + m.c2;
    double base_y = static_cast<double>(yFirst) * m.c4 + m.c5;
    for (int64_t i = 0; i <= static_cast<int64_t>(yLast) - yFirst; ++i) {
        const WarpRowSpan span = spans[i];
        if (span.last >= span.first) {
            double sx = static_cast<double>(span.first) * m.c0 + base_x;
            double sy = static_cast<double>(span.first) * m.c3 + base_y;
            if (biased) {
                sx = sx + 0.5;
                sy = sy + 0.5;
            }
            for (int64_t x = span.first; x <= span.last; ++x) {
                const int32_t ix = cell(sx), iy = cell(sy);
                if (ix < 0 || ix > limits.xMax || iy < 0 || iy > limits.yMax) spans[i] = WarpRowSpan{1, 0};
                sx += m.c0;
                sy += m.c3;
            }
        }
        base_x += m.c1;
        base_y += m.c4;
    }
}

}  // namespace qmv::testing

#endif  // QMV_TESTS_WARP_NEAREST_CELLS_H
