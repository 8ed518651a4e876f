// The page-level forms of the 1-bit right-angle turns: the caller's page is
// wrapped without a copy, and the turned block goes to the caller locked,
// rows padded to 4 bytes. rotate_bilevel, the turn by any other angle, is in
// rotate_any_angle.cpp.
#include "bilevel/page_rotation.h"

#include "bilevel/cabitmap.h"

namespace qmv {
namespace {

enum class Turn { cw90, half, ccw90 };

HGLOBAL copy_turned_page(BitmapDesc* destination, const BitmapDesc& source, Turn turn) {
    CABitmap page;
    page.Attach(source);
    CABitmap turned;
    int32_t result;
    switch (turn) {
        case Turn::cw90: result = turned.Rotate90(page); break;
        case Turn::half: result = turned.Rotate180(page); break;
        default: result = turned.Rotate270(page); break;
    }
    if (result != 0) return nullptr;
    turned.ExportRecord(destination);
    return turned.Detach();
}

}  // namespace

HGLOBAL copy_rotated_bilevel_cw90(BitmapDesc* destination, const BitmapDesc& source) {
    return copy_turned_page(destination, source, Turn::cw90);
}

HGLOBAL copy_rotated_bilevel_180(BitmapDesc* destination, const BitmapDesc& source) {
    return copy_turned_page(destination, source, Turn::half);
}

HGLOBAL copy_rotated_bilevel_ccw90(BitmapDesc* destination, const BitmapDesc& source) {
    return copy_turned_page(destination, source, Turn::ccw90);
}

}  // namespace qmv
