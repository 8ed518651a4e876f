/*
 * Draws synthetic text pages at a known skew, and turns finished pages by a quarter. The text is
 * first laid out upright, as lines of rectangular strokes with random glyph shapes, gaps and line
 * ends. Each page pixel is then rotated back into that upright layout and inked if a stroke covers
 * it, so a skewed page has no holes from rounding. One seeded generator is passed through the
 * whole layout, so adding, dropping or moving a draw changes everything laid out after it.
 */
#include "tests/support/text_pages.h"

#include <math.h>

#include <algorithm>

namespace qmv::testing {
namespace {

// One vertical stroke of a glyph in upright coordinates (relative to the
// line's baseline, v grows downwards): columns [u0, u1), rows [top, bottom).
struct Stroke {
    int32_t u0, u1, top, bottom;
};

struct Line {
    // Row in the upright page; the strokes' rows are relative to it.
    int32_t baseline;
    std::vector<Stroke> strokes;  // sorted by u0
    // Widest stroke of the line, which bounds how far left the pixel lookup has to search.
    int32_t widest = 0;
};

// Strokes of one glyph starting at column u; returns its width.
int32_t add_glyph(Line& line, int32_t u, int32_t xh, bool ragged, TestRandom& rng) {
    // Moves a stroke's top or bottom by -1, 0 or 1 row. Without ragged nothing is drawn from the
    // generator, so the same seed then lays out different glyphs, not just smoother ones.
    auto jitter = [&] { return ragged ? rng.below(3) - 1 : 0; };
    const int32_t stem = 3 + rng.below(2);
    const int32_t kind = rng.below(6);
    const int32_t width = 10 + rng.below(9);
    auto stroke = [&](int32_t a, int32_t b, int32_t top, int32_t bottom) {
        line.strokes.push_back({u + a, u + b, top + jitter(), bottom + jitter()});
    };
    // Negative is above the baseline: an x-height of 14 gives -21 and 7.
    const int32_t ascender = -xh * 3 / 2, descender = xh / 2;
    switch (kind) {
    case 0:  // n-like: two stems and a top bar
        stroke(0, stem, -xh, 0);
        stroke(width - stem, width, -xh, 0);
        stroke(0, width, -xh, -xh + stem);
        break;
    case 1:  // o-like: a box outline
        stroke(0, stem, -xh, 0);
        stroke(width - stem, width, -xh, 0);
        stroke(0, width, -xh, -xh + stem);
        stroke(0, width, -stem, 0);
        break;
    case 2:  // l-like: an ascender stem
        stroke(0, stem, ascender, 0);
        // Advances by the stem alone, as the drawn width is not used by this shape.
        return stem;
    case 3:  // d-like: bowl and ascender
        stroke(0, stem, -xh, 0);
        stroke(width - stem, width, ascender, 0);
        stroke(0, width, -stem, 0);
        stroke(0, width, -xh, -xh + stem);
        break;
    case 4:  // p-like: descender and bowl
        stroke(0, stem, -xh, descender);
        stroke(width - stem, width, -xh, 0);
        stroke(0, width, -xh, -xh + stem);
        stroke(0, width, -stem, 0);
        break;
    default:  // e-like: box with a middle bar, open at the bottom right
        stroke(0, stem, -xh, 0);
        stroke(0, width, -xh, -xh + stem);
        stroke(0, width, -xh / 2, -xh / 2 + stem);
        stroke(0, width, -stem, 0);
        stroke(width - stem, width, -xh, -xh / 2 + stem);
        break;
    }
    return width;
}

}  // namespace

BitPage make_text_page(const TextPageLayout& layout) {
    TestRandom rng(layout.seed * 2654435761u + 17);
    std::vector<Line> lines;
    const int32_t text_right = layout.width - layout.margin;
    const int32_t first_baseline = layout.margin + layout.x_height * 2;
    for (int32_t base = first_baseline; base < layout.height - layout.margin; base += layout.line_pitch) {
        Line line;
        line.baseline = base;
        int32_t u = layout.margin + rng.below(20);
        // Lines end up to a quarter of the page width early. The width must be at least 4, or
        // below() would divide by zero.
        const int32_t end = text_right - rng.below(layout.width / 4);
        while (u < end) {
            const int32_t letters = 2 + rng.below(7);
            for (int32_t k = 0; k < letters && u < end; ++k) u += add_glyph(line, u, layout.x_height, layout.ragged, rng) + 6 + rng.below(3);
            u += 14 + rng.below(10);  // word space
        }
        // The binary search in the pixel loop relies on this order, and glyphs add their strokes
        // out of order.
        std::sort(line.strokes.begin(), line.strokes.end(), [](const Stroke& a, const Stroke& b) { return a.u0 < b.u0; });
        for (const Stroke& s : line.strokes) line.widest = std::max(line.widest, s.u1 - s.u0);
        lines.push_back(std::move(line));
    }

    BitPage page = BitPage::filled(layout.width, layout.height);
    const double rad = layout.angle / 180.0 * 3.141592653589793;
    const double c = cos(rad), s = sin(rad);
    const double cx = layout.width / 2.0, cy = layout.height / 2.0;
    // Tallest ascender and deepest descender plus slack for the jitter: 24 and 10 rows for an
    // x-height of 14.
    const int32_t reach_up = layout.x_height * 3 / 2 + 3, reach_down = layout.x_height / 2 + 3;
    for (int32_t y = 0; y < layout.height; ++y) {
        for (int32_t x = 0; x < layout.width; ++x) {
            // Back into the upright page.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            // The inverse rotation about the page centre, taken at pixel centres. With y
            // downwards, a positive angle makes lines fall towards the right.
            const double uf = dx * c + dy * s + cx, vf = -dx * s + dy * c + cy;
            const int32_t u = int32_t(floor(uf)), v = int32_t(floor(vf));
            // The lines whose glyphs could reach row v.
            const int32_t nearest = int32_t(floor(double(v - first_baseline) / layout.line_pitch + 0.5));
            bool hit = false;
            // Lines further off are at least one and a half pitches away, so three candidates are
            // enough while no glyph reaches that far.
            for (int32_t k = nearest - 1; k <= nearest + 1 && !hit; ++k) {
                if (k < 0 || k >= int32_t(lines.size())) continue;
                const Line& line = lines[size_t(k)];
                const int32_t rel = v - line.baseline;
                if (rel < -reach_up || rel >= reach_down) continue;
                auto it = std::upper_bound(line.strokes.begin(), line.strokes.end(), u,
                                           [](int32_t value, const Stroke& st) { return value < st.u0; });
                while (it != line.strokes.begin()) {
                    --it;
                    // Strokes before this one start no further right and are no wider than widest,
                    // so none of them can reach u either. With u = 100 and widest 18 the walk
                    // stops at a start of 82 or less.
                    if (it->u0 + line.widest <= u) break;
                    if (u < it->u1 && rel >= it->top && rel < it->bottom) {
                        hit = true;
                        break;
                    }
                }
            }
            if (hit) page.set(x, y);
        }
    }
    return page;
}

BitPage turn_clockwise(const BitPage& page) {
    BitPage out = BitPage::filled(page.height, page.width);
    for (int32_t y = 0; y < page.height; ++y) {
        for (int32_t x = 0; x < page.width; ++x) {
            // The top left pixel lands at the top right: on a page 200 rows high, (0, 0) goes to
            // (199, 0).
            if (page.ink(x, y)) out.set(page.height - 1 - y, x);
        }
    }
    return out;
}

}  // namespace qmv::testing
