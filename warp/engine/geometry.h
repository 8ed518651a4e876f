// Coverage geometry of the affine warp engines (one copy per build):
//
//   map_rect_corners, map_roi_to_quad   a rectangle to its mapped WarpQuad
//   check_quad                          convexity and orientation
//   clip_polygon_to_rect                Sutherland-Hodgman with fast paths,
//     clip_polygon_min_y / _max_y / _min_x / _max_x   its four passes
//   scan_convex_polygon                 one inclusive span per row
//   build_polygon_spans                 size, allocate and scan a clipped polygon
//   build_row_spans                     clip a quadrilateral, then the same
//
// A mapped rectangle is clipped to the destination region, and every row
// between the exact ceil of its top and floor of its bottom gets the columns
// whose positions lie inside it; a column less than 1e-13 outside a boundary
// counts as inside, so that a boundary computed a rounding error away from a
// whole column still covers it. Polygons are fixed arrays of kPolyCapacity
// vertices on the caller's stack.
#ifndef QMV_WARP_ENGINE_GEOMETRY_H
#define QMV_WARP_ENGINE_GEOMETRY_H

#include "warp/this_build.h"

QMV_BUILD_BEGIN

// The spans of a polygon already clipped to left..bottom (the rows, columns,
// allocation and scan of build_row_spans): 1 with *spans a new block (free
// with buffer_free), 0 when no whole row or column is covered or the block
// could not be taken. yFirst and yLast are written once a row range exists.
int32_t build_polygon_spans(const PolyVertex* poly, int32_t count, int32_t left, int32_t top, int32_t right,
                            int32_t bottom, int32_t orientation, WarpRowSpan** spans, int32_t* yFirst,
                            int32_t* yLast);

// The entry points the tests and the other engines call (declared with the
// build's api in warp/engine/api.inc): map_rect_corners, map_roi_to_quad,
// check_quad, clip_polygon_to_rect with its four passes, scan_convex_polygon,
// build_row_spans.

QMV_BUILD_END

#endif  // QMV_WARP_ENGINE_GEOMETRY_H
