#include "page/right_angle_copy.h"

#include <stddef.h>
#include <string.h>

namespace qmv {
namespace {

// Bytes per pixel of the turned copies; 0 for a depth they do not serve.
int32_t turned_pixel_bytes(uint8_t bpp) {
    switch (bpp) {
        case 8: return 1;
        case 24: return 3;
        default: return 0;
    }
}

// Edge of the square tiles the turned copies walk: a tile's source rows
// and destination rows both stay in the cache.
constexpr int32_t kTile = 64;

// Every source pixel to its place in the turned page, tile by tile; `place`
// gives the output column and row of source pixel (x, y).
template <int32_t kPixelBytes, class Place>
void copy_pixels(const BitmapDesc* source, const BitmapDesc* destination, Place place) {
    for (int32_t y0 = 0; y0 < source->height; y0 += kTile) {
        const int32_t y1 = source->height - y0 < kTile ? source->height : y0 + kTile;
        for (int32_t x0 = 0; x0 < source->width; x0 += kTile) {
            const int32_t x1 = source->width - x0 < kTile ? source->width : x0 + kTile;
            for (int32_t y = y0; y < y1; ++y) {
                const uint8_t* in = source->data + static_cast<ptrdiff_t>(y) * source->stride;
                for (int32_t x = x0; x < x1; ++x) {
                    int32_t column, row;
                    place(x, y, column, row);
                    uint8_t* out = destination->data + static_cast<ptrdiff_t>(row) * destination->stride +
                                   static_cast<ptrdiff_t>(column) * kPixelBytes;
                    memcpy(out, in + static_cast<ptrdiff_t>(x) * kPixelBytes, kPixelBytes);
                }
            }
        }
    }
}

template <class Place>
HGLOBAL copy_turned(BitmapDesc* destination, const BitmapDesc* source, bool swaps_sides, Place place) {
    const int32_t pixel_bytes = turned_pixel_bytes(source->bpp);
    if (pixel_bytes == 0) return nullptr;
    const int32_t width = swaps_sides ? source->height : source->width;
    const int32_t height = swaps_sides ? source->width : source->height;
    HGLOBAL block = allocate_page_block(destination, width, height, source->bpp,
                                        padded_row_bytes(source->bpp, width), BlockFill::zeroed);
    if (!block) return nullptr;
    if (pixel_bytes == 1) {
        copy_pixels<1>(source, destination, place);
    } else {
        copy_pixels<3>(source, destination, place);
    }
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

int64_t padded_row_bytes(int32_t bpp, int64_t n) {
    switch (bpp) {
        case 1: return ((n + 31) / 32) * 4;
        case 8: return ((n + 3) / 4) * 4;
        case 24: return ((3 * n + 3) / 4) * 4;
        default: return -1;
    }
}

HGLOBAL copy_rotated_cw90(BitmapDesc* destination, const BitmapDesc* source) {
    const int32_t h = source->height;
    return copy_turned(destination, source, true, [h](int32_t x, int32_t y, int32_t& column, int32_t& row) {
        column = h - 1 - y;
        row = x;
    });
}

HGLOBAL copy_rotated_180(BitmapDesc* destination, const BitmapDesc* source) {
    const int32_t w = source->width, h = source->height;
    return copy_turned(destination, source, false, [w, h](int32_t x, int32_t y, int32_t& column, int32_t& row) {
        column = w - 1 - x;
        row = h - 1 - y;
    });
}

HGLOBAL copy_rotated_ccw90(BitmapDesc* destination, const BitmapDesc* source) {
    const int32_t w = source->width;
    return copy_turned(destination, source, true, [w](int32_t x, int32_t y, int32_t& column, int32_t& row) {
        column = y;
        row = w - 1 - x;
    });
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
