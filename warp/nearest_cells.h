// The source cell a nearest kernel copies, shared by the kernels and by the
// engines' check of their spans (rows_keep_nearest_cells_inside), so that
// both take the very same cell from the very same position.
//
//   kNearestBias, nearest_cell   u8, f32 and u16: the walk carries s + 0.5,
//                                and the cell is its truncation
//   NearestCells, nearest_cells  the same for a position held as a vector
//   f64_nearest_index            f64, one rule per variant
//
// The kernels read the cell as it comes, without the limits: the caller
// keeps every cell inside the source, which the engines make sure of.
#ifndef QMV_WARP_NEAREST_CELLS_H
#define QMV_WARP_NEAREST_CELLS_H

#include <emmintrin.h>
#include <stdint.h>

#include "warp/build.h"
#include "warp/convert.h"

QMV_BUILD_BEGIN

// Added once to the start of each span; halves go up, and positions between
// -1.5 and -0.5 also give 0, the truncation being toward zero.
constexpr double kNearestBias = 0.5;

inline int32_t nearest_cell(double biased) { return trunc_to_int32(biased); }

// nearest_cell of both coordinates of a position, x in the low lane: the
// same conversion, lane by lane.
struct NearestCells {
    int32_t ix, iy;
};
inline NearestCells nearest_cells(__m128d biased) {
    const __m128i cells = _mm_cvttpd_epi32(biased);
    return {_mm_cvtsi128_si32(cells), _mm_cvtsi128_si32(_mm_srli_epi64(cells, 32))};
}

// SSE2 variant: trunc(s + 0.5), so 2.5 goes to 3 and the largest double
// below 0.5 to 1 (the sum rounds to 1.0). Vector variant: to nearest, ties
// to even (2.5 goes to 2).
template <ArithVariant V>
inline int32_t f64_nearest_index(double s) {
    if constexpr (V == ArithVariant::sse2) {
        return trunc_to_int32(s + 0.5);
    } else {
        return round_to_int32(s);
    }
}

QMV_BUILD_END

#endif  // QMV_WARP_NEAREST_CELLS_H
