// Coverage geometry of the affine warp engines, every build (defined in
// warp/engine/geometry.cpp):
//
//   map_rect_corners, map_roi_to_quad   a rectangle to its mapped WarpQuad
//   check_quad                          convexity and orientation
//   clip_polygon_to_rect                Sutherland-Hodgman with fast paths,
//   scan_convex_polygon                 one inclusive span per row
//   build_polygon_spans                 size, allocate and scan a clipped polygon
//   build_row_spans                     clip a quadrilateral, then the same
//
// A mapped rectangle is clipped to the destination region, and every row
// between the exact ceil of its top and floor of its bottom gets the columns
// whose positions lie inside it; a column less than 1e-13 outside a boundary
// counts as inside, so that a boundary computed a rounding error away from a
// whole column still covers it. A crossing of an edge whose first end lies
// too far away to leave digits at the region (a map of huge scale) is
// formed from its nearer end; where neither end places it within a pixel
// inside the region's extent, the clip reports clip_unresolved and the
// engines refuse the map. Polygons are fixed arrays of kPolyCapacity
// vertices on the caller's stack.
#ifndef QMV_DECLARING_BUILD
#ifndef QMV_WARP_ENGINE_GEOMETRY_H
#define QMV_WARP_ENGINE_GEOMETRY_H

#include <stdint.h>

#include "warp/contract.h"

#define QMV_BUILD_DECLARATIONS "warp/engine/geometry.h"
#include "warp/declare_builds.h"

#endif  // QMV_WARP_ENGINE_GEOMETRY_H
#else   // declarations of build QMV_DECLARING_BUILD

namespace qmv {
namespace QMV_DECLARING_BUILD {

// Images of (x0, y0), (x1, y0), (x1, y1), (x0, y1), in this order, each
// coordinate as (c0*x + c1*y) + c2.
void map_rect_corners(const AffineCoeffs* map, int32_t x0, int32_t y0, int32_t x1, int32_t y1, WarpQuad* out);
// status_size_error for a bad rectangle, status_bad_coefficients when
// check_quad refuses the mapped one.
int32_t map_roi_to_quad(int32_t x, int32_t y, int32_t width, int32_t height, WarpQuad* out, const AffineCoeffs* map);
// 1 or 0 (the orientation), quad_not_convex or quad_degenerate (also for
// vertices that are not finite).
int32_t check_quad(const WarpQuad* quad);
// poly and work hold kPolyCapacity vertices; the result is in poly, with
// *count clip_unresolved when a crossing cannot be placed within a pixel.
// Every vertex of the result lies in the rectangle.
void clip_polygon_to_rect(PolyVertex* poly, PolyVertex* work, int32_t* count, int32_t left, int32_t top,
                          int32_t right, int32_t bottom);
// Spans of rows ceil(smallest y) .. floor(largest y) of a convex polygon.
void scan_convex_polygon(const PolyVertex* v, int32_t count, int32_t orientation, WarpRowSpan* spans);
// The spans of a polygon already clipped to left..bottom (the rows, columns,
// allocation and scan of build_row_spans): 1 with *spans a new block (free
// with buffer_free), 0 when no whole row or column is covered or the block
// could not be taken. yFirst and yLast are written once a row range exists.
int32_t build_polygon_spans(const PolyVertex* poly, int32_t count, int32_t left, int32_t top, int32_t right,
                            int32_t bottom, int32_t orientation, WarpRowSpan** spans, int32_t* yFirst,
                            int32_t* yLast);
// 1 with *spans a new block (free with buffer_free), 0 when nothing is
// covered or the block could not be taken, clip_unresolved (nothing taken)
// when the clip cannot place the quadrilateral's edges on the region.
int32_t build_row_spans(const WarpQuad* quad, int32_t left, int32_t top, int32_t right, int32_t bottom,
                        int32_t orientation, WarpRowSpan** spans, int32_t* yFirst, int32_t* yLast);

}  // namespace QMV_DECLARING_BUILD
}  // namespace qmv

#endif
