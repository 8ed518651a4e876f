// The nearest row kernels of one build for u8, f32 and u16 (f64 has kernels
// of its own, in f64_kernels.h): one template, the family's RowKernel.
//
//   warp_row_nearest_rows<TypeGroup, L>   the body of every member
//
// A position s takes the cell trunc(s + 0.5): the 0.5 is added once at the
// start of each span and carried along by the per-pixel additions, so
// halves go up and positions between -1.5 and -0.5 also give 0. Samples are
// moved as bytes, so f32 NaN payloads, infinities and negative zeros arrive
// unchanged. The limits are not read: the caller keeps every cell inside
// the source (the engines check their spans for it, see
// rows_keep_nearest_cells_inside).
#ifndef QMV_WARP_KERNELS_NEAREST_H
#define QMV_WARP_KERNELS_NEAREST_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "warp/build.h"
#include "warp/contract.h"
#include "warp/kernels/row_kernel.h"
#include "warp/nearest_cells.h"
#include "warp/pixel_access.h"
#include "warp/row_walk.h"

QMV_BUILD_BEGIN

template <int32_t TypeGroup, int32_t L>
inline void warp_row_nearest_rows(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                                  int32_t yLast, const WarpRowSpan* spans, const AffineCoeffs* inverse) {
    using T = typename SampleOf<TypeGroup>::type;
    using Lay = Layout<L>;
    // Before the plane arrays are read: no rows touch no memory at all.
    if (static_cast<int64_t>(yLast) - yFirst < 0) return;
    const SourcePixels<T, L> source(src, srcStep);
    DestinationRow<T, L> row(dst);
    walk_spans<true>(row, dstStep, yFirst, yLast, spans, inverse, kNearestBias,
                     [&source](DestinationRow<T, L>& out, ptrdiff_t x, double sx, double sy) {
                         const int32_t ix = nearest_cell(sx);
                         const int32_t iy = nearest_cell(sy);
                         for (int32_t c = 0; c < Lay::kChannels; ++c) {
                             memcpy(out.at(c, x), source.at(c, ix, iy), sizeof(T));
                         }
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
