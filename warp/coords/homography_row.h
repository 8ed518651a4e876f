// perspective_coord_row of every build (defined in
// warp/coords/homography_row.cpp, which explains the method).
#ifndef QMV_DECLARING_BUILD
#ifndef QMV_WARP_COORDS_HOMOGRAPHY_ROW_H
#define QMV_WARP_COORDS_HOMOGRAPHY_ROW_H

#include <stdint.h>

#define QMV_BUILD_DECLARATIONS "warp/coords/homography_row.h"
#include "warp/declare_builds.h"

#endif  // QMV_WARP_COORDS_HOMOGRAPHY_ROW_H
#else   // declarations of build QMV_DECLARING_BUILD

namespace qmv {
namespace QMV_DECLARING_BUILD {

// Source coordinates of n consecutive destination pixels under a
// perspective map whose numerators (x, y) and denominator (w) are linear in
// the pixel index: value at pixel 0 and increment per pixel. out receives
// 2*n floats, the n x coordinates, then the n y coordinates (xs = out,
// ys = out + n). A zero denominator gives infinities or NaNs.
void perspective_coord_row(float* out, int32_t n, double w0, double dw, double x0, double dx, double y0, double dy);

}  // namespace QMV_DECLARING_BUILD
}  // namespace qmv

#endif
