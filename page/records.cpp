/*
 * Converts between the exported page record and the module's own, and checks a caller's page
 * before its pixels are read. The conversions copy the data pointer and not the pixels, so both
 * records then share one buffer.
 */
#include "page/records.h"

#include <string.h>

namespace qmv {

void to_bitmap_desc(const ImageDesc* in, BitmapDesc* out) {
    memset(out, 0, sizeof *out);
    out->width = in->width;
    out->height = in->height;
    out->stride = in->stride;
    out->data = static_cast<uint8_t*>(in->data);
    out->bpp = static_cast<uint8_t>(in->bpp & 0xFF);
    out->size = static_cast<int32_t>(static_cast<int64_t>(in->height) * in->stride);
}

void to_image_desc(const BitmapDesc* in, ImageDesc* out, int32_t bgr, int32_t xres, int32_t yres) {
    memset(out, 0, sizeof *out);
    out->width = in->width;
    out->height = in->height;
    out->stride = in->stride;
    out->data = in->data;
    out->bpp = in->bpp;
    out->size = static_cast<int32_t>(static_cast<int64_t>(in->height) * in->stride);
    out->bgr = bgr;
    out->xres = xres;
    out->yres = yres;
}

bool page_geometry_ok(const ImageDesc* page) {
    if (!page->data || page->width < 1 || page->height < 1 || page->bpp < 1) return false;
    // Rounded up to whole bytes: 10 pixels at 1 bit need 17 / 8 = 2. As this is at least 1, the
    // stride test also refuses zero and negative strides.
    const int64_t row_bytes = (static_cast<int64_t>(page->width) * page->bpp + 7) / 8;
    if (page->stride < row_bytes) return false;
    return static_cast<int64_t>(page->height) * page->stride <= INT32_MAX;
}

}  // namespace qmv

// Callers of the 32-bit library lay the records out with 32-bit fields.
static_assert(sizeof(void*) != 4 || sizeof(ImageDesc) == 52, "ImageDesc must be 52 bytes on 32-bit");
// The pointer-size test lets 64-bit builds pass, where a handle or pointer field is wider.
static_assert(sizeof(void*) != 4 || sizeof(RotateParams) == 8, "RotateParams must be 8 bytes on 32-bit");
static_assert(sizeof(void*) != 4 || sizeof(RotateResult) == 8, "RotateResult must be 8 bytes on 32-bit");
static_assert(sizeof(RotateParams) == 8, "RotateParams holds a float and an int32");
