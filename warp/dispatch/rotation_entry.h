// The rotation entry of every build (defined in
// warp/dispatch/rotation_entry.cpp), which the level dispatch forwards to:
//
//   rotate_region           srcRoi into dstRoi by `angle` degrees
//                           (counter-clockwise on the screen) about the
//                           origin, then shifted by (xShift, yShift)
//   rotate_u8_1ch/_3ch      rotate_region with pixel_format 0 (u8 1ch) and
//                           1 (u8 3ch)
//   compute_rotation_shift  the shift that keeps (xCenter, yCenter) fixed
//                           under the rotation
#ifndef QMV_DECLARING_BUILD
#ifndef QMV_WARP_DISPATCH_ROTATION_ENTRY_H
#define QMV_WARP_DISPATCH_ROTATION_ENTRY_H

#include <stdint.h>

#define QMV_BUILD_DECLARATIONS "warp/dispatch/rotation_entry.h"
#include "warp/declare_builds.h"

#endif  // QMV_WARP_DISPATCH_ROTATION_ENTRY_H
#else   // declarations of build QMV_DECLARING_BUILD

namespace qmv {
namespace QMV_DECLARING_BUILD {

int32_t rotate_region(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep, int32_t srcX,
                      int32_t srcY, int32_t srcW, int32_t srcH, void* dst, int32_t dstStep, int32_t dstX,
                      int32_t dstY, int32_t dstW, int32_t dstH, int32_t pixel_format, double angle,
                      double xShift, double yShift, int32_t interpolation);
int32_t rotate_u8_1ch(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep, int32_t srcX,
                      int32_t srcY, int32_t srcW, int32_t srcH, void* dst, int32_t dstStep, int32_t dstX,
                      int32_t dstY, int32_t dstW, int32_t dstH, double angle, double xShift, double yShift,
                      int32_t interpolation);
int32_t rotate_u8_3ch(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep, int32_t srcX,
                      int32_t srcY, int32_t srcW, int32_t srcH, void* dst, int32_t dstStep, int32_t dstX,
                      int32_t dstY, int32_t dstW, int32_t dstH, double angle, double xShift, double yShift,
                      int32_t interpolation);
int32_t compute_rotation_shift(double xCenter, double yCenter, double angle, double* xShift, double* yShift);

}  // namespace QMV_DECLARING_BUILD
}  // namespace qmv

#endif
