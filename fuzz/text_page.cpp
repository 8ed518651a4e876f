/*
 * Builds synthetic text pages without storing any layout: whether a point holds ink is computed
 * afresh from the shape and the point alone, so equal shapes give equal pages. The 1-bit painter
 * walks the output pixels, turns each back into the upright page and asks for ink there. The gray
 * and colour painter first draws that 1-bit page into its own buffer, then maps ink and paper to
 * noisy levels.
 */
#include "fuzz/text_page.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "tests/support/bit_page.h"

namespace qmv::fuzz {
namespace {

uint32_t mix(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Ink at upright position (u, v): lines of words of glyphs, each glyph a
// cell with some of a left stem, a right stem, a top bar and a bottom bar.
bool ink_at(const TextPageShape& s, int32_t u, int32_t v) {
    // Also rejects the negative coordinates that turning produces, so the divisions below round
    // down and the row within a line stays in 0 .. pitch - 1.
    if (u < s.margin || v < s.margin) return false;
    const int32_t line = (v - s.margin) / s.pitch;
    const int32_t below = (v - s.margin) - line * s.pitch;  // 0 .. pitch - 1
    // With x_height 8 and pitch 24 the baseline is row 18, a cell is 8 wide plus a gap of 2, and a
    // plain glyph fills rows 10 to 17.
    const int32_t baseline = s.pitch - s.pitch / 4;
    const uint32_t line_seed = mix(s.seed, static_cast<uint32_t>(line));
    const int32_t indent = static_cast<int32_t>(line_seed % 5) * s.x_height;
    const int32_t cell = s.x_height * 3 / 4 + 2;
    const int32_t along = u - s.margin - indent;
    if (along < 0) return false;
    const int32_t glyph = along / (cell + 2);
    const int32_t in_cell = along - glyph * (cell + 2);
    if (in_cell >= cell) return false;  // the gap between glyphs
    const uint32_t g = mix(line_seed, static_cast<uint32_t>(glyph));
    if (g % 7 == 0) return false;  // a space between words
    const bool tall = (g >> 3) % 4 == 0, deep = (g >> 5) % 6 == 0;
    const int32_t top = baseline - (tall ? s.x_height * 3 / 2 : s.x_height);
    const int32_t bottom = baseline + (deep ? s.x_height / 2 : 0);
    if (below < top || below >= bottom) return false;
    const int32_t stem = s.x_height / 5 + 1;
    // The forced low bit gives every glyph a left stem, so none comes out blank.
    const uint32_t parts = (g >> 8) | 1;
    if ((parts & 1) && in_cell < stem) return true;
    if ((parts & 2) && in_cell >= cell - stem) return true;
    if ((parts & 4) && below < top + stem) return true;
    if ((parts & 8) && below >= baseline - stem && below < baseline) return true;
    return false;
}

}  // namespace

TextPageShape TextPageShape::from(Input& in, int32_t max_side) {
    TextPageShape s;
    // Small pages mostly: they run fastest and reach every early exit.
    const int32_t side = in.byte() % 4 == 3 ? max_side : max_side / 4;
    // max_side must be at least 32, or a quarter of it falls below the lower limit of 8.
    s.width = in.range(8, side);
    s.height = in.range(8, side);
    s.angle = in.range(-1300, 1300) / 100.0;
    s.x_height = in.range(2, 20);
    // Twice x_height is the least pitch that holds a tall glyph (3/2 above the baseline) and a
    // deep one (1/2 below).
    s.pitch = s.x_height * 2 + in.range(0, 3 * s.x_height);
    s.margin = in.range(0, 40);
    s.vertical = (in.byte() % 4) == 3;
    s.seed = in.u32();
    return s;
}

void draw_text_page(const TextPageShape& s, uint8_t* bits, int32_t stride) {
    const double r = s.angle * 3.14159265358979323846 / 180.0;
    const double c = cos(r), sn = sin(r);
    const double cx = s.width * 0.5, cy = s.height * 0.5;
    for (int32_t y = 0; y < s.height; ++y) {
        uint8_t* row = bits + static_cast<ptrdiff_t>(y) * stride;
        memset(row, 0, static_cast<size_t>(stride));
        for (int32_t x = 0; x < s.width; ++x) {
            // Back into the upright page: turned by -angle about the centre.
            const double dx = x - cx, dy = y - cy;
            // floor, not a bare cast: a cast would pull -0.5 to 0, onto the page.
            int32_t u = static_cast<int32_t>(floor(c * dx + sn * dy + cx));
            int32_t v = static_cast<int32_t>(floor(-sn * dx + c * dy + cy));
            if (s.vertical) {
                // Lines stack from the right edge: at width 200, column 199 becomes row 0.
                const int32_t t = u;
                u = v;
                v = s.width - 1 - t;
            }
            if (ink_at(s, u, v)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
}

void draw_text_page_gray(const TextPageShape& s, int32_t bpp, uint8_t* pixels, int32_t stride, uint8_t padding) {
    const int32_t bit_stride = (s.width + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(bit_stride) * s.height);
    draw_text_page(s, bits.data(), bit_stride);
    const int32_t bytes = bpp / 8;
    uint32_t noise = s.seed | 1;
    for (int32_t y = 0; y < s.height; ++y) {
        uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * stride;
        // Pixels overwrite the front of the row; only its tail keeps the padding value.
        memset(row, padding, static_cast<size_t>(stride));
        for (int32_t x = 0; x < s.width; ++x) {
            const bool ink = qmv::testing::bit_of(bits.data(), bit_stride, x, y);
            for (int32_t k = 0; k < bytes; ++k) {
                noise = noise * 1664525u + 1013904223u;
                const int32_t n = static_cast<int32_t>((noise >> 24) % 24);
                // No wrap or overlap: for three channels ink stays within 30 to 73 and paper
                // within 210 to 231.
                row[x * bytes + k] = static_cast<uint8_t>(ink ? 30 + n + 10 * k : 220 + n / 2 - 5 * k);
            }
        }
    }
}

}  // namespace qmv::fuzz
