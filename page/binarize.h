// Otsu binarisation of gray and colour pages for the skew measurement.
#ifndef QMV_PAGE_BINARIZE_H
#define QMV_PAGE_BINARIZE_H

#include <stdint.h>

namespace qmv {

// Thresholds an 8- or 24-bit page into 1-bit rows (set bit = ink) of
// outStride bytes. Returns 0.
int32_t binarize_for_skew(const uint8_t* data, int32_t width, int32_t height, int32_t stride,
                          int32_t bpp, int32_t bgr, uint8_t* out, int32_t outStride);

}  // namespace qmv

#endif  // QMV_PAGE_BINARIZE_H
