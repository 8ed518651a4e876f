// Edge smoothing of a finished warp, every build (defined in
// warp/engine/smoothing.cpp):
//
//   smooth_warp_edges   every slanted edge of the mapped quadrilateral, as far
//                       as it lies inside the destination region
//   blend_edge_pixel    one blend of an outside pixel with its inside
//                       neighbour, for any pixel format
//
// The row kernels fill only whole pixels inside the quadrilateral, so a
// turned page has a stair-stepped border against the background the caller
// painted. Along each slanted edge the first pixel outside it takes the mix
// of itself and its inside neighbour, weighted by the distance of each from
// the point where the edge crosses their row (steep edges) or column (flat
// edges): wOut + wIn = 1, and the farther the outside pixel lies from the
// edge, the more of its own value it keeps. Only pixels of the region are
// read or written.
#ifndef QMV_DECLARING_BUILD
#ifndef QMV_WARP_ENGINE_SMOOTHING_H
#define QMV_WARP_ENGINE_SMOOTHING_H

#include <stdint.h>

#include "warp/contract.h"

#define QMV_BUILD_DECLARATIONS "warp/engine/smoothing.h"
#include "warp/declare_builds.h"

#endif  // QMV_WARP_ENGINE_SMOOTHING_H
#else   // declarations of build QMV_DECLARING_BUILD

namespace qmv {
namespace QMV_DECLARING_BUILD {

// dst as the engine's caller passed it; left..bottom the destination
// region, inclusive.
void smooth_warp_edges(void* dst, int32_t dstStep, int32_t pixel_format, const WarpQuad* quad, int32_t left,
                       int32_t top, int32_t right, int32_t bottom, int32_t orientation);
// Every sample s of pixel (xOut, yOut) becomes s*wOut + t*wIn, t the same
// sample of (xIn, yIn): u8 and u16 rounded half up, f32 to nearest single,
// f64 as computed. All four samples of 3of4ch are blended. image is the
// address of pixel (0, 0), or the array of plane addresses.
void blend_edge_pixel(void* image, int32_t step, int32_t pixel_format, int32_t xOut, int32_t yOut, int32_t xIn,
                      int32_t yIn, double wOut, double wIn);

}  // namespace QMV_DECLARING_BUILD
}  // namespace qmv

#endif
