// The right-angle copy kernels of every build and their two tables
// (defined in warp/dispatch/right_angle_kernels.cpp):
//
//   rotate180_<type>_<layout>        the block turned by 180 degrees
//   rotate90_<type>_<layout>         by 90 degrees either way (dir)
//   transpose_block_<type>_<layout>  the interleaved formats' block copy
//                                    under rotate90
//   rotate180_table, rotate90_table  slot right_angle_slot(type_group,
//                                    layout) = 6 * type_group + layout
//
// The call: source is the source pixel that lands on the block's first
// destination pixel; rows x cols destination pixels; for 3pl and 4pl both
// are arrays of plane addresses. dir: the source column step per
// destination row (-1 or +1) for rotate90 and transpose_block, ignored by
// rotate180. Samples move as raw bits; 3of4ch leaves every fourth
// destination sample as it was. Source and destination must not overlap.
#ifndef QMV_DECLARING_BUILD
#ifndef QMV_WARP_DISPATCH_RIGHT_ANGLE_KERNELS_H
#define QMV_WARP_DISPATCH_RIGHT_ANGLE_KERNELS_H

#include <stdint.h>

#include "warp/pixel_formats.h"

namespace qmv {

constexpr int32_t kRightAngleKernelCount = 24;
constexpr int32_t right_angle_slot(int32_t type_group, int32_t layout) { return type_group * kLayoutCount + layout; }

}  // namespace qmv

#define QMV_BUILD_DECLARATIONS "warp/dispatch/right_angle_kernels.h"
#include "warp/declare_builds.h"

#endif  // QMV_WARP_DISPATCH_RIGHT_ANGLE_KERNELS_H
#else   // declarations of build QMV_DECLARING_BUILD

namespace qmv {
namespace QMV_DECLARING_BUILD {

using RightAngleKernel = void (*)(const void* source, void* destination, int32_t rows, int32_t cols,
                                  int32_t srcStep, int32_t dstStep, int32_t dir);
#define QMV_DECLARE_RIGHT_ANGLE(unused, type, layout)                                                   \
    void rotate180_##type##_##layout(const void* source, void* destination, int32_t rows, int32_t cols, \
                                     int32_t srcStep, int32_t dstStep, int32_t dir);                    \
    void rotate90_##type##_##layout(const void* source, void* destination, int32_t rows, int32_t cols,  \
                                    int32_t srcStep, int32_t dstStep, int32_t dir);
QMV_PIXEL_FORMATS(QMV_DECLARE_RIGHT_ANGLE, ~)
#undef QMV_DECLARE_RIGHT_ANGLE
#define QMV_DECLARE_TRANSPOSE(unused, type, layout)                                             \
    void transpose_block_##type##_##layout(const void* source, void* destination, int32_t rows, \
                                           int32_t cols, int32_t srcStep, int32_t dstStep, int32_t dir);
QMV_INTERLEAVED_FORMATS(QMV_DECLARE_TRANSPOSE, ~)
#undef QMV_DECLARE_TRANSPOSE

// References to the arrays the kernels fill by slot.
extern const RightAngleKernel (&rotate180_table)[kRightAngleKernelCount];
extern const RightAngleKernel (&rotate90_table)[kRightAngleKernelCount];

}  // namespace QMV_DECLARING_BUILD
}  // namespace qmv

#endif
