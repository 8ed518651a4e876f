// This build's 96 row kernels and warp_kernel_table, from one expansion of
// the kernel list: each entry defines its named kernel as the family's
// RowKernel for its interpolation, sample type and layout, and puts it in
// the table slot warp_kernel_index gives its format and interpolation. The
// families are in nearest.h, linear.h, cubic.h, catmull_rom_kernel.h and
// f64_kernels.h.
#include "warp/kernels/kernel_table.h"

#include <stdint.h>

#include "warp/build.h"
#include "warp/kernels/catmull_rom_kernel.h"
#include "warp/kernels/cubic.h"
#include "warp/kernels/f64_kernels.h"
#include "warp/kernels/linear.h"
#include "warp/kernels/nearest.h"
#include "warp/kernels/row_kernel.h"
#include "warp/slot_table.h"

QMV_BUILD_BEGIN

struct WarpKernelSlots;

#define QMV_ROW_KERNEL(interp, type, layout)                                                                 \
    void warp_row_##interp##_##type##_##layout(const void* src, void* dst, int32_t srcStep, int32_t dstStep, \
                                               int32_t yFirst, int32_t yLast, const WarpRowSpan* spans,      \
                                               const AffineCoeffs* inverse, SourceLimits limits,             \
                                               float* scratch) {                                             \
        RowKernel<interp, type_##type, layout_##layout>::rows(src, dst, srcStep, dstStep, yFirst, yLast,     \
                                                               spans, inverse, limits, scratch);             \
    }                                                                                                        \
    template <>                                                                                              \
    struct TableSlot<WarpKernelSlots,                                                                        \
                     warp_kernel_index(make_pixel_format(type_##type, layout_##layout), interp)> {           \
        static constexpr WarpRowKernel kernel = &warp_row_##interp##_##type##_##layout;                      \
    };
QMV_WARP_KERNELS(QMV_ROW_KERNEL)
#undef QMV_ROW_KERNEL

constexpr const WarpRowKernel (&warp_kernel_table)[kWarpKernelCount] =
    FilledTable<WarpKernelSlots, WarpRowKernel, kWarpKernelCount>::entries;

// The entries the table's layout pins.
static_assert(warp_kernel_index(0, linear) == 1 && warp_kernel_table[1] == &warp_row_linear_u8_1ch,
              "u8 1ch linear");
static_assert(warp_kernel_index(1, linear) == 5 && warp_kernel_table[5] == &warp_row_linear_u8_3ch,
              "u8 3ch linear");
static_assert(warp_kernel_index(10, cubic) == 34 && warp_kernel_table[34] == &warp_row_cubic_f32_3of4ch,
              "f32 3of4ch cubic");
static_assert(warp_kernel_index(29, catmull_rom) == 95 && warp_f64_kernel_index(29, catmull_rom) == 95 &&
                  warp_kernel_table[95] == &warp_row_catmull_rom_f64_4pl,
              "f64 4pl Catmull-Rom");
static_assert(warp_kernel_table[25] == &warp_row_linear_f32_1ch && warp_kernel_table[69] == &warp_row_linear_u16_4pl,
              "f32 and u16 linear");

QMV_BUILD_END
