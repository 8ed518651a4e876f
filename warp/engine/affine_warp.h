// The affine warp engines of every build:
//
//   affine_warp_forward      srcRoi of the source into dstRoi of the
//                            destination by `forward` (source to destination
//                            positions); pixel_format any valid code
//   affine_warp_forward_f64  the same for pixel_format 24..29 only
//   affine_warp_inverse      the same warp given the destination-to-source
//                            map (warp/engine/inverse_warp.cpp)
//   affine_warp_quads        srcQuad onto dstQuad by the map of their first
//                            three vertex pairs (warp/engine/quad_warp.cpp)
//
// interpolation: code 1, 2, 4 or 6 (not 6 for the inverse and quadrilateral
// engines), plus smooth_edges. The result is a status code of
// warp/contract.h; every refusal happens before anything is allocated or
// written.
#ifndef QMV_DECLARING_BUILD
#ifndef QMV_WARP_ENGINE_AFFINE_WARP_H
#define QMV_WARP_ENGINE_AFFINE_WARP_H

#include <stdint.h>

#include "warp/contract.h"

#define QMV_BUILD_DECLARATIONS "warp/engine/affine_warp.h"
#include "warp/declare_builds.h"

#endif  // QMV_WARP_ENGINE_AFFINE_WARP_H
#else   // declarations of build QMV_DECLARING_BUILD

namespace qmv {
namespace QMV_DECLARING_BUILD {

int32_t affine_warp_forward(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep,
                            int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH, void* dst,
                            int32_t dstStep, int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH,
                            int32_t pixel_format, const AffineCoeffs* forward, int32_t interpolation);
int32_t affine_warp_forward_f64(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep,
                                int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH, void* dst,
                                int32_t dstStep, int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH,
                                int32_t pixel_format, const AffineCoeffs* forward, int32_t interpolation);
int32_t affine_warp_inverse(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep,
                            int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH, void* dst,
                            int32_t dstStep, int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH,
                            int32_t pixel_format, const AffineCoeffs* inverse, int32_t interpolation);
int32_t affine_warp_quads(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep,
                          int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH, const WarpQuad* srcQuad,
                          void* dst, int32_t dstStep, int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH,
                          const WarpQuad* dstQuad, int32_t pixel_format, int32_t interpolation);

}  // namespace QMV_DECLARING_BUILD
}  // namespace qmv

#endif
