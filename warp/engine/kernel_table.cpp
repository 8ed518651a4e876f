// This build's warp_kernel_table, generated from the kernel list.
#include "warp/kernels/families.h"
#include "warp/this_build.h"

QMV_BUILD_BEGIN

#define QMV_TABLE_ENTRY(interp, type, layout) QMV_FAMILY_##interp##_##type(&warp_row_##interp##_##type##_##layout),
constexpr WarpRowKernel warp_kernel_table[kWarpKernelCount] = {QMV_WARP_KERNELS(QMV_TABLE_ENTRY)};
#undef QMV_TABLE_ENTRY

QMV_BUILD_END
