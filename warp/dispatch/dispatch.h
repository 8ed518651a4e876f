// Level-indexed entry points of the image-warp primitives: each forwards to
// the build that the processor level selects.
#ifndef QMV_WARP_DISPATCH_DISPATCH_H
#define QMV_WARP_DISPATCH_DISPATCH_H

#include <stdint.h>

namespace qmv {

int32_t rotate_u8_1ch_dispatch(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep,
                               int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH, void* dst,
                               int32_t dstStep, int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH,
                               double angle, double xShift, double yShift, int32_t interpolation);
int32_t rotate_u8_3ch_dispatch(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep,
                               int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH, void* dst,
                               int32_t dstStep, int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH,
                               double angle, double xShift, double yShift, int32_t interpolation);
int32_t rotation_shift_dispatch(double xCenter, double yCenter, double angle, double* xShift, double* yShift);

}  // namespace qmv

#endif  // QMV_WARP_DISPATCH_DISPATCH_H
