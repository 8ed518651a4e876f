// The row kernel of one entry of warp_kernel_table, as a template over the
// entry's interpolation code, sample type and layout:
//
//   RowKernel<Interpolation, TypeGroup, L>::rows   the WarpRowKernel call
//
// Each family specialises it in its own header: warp/kernels/nearest.h,
// linear.h and cubic.h for u8, f32 and u16, catmull_rom_kernel.h for every
// sample type, f64_kernels.h for f64 nearest, linear and cubic.
// warp/kernels/kernel_table.cpp instantiates it once per entry of the list.
#ifndef QMV_WARP_KERNELS_ROW_KERNEL_H
#define QMV_WARP_KERNELS_ROW_KERNEL_H

#include <stdint.h>

#include "warp/build.h"

QMV_BUILD_BEGIN

template <int32_t Interpolation, int32_t TypeGroup, int32_t L>
struct RowKernel;

QMV_BUILD_END

#endif  // QMV_WARP_KERNELS_ROW_KERNEL_H
