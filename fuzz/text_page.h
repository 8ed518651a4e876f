// Pages of text-like lines for the fuzz targets, so that the orientation
// vote finds characters in its windows and the skew search has lines to
// measure: glyphs of stems and bars on baselines, words and spaces, the page
// turned by a small angle (and, for vertical text, by 90 degrees).
#ifndef QMV_FUZZ_TEXT_PAGE_H
#define QMV_FUZZ_TEXT_PAGE_H

#include <stdint.h>

#include "fuzz/fuzz_support.h"

namespace qmv::fuzz {

struct TextPageShape {
    int32_t width = 200, height = 200;
    double angle = 0;      // degrees; positive: lines run down to the right
    int32_t pitch = 24;    // pixels from one baseline to the next
    int32_t x_height = 8;  // pixels
    int32_t margin = 10;
    bool vertical = false;  // lines run down the page
    uint32_t seed = 1;

    // Sizes within what a target can afford per run.
    static TextPageShape from(Input& in, int32_t max_side);
};

// Set bit = ink, bit 7 the leftmost pixel; rows of `stride` bytes, padding
// bits and bytes cleared.
void draw_text_page(const TextPageShape& shape, uint8_t* bits, int32_t stride);

// The same page as 8-bit gray (ink dark, paper light, with noise) or 24-bit
// colour, rows of `stride` bytes, padding bytes taken from `padding`.
void draw_text_page_gray(const TextPageShape& shape, int32_t bpp, uint8_t* pixels, int32_t stride,
                         uint8_t padding);

}  // namespace qmv::fuzz

#endif  // QMV_FUZZ_TEXT_PAGE_H
