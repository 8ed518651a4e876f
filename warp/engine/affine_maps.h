// Builders of affine maps, every build (defined in
// warp/engine/affine_maps.cpp, which explains the method):
//
//   affine_from_triangles   the map taking vertices 0, 1, 2 of `from` to
//                           vertices 0, 1, 2 of `to`
//   affine_from_rect        between the rectangle (x0, y0)..(x1, y1) and a
//                           parallelogram given by three vertices, towards
//                           the parallelogram when toParallelogram != 0
//
// Both report the orientation (1 when the source triangle of the direction
// taken runs clockwise on the screen) and test nothing.
#ifndef QMV_DECLARING_BUILD
#ifndef QMV_WARP_ENGINE_AFFINE_MAPS_H
#define QMV_WARP_ENGINE_AFFINE_MAPS_H

#include <stdint.h>

#include "warp/contract.h"

#define QMV_BUILD_DECLARATIONS "warp/engine/affine_maps.h"
#include "warp/declare_builds.h"

#endif  // QMV_WARP_ENGINE_AFFINE_MAPS_H
#else   // declarations of build QMV_DECLARING_BUILD

namespace qmv {
namespace QMV_DECLARING_BUILD {

void affine_from_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const WarpQuad* parallelogram,
                      AffineCoeffs* out, int32_t* orientation, int32_t toParallelogram);
void affine_from_triangles(const WarpQuad* to, const WarpQuad* from, AffineCoeffs* out, int32_t* orientation);

}  // namespace QMV_DECLARING_BUILD
}  // namespace qmv

#endif
