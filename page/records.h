// The conversions between the exported page record ImageDesc and the
// module's own BitmapDesc.
#ifndef QMV_PAGE_RECORDS_H
#define QMV_PAGE_RECORDS_H

#include <stdint.h>

#include "bilevel/bitmap_desc.h"
#include "include/qmvtilta.h"

namespace qmv {

// Clears `out`, then copies width, height, stride and data; bpp is the low
// byte of the exported field and size = height * stride.
void to_bitmap_desc(const ImageDesc* in, BitmapDesc* out);

// Clears all thirteen fields of `out`, then copies the geometry and data,
// widens bpp, sets size = height * stride and stores bgr, xres and yres.
void to_image_desc(const BitmapDesc* in, ImageDesc* out, int32_t bgr, int32_t xres, int32_t yres);

// True when a caller's page can be read safely: pixels present, at least one
// pixel each way, rows at least as long as their pixels, and height * stride
// inside 32 bits. The depth is not looked at.
bool page_geometry_ok(const ImageDesc* page);

}  // namespace qmv

#endif  // QMV_PAGE_RECORDS_H
