// Copies of 8- and 24-bit pages turned by 0, 90, 180 or 270 degrees, and the
// 0-degree copy of 1-bit pages, into new locked movable blocks.
//
// Output rows are padded to a multiple of 4 bytes with zero bytes. Source
// pixel (x, y) of a W x H page goes to (x, y) at 0 degrees, (H-1-y, x)
// clockwise, (W-1-x, H-1-y) at 180 and (y, W-1-x) counter-clockwise.
#ifndef QMV_PAGE_RIGHT_ANGLE_COPY_H
#define QMV_PAGE_RIGHT_ANGLE_COPY_H

#include <stdint.h>

#include "page/records.h"
#include "platform/platform.h"

namespace qmv {

// Padded row size of n pixels at 1, 8 or 24 bits; -1 for another depth.
int64_t padded_row_bytes(int32_t bpp, int64_t n);

// angle 0, 90, 180 or 270; any other value, or a depth other than 1, 8 and
// 24 (1 only at 0 degrees), gives 0.
HGLOBAL copy_rotated_right_angle(BitmapDesc* destination, const BitmapDesc* source, int32_t angle);
HGLOBAL copy_rotated_cw90(BitmapDesc* destination, const BitmapDesc* source);
HGLOBAL copy_rotated_180(BitmapDesc* destination, const BitmapDesc* source);
HGLOBAL copy_rotated_ccw90(BitmapDesc* destination, const BitmapDesc* source);

}  // namespace qmv

#endif  // QMV_PAGE_RIGHT_ANGLE_COPY_H
