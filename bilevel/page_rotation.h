// Rotations of 1-bit pages into new movable blocks, for the rotation driver.
#ifndef QMV_BILEVEL_PAGE_ROTATION_H
#define QMV_BILEVEL_PAGE_ROTATION_H

#include <stdint.h>

#include "page/records.h"
#include "platform/platform.h"

namespace qmv {

// Right-angle turns of a 1-bit page; the handle of the new locked block, or 0.
HGLOBAL copy_rotated_bilevel_cw90(BitmapDesc* destination, const BitmapDesc* source);
HGLOBAL copy_rotated_bilevel_180(BitmapDesc* destination, const BitmapDesc* source);
HGLOBAL copy_rotated_bilevel_ccw90(BitmapDesc* destination, const BitmapDesc* source);

// Any other angle (degrees, clockwise on the screen), into an enlarged page.
HGLOBAL rotate_bilevel(BitmapDesc* destination, const BitmapDesc* source, double angle, int32_t drawFrame);

}  // namespace qmv

#endif  // QMV_BILEVEL_PAGE_ROTATION_H
