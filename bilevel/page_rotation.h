// Rotations of 1-bit pages into new movable blocks, for the rotation driver.
#ifndef QMV_BILEVEL_PAGE_ROTATION_H
#define QMV_BILEVEL_PAGE_ROTATION_H

#include <stdint.h>

#include "bilevel/bitmap_desc.h"
#include "platform/platform.h"

namespace qmv {

// Right-angle turns of a 1-bit page; the handle of the new locked block, or 0.
HGLOBAL copy_rotated_bilevel_cw90(BitmapDesc* destination, const BitmapDesc& source);
HGLOBAL copy_rotated_bilevel_180(BitmapDesc* destination, const BitmapDesc& source);
HGLOBAL copy_rotated_bilevel_ccw90(BitmapDesc* destination, const BitmapDesc& source);

// Any other angle (degrees, clockwise on the screen), by forward mapping into
// an enlarged page whose block holds one spare zero row past the rows that
// `destination` describes (its `size` counts that row). 0 for a source that
// is not 1-bit or has no pixels, an angle that is not finite or whose
// radians are not, a turned page too large for the block, or no memory;
// `destination` is then untouched. drawFrame non-zero (and an
// angle other than 0) paints everything outside the turned page as ink.
HGLOBAL rotate_bilevel(BitmapDesc* destination, const BitmapDesc& source, double angle, int32_t drawFrame);

}  // namespace qmv

#endif  // QMV_BILEVEL_PAGE_ROTATION_H
