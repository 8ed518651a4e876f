#include "page/right_angle_copy.h"

#include <stddef.h>
#include <string.h>

#include "warp/contract.h"
#include "warp/dispatch/dispatch.h"

namespace qmv {
namespace {

// Bytes per pixel of the turned copies; 0 for a depth they do not serve.
int32_t turned_pixel_bytes(uint8_t bpp) {
    switch (bpp) {
        case 8: return 1;
        case 24: return 3;
        // A 1-bit pixel has no byte of its own to move, so such pages end here too.
        default: return 0;
    }
}

// A turn as the rotation entry sees it: the counter-clockwise angle and the
// whole shifts that put the turned page at the origin of the new one.
struct EntryTurn {
    double angle, xShift, yShift;
};

// The turned copy: the right-angle path of the rotation entry of the
// processor's build moves the pixels, and the padding at the end of each
// row is written here, so the block need not be cleared first.
HGLOBAL copy_turned(BitmapDesc* destination, const BitmapDesc* source, bool swaps_sides, const EntryTurn& turn) {
    const int32_t pixel_bytes = turned_pixel_bytes(source->bpp);
    if (pixel_bytes == 0) return nullptr;
    const int32_t width = swaps_sides ? source->height : source->width;
    const int32_t height = swaps_sides ? source->width : source->height;
    BitmapDesc turned;
    HGLOBAL block = allocate_page_block(&turned, width, height, source->bpp, padded_row_bytes(source->bpp, width),
                                        BlockFill::as_is);
    if (!block) return nullptr;
    const auto rotate = pixel_bytes == 1 ? rotate_u8_1ch_dispatch : rotate_u8_3ch_dispatch;
    const int32_t status = rotate(source->data, source->width, source->height, source->stride, 0, 0, source->width,
                                  source->height, turned.data, turned.stride, 0, 0, width, height, turn.angle,
                                  turn.xShift, turn.yShift, nearest);
    if (status != status_ok) {
        GlobalUnlock(block);
        GlobalFree(block);
        return nullptr;
    }
    const size_t pixels = static_cast<size_t>(width) * pixel_bytes;
    const size_t padding = static_cast<size_t>(turned.stride) - pixels;
    if (padding > 0) {
        for (int32_t y = 0; y < height; ++y) {
            memset(turned.data + static_cast<ptrdiff_t>(y) * turned.stride + pixels, 0, padding);
        }
    }
    *destination = turned;
    return block;
}

HGLOBAL copy_upright(BitmapDesc* destination, const BitmapDesc* source) {
    const int64_t row_bytes = padded_row_bytes(source->bpp, source->width);
    if (row_bytes < 0) return nullptr;
    HGLOBAL block =
        allocate_page_block(destination, source->width, source->height, source->bpp, row_bytes, BlockFill::zeroed);
    if (!block) return nullptr;
    const size_t copied = static_cast<size_t>(source->stride < row_bytes ? source->stride : row_bytes);
    for (int32_t y = 0; y < source->height; ++y) {
        memcpy(destination->data + static_cast<ptrdiff_t>(y) * destination->stride,
               source->data + static_cast<ptrdiff_t>(y) * source->stride, copied);
    }
    return block;
}

}  // namespace

// Ten pixels take 4 bytes at 1 bit, 12 at 8 bits and 32 at 24 bits, where the 30 pixel bytes are
// rounded up.
int64_t padded_row_bytes(int32_t bpp, int64_t n) {
    switch (bpp) {
        case 1: return ((n + 31) / 32) * 4;
        case 8: return ((n + 3) / 4) * 4;
        case 24: return ((3 * n + 3) / 4) * 4;
        default: return -1;
    }
}

// Source pixel (x, y) goes to (H-1-y, x): 270 degrees counter-clockwise.
HGLOBAL copy_rotated_cw90(BitmapDesc* destination, const BitmapDesc* source) {
    return copy_turned(destination, source, true, {270, source->height - 1.0, 0});
}

// (W-1-x, H-1-y).
HGLOBAL copy_rotated_180(BitmapDesc* destination, const BitmapDesc* source) {
    return copy_turned(destination, source, false, {180, source->width - 1.0, source->height - 1.0});
}

// (y, W-1-x): 90 degrees counter-clockwise.
HGLOBAL copy_rotated_ccw90(BitmapDesc* destination, const BitmapDesc* source) {
    return copy_turned(destination, source, true, {90, 0, source->width - 1.0});
}

HGLOBAL copy_rotated_right_angle(BitmapDesc* destination, const BitmapDesc* source, int32_t angle) {
    switch (angle) {
        case 0: return copy_upright(destination, source);
        case 90: return copy_rotated_cw90(destination, source);
        case 180: return copy_rotated_180(destination, source);
        case 270: return copy_rotated_ccw90(destination, source);
        default: return nullptr;
    }
}

}  // namespace qmv
