// The row kernel of one entry of warp_kernel_table, as a template over the
// entry's interpolation code, sample type and layout:
//
//   RowKernel<Interpolation, TypeGroup, L>::rows   the WarpRowKernel call
//   source_lacks_taps                              the small-source rule
//
// Each family specialises it in its own header: warp/kernels/nearest.h,
// linear.h and cubic.h for u8, f32 and u16, catmull_rom_kernel.h for every
// sample type, f64_kernels.h for f64 nearest, linear and cubic.
// warp/kernels/kernel_table.cpp instantiates it once per entry of the list.
#ifndef QMV_WARP_KERNELS_ROW_KERNEL_H
#define QMV_WARP_KERNELS_ROW_KERNEL_H

#include <stdint.h>

#include "warp/build.h"
#include "warp/contract.h"

QMV_BUILD_BEGIN

template <int32_t Interpolation, int32_t TypeGroup, int32_t L>
struct RowKernel;

// Taps on one axis of the kernels whose block reaches past a position's
// cell: the bilinear 2 x 2 and the Lagrange cubic's 4 x 4.
constexpr int32_t kLinearTaps = 2;
constexpr int32_t kCubicTaps = 4;

// A source with fewer columns or rows than a kernel's taps has no block to
// read: such a kernel returns at once, reading and writing nothing. Nearest
// reads the one cell of a position and Catmull-Rom clamps its taps into any
// source, so neither needs the rule.
inline bool source_lacks_taps(SourceLimits limits, int32_t taps) {
    return limits.xMax < taps - 1 || limits.yMax < taps - 1;
}

QMV_BUILD_END

#endif  // QMV_WARP_KERNELS_ROW_KERNEL_H
