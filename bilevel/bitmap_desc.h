// BitmapDesc, the page record every floor of the module passes around, and
// the one way a page gets a movable block of its own.
#ifndef QMV_BILEVEL_BITMAP_DESC_H
#define QMV_BILEVEL_BITMAP_DESC_H

#include <stdint.h>

#include "platform/platform.h"

namespace qmv {

struct BitmapDesc {
    uint8_t* data;   // top row
    int32_t size;    // height * stride
    uint8_t bpp;     // bits per pixel
    int32_t width;   // pixels per row
    int32_t height;  // rows
    int32_t stride;  // bytes per row
};

// What a new block holds before anything is written to it.
enum class BlockFill {
    zeroed,  // every byte 0
    as_is,   // whatever the memory held; the caller writes every byte
};

// A movable block of `height` rows of `row_bytes`, locked, described in
// `out` (data, size, bpp, width, height, stride); its handle. 0, with `out`
// untouched and nothing left allocated, for a negative width, no rows, rows
// of no bytes, more than 2^31 - 1 bytes, or a block that cannot be had or
// locked. The depth is not looked at.
HGLOBAL allocate_page_block(BitmapDesc* out, int32_t width, int32_t height, uint8_t bpp, int64_t row_bytes,
                            BlockFill fill);

}  // namespace qmv

#endif  // QMV_BILEVEL_BITMAP_DESC_H
