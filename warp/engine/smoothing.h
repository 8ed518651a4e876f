// Edge smoothing of a finished warp (one copy per build):
//
//   smooth_warp_edges   every slanted edge of the mapped quadrilateral, as far
//                       as it lies inside the destination region (declared in
//                       warp/engine/api.inc)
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
#ifndef QMV_WARP_ENGINE_SMOOTHING_H
#define QMV_WARP_ENGINE_SMOOTHING_H

#include "warp/this_build.h"

QMV_BUILD_BEGIN

// smooth_warp_edges and blend_edge_pixel are declared with the build's api
// in warp/engine/api.inc.

QMV_BUILD_END

#endif  // QMV_WARP_ENGINE_SMOOTHING_H
