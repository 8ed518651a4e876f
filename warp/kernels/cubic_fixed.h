// The fixed-position cubic kernels of every build (defined in
// warp/kernels/cubic_fixed.cpp, which explains the method):
//
//   fixed_cubic_run_u8, fixed_cubic_run_f32     windows sliding along a row
//   fixed_cubic_list_u8, fixed_cubic_list_f32   windows and outputs taken
//                                               from two arrays of rows
#ifndef QMV_DECLARING_BUILD
#ifndef QMV_WARP_KERNELS_CUBIC_FIXED_H
#define QMV_WARP_KERNELS_CUBIC_FIXED_H

#include <stdint.h>

#define QMV_BUILD_DECLARATIONS "warp/kernels/cubic_fixed.h"
#include "warp/declare_builds.h"

#endif  // QMV_WARP_KERNELS_CUBIC_FIXED_H
#else   // declarations of build QMV_DECLARING_BUILD

namespace qmv {
namespace QMV_DECLARING_BUILD {

// The cubic over 4 x 4 windows at one position for every output. u8: sx, sy
// are distances from tap 0 and row 0 in [0, 3]; f32: tx, ty from tap 1 and
// row 1 in [-1, 2]. srcStep is in bytes. Run forms: output m reads the window
// at src + m samples (taps tapStep samples apart) and goes to dst + m. List
// forms: output m reads the window srcAdd bytes after srcList[m] (consecutive
// taps) and goes to sample dstCol of dstList[m], from m = count - 1 down to 0.
// A count of 0 or less reads and writes nothing.
void fixed_cubic_run_u8(const uint8_t* src, int32_t srcStep, int32_t tapStep, uint8_t* dst, int32_t count,
                        double sx, double sy);
void fixed_cubic_list_u8(const uint8_t* const* srcList, int32_t srcStep, int32_t srcAdd, uint8_t* const* dstList,
                         int32_t dstCol, int32_t count, double sx, double sy);
void fixed_cubic_run_f32(const float* src, int32_t srcStep, int32_t tapStep, float* dst, int32_t count, float tx,
                         float ty);
void fixed_cubic_list_f32(const float* const* srcList, int32_t srcStep, int32_t srcAdd, float* const* dstList,
                          int32_t dstCol, int32_t count, float tx, float ty);

}  // namespace QMV_DECLARING_BUILD
}  // namespace qmv

#endif
