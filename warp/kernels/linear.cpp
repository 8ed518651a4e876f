// The linear column of the kernel table: every linear u8, f32 and u16
// member of the kernel list, each one instance of linear_rows.
#include "warp/kernels/kernel_table.h"

#include "warp/build.h"
#include "warp/kernels/linear.h"

QMV_BUILD_BEGIN

#define QMV_LINEAR_MEMBER(type, layout)                                                                        \
    void warp_row_linear_##type##_##layout(const void* src, void* dst, int32_t srcStep, int32_t dstStep,       \
                                           int32_t yFirst, int32_t yLast, const WarpRowSpan* spans,            \
                                           const AffineCoeffs* inverse, SourceLimits limits, float*) {        \
        linear_rows<type_##type, layout_##layout>(src, dst, srcStep, dstStep, yFirst, yLast, spans, inverse, \
                                                  limits);                                                   \
    }
// Picks the linear u8, f32 and u16 entries out of the kernel list.
#define QMV_LINEAR_PICK_nearest(type, layout)
#define QMV_LINEAR_PICK_linear(type, layout) QMV_LINEAR_TYPE_##type(type, layout)
#define QMV_LINEAR_PICK_cubic(type, layout)
#define QMV_LINEAR_PICK_catmull_rom(type, layout)
#define QMV_LINEAR_TYPE_u8(type, layout) QMV_LINEAR_MEMBER(type, layout)
#define QMV_LINEAR_TYPE_f32(type, layout) QMV_LINEAR_MEMBER(type, layout)
#define QMV_LINEAR_TYPE_u16(type, layout) QMV_LINEAR_MEMBER(type, layout)
#define QMV_LINEAR_TYPE_f64(type, layout)
#define QMV_LINEAR_ENTRY(interp, type, layout) QMV_LINEAR_PICK_##interp(type, layout)
QMV_WARP_KERNELS(QMV_LINEAR_ENTRY)
#undef QMV_LINEAR_ENTRY
#undef QMV_LINEAR_TYPE_f64
#undef QMV_LINEAR_TYPE_u16
#undef QMV_LINEAR_TYPE_f32
#undef QMV_LINEAR_TYPE_u8
#undef QMV_LINEAR_PICK_catmull_rom
#undef QMV_LINEAR_PICK_cubic
#undef QMV_LINEAR_PICK_linear
#undef QMV_LINEAR_PICK_nearest
#undef QMV_LINEAR_MEMBER

QMV_BUILD_END
