// Generated pages of text lines at a known skew angle, for the skew and
// export tests and the benchmark.
#ifndef QMV_TESTS_SUPPORT_TEXT_PAGES_H
#define QMV_TESTS_SUPPORT_TEXT_PAGES_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "tests/support/bit_page.h"

namespace qmv::testing {

struct TextPageLayout {
    int32_t width = 1240;
    int32_t height = 1754;
    double angle = 0;            // degrees; positive: lines run down to the right
    int32_t line_pitch = 60;     // pixels from one baseline to the next
    int32_t x_height = 22;       // pixels
    int32_t margin = 90;         // blank border of the upright page
    bool ragged = true;          // glyph tops and bottoms vary by a pixel or two
    uint32_t seed = 1;
};

// Text lines of glyph-like strokes, drawn by mapping every pixel back into
// the upright page (a rotation about the page centre); rows padded to 4
// bytes, padding 0.
BitPage make_text_page(const TextPageLayout& layout);

// The page turned 90 degrees clockwise (its row 0 becomes the last column).
BitPage turn_clockwise(const BitPage& page);

}  // namespace qmv::testing

#endif  // QMV_TESTS_SUPPORT_TEXT_PAGES_H
