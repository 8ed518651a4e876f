// The row kernels of every build's warp_kernel_table (made in
// warp/kernels/kernel_table.cpp):
//
//   QMV_WARP_KERNELS(X)                        X(interpolation, type,
//                                              layout) for the 96 entries,
//                                              every pixel format with each
//                                              of the four interpolations
//   warp_row_<interpolation>_<type>_<layout>   the 96 named kernels
//   warp_kernel_table                          entry warp_kernel_index(
//                                              pixel_format, code) holds
//                                              the kernel of that format
//                                              and interpolation
//
// Every kernel takes the WarpRowKernel call of warp/contract.h. The table is
// a reference to the array its entries fill in index order.
#ifndef QMV_DECLARING_BUILD
#ifndef QMV_WARP_KERNELS_KERNEL_TABLE_H
#define QMV_WARP_KERNELS_KERNEL_TABLE_H

#include <stdint.h>

#include "warp/contract.h"
#include "warp/pixel_formats.h"

#define QMV_WARP_KERNELS(X) QMV_PIXEL_FORMATS(QMV_KERNELS_OF_FORMAT_, X)
#define QMV_KERNELS_OF_FORMAT_(X, type, layout) \
    X(nearest, type, layout) X(linear, type, layout) X(cubic, type, layout) X(catmull_rom, type, layout)

#define QMV_BUILD_DECLARATIONS "warp/kernels/kernel_table.h"
#include "warp/declare_builds.h"

#endif  // QMV_WARP_KERNELS_KERNEL_TABLE_H
#else   // declarations of build QMV_DECLARING_BUILD

namespace qmv {
namespace QMV_DECLARING_BUILD {

#define QMV_DECLARE_WARP_ROW(interp, type, layout)                                                    \
    void warp_row_##interp##_##type##_##layout(const void* src, void* dst, int32_t srcStep,           \
                                               int32_t dstStep, int32_t yFirst, int32_t yLast,        \
                                               const WarpRowSpan* spans, const AffineCoeffs* inverse, \
                                               SourceLimits limits, float* scratch);
QMV_WARP_KERNELS(QMV_DECLARE_WARP_ROW)
#undef QMV_DECLARE_WARP_ROW

extern const WarpRowKernel (&warp_kernel_table)[kWarpKernelCount];

}  // namespace QMV_DECLARING_BUILD
}  // namespace qmv

#endif
