// The rotation driver behind qmv_rotate_f.
//
//   rotate_image        settings, angle into [0, 360), choice of path
//   rotate_color_image  8- and 24-bit pages at other angles, through the
//                       level-indexed image-warp primitives
//   page_turn           the primitives' angle, shifts and region for it
//   lay_white_around_turned_page  the white background where the rotation
//                       will not write
//
// Exact right angles are copied (1-bit pages through the bilevel rotations),
// 1-bit pages at other angles are mapped forward, gray and colour pages at
// other angles are interpolated into a block laid with the background first.
#ifndef QMV_PAGE_ROTATE_DRIVER_H
#define QMV_PAGE_ROTATE_DRIVER_H

#include <stdint.h>

#include "page/records.h"
#include "platform/platform.h"

namespace qmv {

// Output geometry modes of RotateParams.
constexpr int32_t kModeGradient = 4;  // enlarged, vertical gradient (24-bit pages)
constexpr int32_t kModeEnlarged = 5;  // enlarged, white

// Degree-to-radian factor of the driver, exactly this value.
constexpr double kDriverRadiansPerDegree = 0.01745329251993889;

// Brings a finite angle into [0, 360) as the two loops "add 360 while
// negative, subtract 360 while 360 or more" would; false for a non-finite one.
bool normalize_angle(double* angle);

// Handle of the new locked block with `destination` filled, or 0.
HGLOBAL rotate_image(BitmapDesc* destination, const BitmapDesc* source, const RotateParams* request,
                     double angle, int32_t drawFrame);

// 0, or -1 when the primitives fail or the depth is not 8 or 24.
int32_t rotate_color_image(const BitmapDesc* source, BitmapDesc* destination, double angle, int32_t expand);

// What rotate_color_image hands the primitives: the counter-clockwise
// angle, the shifts and the destination region's size.
struct PageTurn {
    double angle, x_shift, y_shift;
    int32_t width, height;
};
bool page_turn(const BitmapDesc* source, const BitmapDesc* destination, double angle, int32_t expand,
               PageTurn* turn);

// Sets to 0xFF every byte of destination (row padding included) except the
// pixels rotate_color_image with the same arguments certainly writes: those
// whose source positions lie well inside the source. Afterwards the block
// turns out as if it had been filled with 0xFF throughout, edge smoothing
// included, which reads only pixels outside the turned page.
void lay_white_around_turned_page(const BitmapDesc* source, BitmapDesc* destination, double angle, int32_t expand);

}  // namespace qmv

#endif  // QMV_PAGE_ROTATE_DRIVER_H
