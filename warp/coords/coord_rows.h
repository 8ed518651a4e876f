// The coordinate-array row kernels of every build (defined in
// warp/coords/coord_row_nearest.cpp and coord_row_linear.cpp; the list is
// warp/coords/coord_list.h). Nothing in the module calls them; each fills n
// destination pixels, pixel i from source position (xs[i], ys[i]), and
// returns at once for n <= 0.
//
// coord_row_nearest_<type>_<layout>: copies the pixel nearest to each
//   position (halves to even). It has no size argument: the caller keeps the
//   nearest integer of every coordinate inside the source.
// coord_row_nearest_bounded_<type>_<layout>: the same for positions with
//   xLo <= x <= xHi and yLo <= y <= yHi (NaN fails); other pixels keep their
//   destination samples. The rectangle must lie inside the source.
// coord_row_linear_<type>_<layout>: bilinear over the 2x2 block at the
//   truncated position; (xMax, yMax), the last source column and row, keep
//   the block inside the source for every coordinate, NaN and infinities
//   included.
// coord_row_linear_bounded_<type>_<layout>: bilinear with the rectangle test
//   of the bounded nearest kind; reads lie in columns 0..xHi, rows 0..yHi.
//
// Types u8, f32, u16; layouts 1ch, 3ch, 4ch, 3of4ch (the fourth destination
// sample is never written), 3pl and 4pl (src and dst are arrays of plane
// addresses sharing srcStep; each destination plane is n samples).
#ifndef QMV_DECLARING_BUILD
#ifndef QMV_WARP_COORDS_COORD_ROWS_H
#define QMV_WARP_COORDS_COORD_ROWS_H

#include <stdint.h>

#include "warp/coords/coord_list.h"

#define QMV_BUILD_DECLARATIONS "warp/coords/coord_rows.h"
#include "warp/declare_builds.h"

#endif  // QMV_WARP_COORDS_COORD_ROWS_H
#else   // declarations of build QMV_DECLARING_BUILD

namespace qmv {
namespace QMV_DECLARING_BUILD {

#define QMV_DECLARE_COORD_ROW(kind, type, layout) void coord_row_##kind##_##type##_##layout(QMV_COORD_PARAMS_##kind);
QMV_COORD_ROW_KERNELS(QMV_DECLARE_COORD_ROW)
#undef QMV_DECLARE_COORD_ROW

}  // namespace QMV_DECLARING_BUILD
}  // namespace qmv

#endif
