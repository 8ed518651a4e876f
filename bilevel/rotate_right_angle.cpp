// Right-angle turns of a CABitmap or of a rectangle of it.
//
//   Rotate90, Rotate180, Rotate270   whole-bitmap and rectangle forms
//   turn_bits_cw90, turn_bits_ccw90, turn_bits_180   1-bit kernels
//   turn_pixels                      every other depth, pixel by pixel
//
// The 1-bit kernels read whole source bytes. A quarter turn sends each set
// bit to one bit of an output column, so a 0 byte is skipped and a 0xFF byte
// sets its eight targets without testing; a half turn builds every output
// byte from two neighbouring source bytes and one bit-reversal lookup. Bits
// of the first and last byte of a rectangle row that lie outside the
// rectangle count as 0, so padding and neighbouring pixels never reach the
// output.
//
// Output position of source pixel (x, y), rectangle (left, top, right, bottom):
//   90 clockwise          (bottom - y, x - left)
//   180                   (right - x, bottom - y)
//   90 counter-clockwise  (y - top, right - x)
#include <stddef.h>

#include "bilevel/bit_tables.h"
#include "bilevel/cabitmap.h"

namespace qmv {
namespace {

constexpr BitReverseTable make_bit_reverse_table() {
    BitReverseTable t{};
    for (int v = 0; v < 256; ++v) {
        int r = 0;
        for (int k = 0; k < 8; ++k) {
            if (v & (1 << k)) r |= 0x80 >> k;
        }
        t.entry[v] = static_cast<uint8_t>(r);
    }
    return t;
}

}  // namespace

// Declared in bit_tables.h, which gives them external linkage.
const BitReverseTable bit_reverse_table = make_bit_reverse_table();
const uint8_t keep_right_masks[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
const uint8_t first_bits_masks[8] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};

namespace {

const uint8_t* row_of(const CABitmap& b, int32_t y) { return b.data + static_cast<ptrdiff_t>(y) * b.stride; }
uint8_t* row_of(CABitmap* b, int32_t y) { return b->data + static_cast<ptrdiff_t>(y) * b->stride; }

// Source byte j of a rectangle row with the bits outside the rectangle cleared.
uint8_t rect_byte(const uint8_t* row, int32_t j, const InclusiveRect& r) {
    uint8_t v = row[j];
    if (j == (r.left >> 3)) v &= keep_right_masks[r.left & 7];
    if (j == (r.right >> 3)) v &= first_bits_masks[r.right & 7];
    return v;
}

// Sets output column `column` in row first_row + direction * k for every
// set bit k of `v` (k = 0 for the most significant bit).
void set_column_bits(CABitmap* out, uint8_t v, int32_t first_row, int32_t direction, int32_t column) {
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (column & 7));
    uint8_t* const column_byte = out->data + (column >> 3);
    if (v == 0xFF) {
        for (int32_t k = 0; k < 8; ++k) {
            column_byte[static_cast<ptrdiff_t>(first_row + direction * k) * out->stride] |= bit;
        }
        return;
    }
    for (int32_t k = 0; k < 8; ++k) {
        if (v & (0x80 >> k)) column_byte[static_cast<ptrdiff_t>(first_row + direction * k) * out->stride] |= bit;
    }
}

// The output starts all 0; bits are only set.
void turn_bits_cw90(const CABitmap& src, const InclusiveRect& r, CABitmap* out) {
    const int32_t j0 = r.left >> 3, j1 = r.right >> 3;
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        const uint8_t* row = row_of(src, y);
        const int32_t column = r.bottom - y;
        for (int32_t j = j0; j <= j1; ++j) {
            const uint8_t v = rect_byte(row, j, r);
            if (v == 0) continue;
            set_column_bits(out, v, 8 * (j - j0) - (r.left & 7), 1, column);
        }
    }
}

void turn_bits_ccw90(const CABitmap& src, const InclusiveRect& r, CABitmap* out) {
    const int32_t j0 = r.left >> 3, j1 = r.right >> 3;
    for (int32_t y = r.bottom; y >= r.top; --y) {
        const uint8_t* row = row_of(src, y);
        const int32_t column = y - r.top;
        for (int32_t j = j1; j >= j0; --j) {
            const uint8_t v = rect_byte(row, j, r);
            if (v == 0) continue;
            // Bit k of byte j is column 8j + k, which lands in row right - 8j - k.
            set_column_bits(out, v, r.right - 8 * j, -1, column);
        }
    }
}

