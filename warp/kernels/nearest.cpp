// The nearest column of this build's kernel table:
// warp_row_nearest_<type>_<layout> for u8, f32 and u16, one template.
//
// A position s takes the cell trunc(s + 0.5): the 0.5 is added once at the
// start of each span and carried along by the per-pixel additions, so
// halves go up and positions between -1.5 and -0.5 also give 0. Samples are
// moved as bytes, so f32 NaN payloads, infinities and negative zeros arrive
// unchanged. The limits are not read: the caller keeps every cell inside
// the source (the engines check their spans for it, see
// rows_keep_nearest_cells_inside).
#include "warp/kernels/kernel_table.h"

#include <string.h>

#include "warp/build.h"
#include "warp/nearest_cells.h"
#include "warp/pixel_access.h"
#include "warp/row_walk.h"

QMV_BUILD_BEGIN

namespace {

template <int32_t TypeGroup, int32_t L>
void warp_row_nearest_rows(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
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

}  // namespace

#define QMV_DEFINE_NEAREST(type, layout)                                                                      \
    void warp_row_nearest_##type##_##layout(const void* src, void* dst, int32_t srcStep, int32_t dstStep,     \
                                            int32_t yFirst, int32_t yLast, const WarpRowSpan* spans,          \
                                            const AffineCoeffs* inverse, SourceLimits, float*) {              \
        warp_row_nearest_rows<type_##type, layout_##layout>(src, dst, srcStep, dstStep, yFirst, yLast, spans, \
                                                            inverse);                                         \
    }
// The list's nearest entries of u8, f32 and u16 (f64 has kernels of its own).
#define QMV_NEAREST_OF_nearest(type, layout) QMV_NEAREST_TYPE_##type(layout)
#define QMV_NEAREST_OF_linear(type, layout)
#define QMV_NEAREST_OF_cubic(type, layout)
#define QMV_NEAREST_OF_catmull_rom(type, layout)
#define QMV_NEAREST_TYPE_u8(layout) QMV_DEFINE_NEAREST(u8, layout)
#define QMV_NEAREST_TYPE_f32(layout) QMV_DEFINE_NEAREST(f32, layout)
#define QMV_NEAREST_TYPE_u16(layout) QMV_DEFINE_NEAREST(u16, layout)
#define QMV_NEAREST_TYPE_f64(layout)
#define QMV_NEAREST_MEMBER(interp, type, layout) QMV_NEAREST_OF_##interp(type, layout)

QMV_WARP_KERNELS(QMV_NEAREST_MEMBER)

QMV_BUILD_END
