// The cubic column of this build's kernel table: warp_row_cubic_<type>_<layout>
// for u8, f32 and u16, all from warp_row_cubic_rows (warp/kernels/cubic.h).
#include "warp/kernels/kernel_table.h"

#include "warp/build.h"
#include "warp/kernels/cubic.h"

QMV_BUILD_BEGIN

#define QMV_DEFINE_CUBIC(type, layout)                                                                               \
    void warp_row_cubic_##type##_##layout(const void* src, void* dst, int32_t srcStep, int32_t dstStep,              \
                                          int32_t yFirst, int32_t yLast, const WarpRowSpan* spans,                   \
                                          const AffineCoeffs* inverse, SourceLimits limits, float* scratch) {        \
        warp_row_cubic_rows<type_##type, layout_##layout>(src, dst, srcStep, dstStep, yFirst, yLast, spans, inverse, \
                                                          limits, scratch);                                          \
    }
// The list's cubic entries of u8, f32 and u16 (f64 has kernels of its own).
#define QMV_CUBIC_OF_nearest(type, layout)
#define QMV_CUBIC_OF_linear(type, layout)
#define QMV_CUBIC_OF_cubic(type, layout) QMV_CUBIC_TYPE_##type(layout)
#define QMV_CUBIC_OF_catmull_rom(type, layout)
#define QMV_CUBIC_TYPE_u8(layout) QMV_DEFINE_CUBIC(u8, layout)
#define QMV_CUBIC_TYPE_f32(layout) QMV_DEFINE_CUBIC(f32, layout)
#define QMV_CUBIC_TYPE_u16(layout) QMV_DEFINE_CUBIC(u16, layout)
#define QMV_CUBIC_TYPE_f64(layout)
#define QMV_CUBIC_MEMBER(interp, type, layout) QMV_CUBIC_OF_##interp(type, layout)

QMV_WARP_KERNELS(QMV_CUBIC_MEMBER)

QMV_BUILD_END