void turn_bits_180(const CABitmap& src, const InclusiveRect& r, CABitmap* out) {
    const int32_t j0 = r.left >> 3, j1 = r.right >> 3;
    const int32_t s = 7 - (r.right & 7);
    const int32_t out_bytes = (r.Width() + 7) / 8;
    const uint8_t last_mask = first_bits_masks[(r.right - r.left) & 7];
    for (int32_t y = 0; y < r.Height(); ++y) {
        const uint8_t* in = row_of(src, r.bottom - y);
        uint8_t* o = row_of(out, y);
        int32_t n = 0;
        for (int32_t b = j1; n < j1 - j0; ++n, --b) {
            o[n] = bit_reverse_table.entry[((in[b] >> s) | (in[b - 1] << (8 - s))) & 0xFF];
        }
        if (out_bytes == j1 - j0 + 1) o[n++] = bit_reverse_table.entry[in[j0] >> s];
        // Clears the columns left of the rectangle that came in from byte j0.
        o[n - 1] &= last_mask;
    }
}

void turn_pixels(const CABitmap& src, const InclusiveRect& r, int32_t quarters, CABitmap* out) {
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        for (int32_t x = r.left; x <= r.right; ++x) {
            int32_t v = 0;
            src.GetPixel(x, y, &v);
            switch (quarters) {
                case 1: out->SetPixel(r.bottom - y, x - r.left, v); break;
                case 2: out->SetPixel(r.right - x, r.bottom - y, v); break;
                default: out->SetPixel(y - r.top, r.right - x, v); break;
            }
        }
    }
}

// The rectangle of every pixel, which clipping leaves as it is; a bitmap
// without pixels is refused before its rectangle is looked at.
InclusiveRect whole_bitmap(const CABitmap& b) {
    return InclusiveRect{0, 0, b.width < 1 ? 0 : b.width - 1, b.height < 1 ? 0 : b.height - 1};
}

}  // namespace

int32_t CABitmap::RotateQuarters(const CABitmap& source, const InclusiveRect& rect, int32_t quarters) {
    if (source.width < 1 || source.height < 1 || !source.data) return -1;
    InclusiveRect r;
    source.ClipBounds(rect, &r);
    // Clipping leaves a rectangle left of or above the source inverted.
    if (r.right < r.left || r.bottom < r.top) return -1;

    const bool swaps_sides = quarters != 2;
    CABitmap turned;  // built apart: the source may be this object
    if (turned.Create(swaps_sides ? r.Height() : r.Width(), swaps_sides ? r.Width() : r.Height(), source.bpp,
                      0) != 0) {
        Release();
        return -1;
    }
    if (source.bpp == 1) {
        switch (quarters) {
            case 1: turn_bits_cw90(source, r, &turned); break;
            case 2: turn_bits_180(source, r, &turned); break;
            default: turn_bits_ccw90(source, r, &turned); break;
        }
    } else {
        turn_pixels(source, r, quarters, &turned);
    }
    TakeOver(&turned);
    return 0;
}

int32_t CABitmap::Rotate90(const CABitmap& source, const InclusiveRect& rect) { return RotateQuarters(source, rect, 1); }
int32_t CABitmap::Rotate180(const CABitmap& source, const InclusiveRect& rect) { return RotateQuarters(source, rect, 2); }
int32_t CABitmap::Rotate270(const CABitmap& source, const InclusiveRect& rect) { return RotateQuarters(source, rect, 3); }
int32_t CABitmap::Rotate90(const CABitmap& source) { return RotateQuarters(source, whole_bitmap(source), 1); }
int32_t CABitmap::Rotate180(const CABitmap& source) { return RotateQuarters(source, whole_bitmap(source), 2); }
int32_t CABitmap::Rotate270(const CABitmap& source) { return RotateQuarters(source, whole_bitmap(source), 3); }

}  // namespace qmv
