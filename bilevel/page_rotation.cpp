#include "bilevel/page_rotation.h"

namespace qmv {

// 1-bit rotations are not in this build yet: every request fails.
HGLOBAL copy_rotated_bilevel_cw90(BitmapDesc*, const BitmapDesc*) { return nullptr; }
HGLOBAL copy_rotated_bilevel_180(BitmapDesc*, const BitmapDesc*) { return nullptr; }
HGLOBAL copy_rotated_bilevel_ccw90(BitmapDesc*, const BitmapDesc*) { return nullptr; }
HGLOBAL rotate_bilevel(BitmapDesc*, const BitmapDesc*, double, int32_t) { return nullptr; }

}  // namespace qmv
