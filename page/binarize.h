// Otsu binarisation of gray and colour pages for the skew measurement.
//
//   binarize_for_skew  threshold a page and pack it into 1-bit rows
//   otsu_threshold     Otsu's global threshold of the gray/luminance histogram
//   pack_*_to_bits     the three packers (gray byte, R,G,B and B,G,R luminance)
//   count_gray_levels, luminance_row   the steps binarize_for_skew takes
//
// The skew search works on bilevel pages only. A gray page is thresholded on
// its bytes, a colour page on the fixed-weight luminance
// (77 R + 150 G + 29 B) >> 8; a pixel at or below the threshold becomes ink
// (a set bit, the leftmost pixel in bit 7). binarize_for_skew turns a colour
// page into its luminance once and goes on as for a gray page; the gray
// levels are counted by pixel pairs, and the packing compares 16 pixels at a
// time. Integers only: the threshold and the bits are those of the
// per-pixel forms below.
#ifndef QMV_PAGE_BINARIZE_H
#define QMV_PAGE_BINARIZE_H

#include <stdint.h>

namespace qmv {

// Thresholds an 8- or 24-bit page into 1-bit rows (set bit = ink) of
// outStride bytes; bits past the width and the row padding are 0. bpp 24 is
// colour (bgr non-zero: bytes B,G,R, else R,G,B), any other depth gray.
// Returns 0, or -1 (nothing written) without memory for its tables and,
// for a colour page, a page of luminance.
int32_t binarize_for_skew(const uint8_t* data, int32_t width, int32_t height, int32_t stride,
                          int32_t bpp, int32_t bgr, uint8_t* out, int32_t outStride);

// Otsu's threshold, 0 to 255, computed in single precision in the order the
// measurement has always used; the first of equal best scores wins and a
// page whose scores are all 0 (one gray value) gives 0.
int32_t otsu_threshold(const uint8_t* data, int32_t width, int32_t height, int32_t stride,
                       int32_t bpp, int32_t bgr);

// Clear height * outStride bytes, then set the bit of every pixel whose value
// is at most `threshold`.
void pack_gray_to_bits(const uint8_t* data, int32_t width, int32_t height, int32_t stride,
                       uint32_t threshold, uint8_t* out, int32_t outStride);
void pack_rgb_to_bits(const uint8_t* data, int32_t width, int32_t height, int32_t stride,
                      uint32_t threshold, uint8_t* out, int32_t outStride);
void pack_bgr_to_bits(const uint8_t* data, int32_t width, int32_t height, int32_t stride,
                      uint32_t threshold, uint8_t* out, int32_t outStride);

// The 256-level histogram of a gray page, counted through `pairs`, a table
// of 65536 counts of pixel pairs that the caller clears beforehand.
void count_gray_levels(const uint8_t* data, int32_t width, int32_t height, int32_t stride, uint32_t* pairs,
                       int32_t* histogram);

// out[x] = the luminance of colour pixel x (bgr non-zero: bytes B,G,R).
void luminance_row(const uint8_t* data, int32_t width, int32_t bgr, uint8_t* out);

}  // namespace qmv

#endif  // QMV_PAGE_BINARIZE_H
