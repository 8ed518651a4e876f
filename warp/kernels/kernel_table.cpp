// This build's warp_kernel_table, generated from the kernel list.
#include "warp/kernels/kernel_table.h"

#include "warp/build.h"

QMV_BUILD_BEGIN

#define QMV_TABLE_ENTRY(interp, type, layout) &warp_row_##interp##_##type##_##layout,
constexpr WarpRowKernel warp_kernel_table[kWarpKernelCount] = {QMV_WARP_KERNELS(QMV_TABLE_ENTRY)};
#undef QMV_TABLE_ENTRY

// The entries the table's layout pins.
static_assert(warp_kernel_index(0, linear) == 1 && warp_kernel_table[1] == &warp_row_linear_u8_1ch,
              "u8 1ch linear");
static_assert(warp_kernel_index(1, linear) == 5 && warp_kernel_table[5] == &warp_row_linear_u8_3ch,
              "u8 3ch linear");
static_assert(warp_kernel_index(10, cubic) == 34 &&
                  warp_kernel_table[34] == &warp_row_cubic_f32_3of4ch,
              "f32 3of4ch cubic");
static_assert(warp_kernel_index(29, catmull_rom) == 95 && warp_f64_kernel_index(29, catmull_rom) == 95 &&
                  warp_kernel_table[95] == &warp_row_catmull_rom_f64_4pl,
              "f64 4pl Catmull-Rom");
static_assert(warp_kernel_table[25] == &warp_row_linear_f32_1ch && warp_kernel_table[69] == &warp_row_linear_u16_4pl,
              "f32 and u16 linear");

QMV_BUILD_END
