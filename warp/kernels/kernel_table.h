// The row kernels of every build's warp_kernel_table (the list is
// warp/kernel_list.h; the kernels and the table are made in
// warp/kernels/kernel_table.cpp):
//
//   warp_row_<interpolation>_<type>_<layout>   the 96 named kernels
//   warp_kernel_table                          entry warp_kernel_index(
//                                              pixel_format, code) holds
//                                              the kernel of that format
//                                              and interpolation
//
// Every kernel takes the WarpRowKernel call of warp/contract.h.
#ifndef QMV_DECLARING_BUILD
#ifndef QMV_WARP_KERNELS_KERNEL_TABLE_H
#define QMV_WARP_KERNELS_KERNEL_TABLE_H

#include <stdint.h>

#include "warp/contract.h"
#include "warp/kernel_list.h"

#define QMV_BUILD_DECLARATIONS "warp/kernels/kernel_table.h"
#include "warp/declare_builds.h"

#endif  // QMV_WARP_KERNELS_KERNEL_TABLE_H
#else   // declarations of build QMV_DECLARING_BUILD

namespace qmv {
namespace QMV_DECLARING_BUILD {

#define QMV_DECLARE_WARP_ROW(interp, type, layout)                                                     \
    void warp_row_##interp##_##type##_##layout(const void* src, void* dst, int32_t srcStep,              \
                                               int32_t dstStep, int32_t yFirst, int32_t yLast,          \
                                               const WarpRowSpan* spans, const AffineCoeffs* inverse, \
                                               SourceLimits limits, float* scratch);
QMV_WARP_KERNELS(QMV_DECLARE_WARP_ROW)
#undef QMV_DECLARE_WARP_ROW

extern const WarpRowKernel warp_kernel_table[kWarpKernelCount];

}  // namespace QMV_DECLARING_BUILD
}  // namespace qmv

#endif
