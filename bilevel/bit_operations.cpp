// Whole-bitmap bit operations of CABitmap.
//
//   Xor                  exclusive or of two bitmaps
//   Shift...             the image moved by one pixel in eight directions
//   Invert, InvertRect   complement of the bitmap or of a rectangle
//   FlipRows             the rows in reverse order
//   kernels              xor_bytes, invert_bytes, shift_bits_*, shift_rows_*,
//                        invert_row_span, swap_blocks
//
// Everything works on the bitmap as bytes: height rows of stride bytes, the
// padding at the end of each row included, so a shift moves padding bits
// into the last visible pixel as it always has. Only InvertRect looks at
// the depth.
#include "bilevel/bit_operations.h"

#include <string.h>

#include "bilevel/bit_tables.h"
#include "bilevel/cabitmap.h"

namespace qmv {
namespace {

// Rows exchanged by FlipRows go through a buffer of this many bytes on the
// stack, so that flipping needs no heap.
constexpr size_t kSwapPieceBytes = 512;

bool has_bytes(const BitmapDesc& r) { return r.data && r.height > 0 && r.stride > 0; }

uint8_t* row_at(const BitmapDesc& r, int32_t y) { return r.data + static_cast<ptrdiff_t>(y) * r.stride; }

// The test precedes the casts because a negative int32_t would become a huge size_t. The row
// shifts pass height - 1, so a one-row page gives 0 and moves nothing.
size_t block_bytes(int32_t height, int32_t stride) {
    if (height <= 0 || stride <= 0) return 0;
    return static_cast<size_t>(height) * static_cast<size_t>(stride);
}

}  // namespace

// ---- kernels ----

// Words of 4 bytes when the count allows it; the result is the same.
void xor_bytes(size_t count, const uint8_t* source, uint8_t* destination) {
    // Any other count takes the byte loop from the start: 8 bytes are two word steps, 6 are six
    // byte steps. memcpy allows blocks at any alignment.
    if (count % 4 == 0) {
        for (size_t i = 0; i < count; i += 4) {
            uint32_t a, b;
            memcpy(&a, destination + i, 4);
            memcpy(&b, source + i, 4);
            a ^= b;
            memcpy(destination + i, &a, 4);
        }
        return;
    }
    for (size_t i = 0; i < count; ++i) destination[i] ^= source[i];
}

void invert_bytes(size_t count, uint8_t* block) {
    if (count % 4 == 0) {
        for (size_t i = 0; i < count; i += 4) {
            uint32_t a;
            memcpy(&a, block + i, 4);
            a = ~a;
            memcpy(block + i, &a, 4);
        }
        return;
    }
    for (size_t i = 0; i < count; ++i) block[i] = static_cast<uint8_t>(~block[i]);
}

void shift_bits_left(BitmapDesc* page) {
    if (!has_bytes(*page)) return;
    for (int32_t y = 0; y < page->height; ++y) {
        uint8_t* row = row_at(*page, y);
        // Left to right, since each byte needs its right neighbour's top bit before that byte is
        // shifted: 0x41 0x80 becomes 0x83 0x00.
        for (int32_t i = 0; i + 1 < page->stride; ++i) row[i] = static_cast<uint8_t>((row[i] << 1) | (row[i + 1] >> 7));
        row[page->stride - 1] = static_cast<uint8_t>(row[page->stride - 1] << 1);
    }
}

void shift_bits_right(BitmapDesc* page) {
    if (!has_bytes(*page)) return;
    for (int32_t y = page->height - 1; y >= 0; --y) {
        uint8_t* row = row_at(*page, y);
        // Right to left here, because a byte takes the lowest bit of its still unshifted left
        // neighbour: 0x01 0x02 becomes 0x00 0x81.
        for (int32_t i = page->stride - 1; i > 0; --i) row[i] = static_cast<uint8_t>((row[i] >> 1) | (row[i - 1] << 7));
        row[0] = static_cast<uint8_t>(row[0] >> 1);
    }
}

void shift_rows_up(BitmapDesc* page) {
    if (!has_bytes(*page)) return;
    // The ranges overlap from three rows on, hence memmove; clearing first would lose the last row
    // before it moves up.
    memmove(page->data, page->data + page->stride, block_bytes(page->height - 1, page->stride));
    memset(row_at(*page, page->height - 1), 0, static_cast<size_t>(page->stride));
}

void shift_rows_down(BitmapDesc* page) {
    if (!has_bytes(*page)) return;
    memmove(page->data + page->stride, page->data, block_bytes(page->height - 1, page->stride));
    memset(page->data, 0, static_cast<size_t>(page->stride));
}

void invert_row_span(uint8_t* row, int32_t first, int32_t last, uint8_t first_mask, uint8_t last_mask) {
    if (first == last) {
        // Two separate exclusive ors on one byte would flip the bits common to both masks twice.
        // Pixels 2 to 5 have masks 0x3F and 0xFC, so 0x3C is flipped once.
        row[first] ^= static_cast<uint8_t>(first_mask & last_mask);
        return;
    }
    row[first] ^= first_mask;
    for (int32_t i = first + 1; i < last; ++i) row[i] = static_cast<uint8_t>(~row[i]);
    row[last] ^= last_mask;
}

void swap_blocks(uint8_t* a, uint8_t* b, size_t count) {
    uint8_t piece[kSwapPieceBytes];
    while (count > 0) {
        const size_t n = count < kSwapPieceBytes ? count : kSwapPieceBytes;
        memcpy(piece, a, n);
        memcpy(a, b, n);
        memcpy(b, piece, n);
        a += n;
        b += n;
        count -= n;
    }
}

// ---- members ----

int32_t CABitmap::CopyUnlessSelf(const CABitmap& source) {
    if (&source == this) return 0;
    const int32_t result = CopyFrom(source);
    return result < 0 ? result : 0;
}

int32_t CABitmap::Xor(const CABitmap& other) {
    if (width != other.width || height != other.height || stride != other.stride) return -1;
    const size_t count = block_bytes(height, stride);
    if (count > 0 && data && other.data) xor_bytes(count, other.data, data);
    return 0;
}

int32_t CABitmap::Xor(const CABitmap& a, const CABitmap& b) {
    // If b is this bitmap, copying a over it would destroy b, so the other operand is combined
    // into the one already here; exclusive or does not depend on the order.
    if (this == &a) return Xor(b);
    if (this == &b) return Xor(a);
    const int32_t result = CopyFrom(a);
    if (result < 0) return result;
    return Xor(b);
}

int32_t CABitmap::ShiftLeft() {
    BitmapDesc r;
    // The record holds the bitmap's own data pointer, so the kernel changes the real pixels
    // through this local.
    shift_bits_left(ExportRecord(&r));
    return 0;
}

int32_t CABitmap::ShiftRight() {
    BitmapDesc r;
    shift_bits_right(ExportRecord(&r));
    return 0;
}

int32_t CABitmap::ShiftUp() {
    BitmapDesc r;
    shift_rows_up(ExportRecord(&r));
    return 0;
}

int32_t CABitmap::ShiftDown() {
    BitmapDesc r;
    shift_rows_down(ExportRecord(&r));
    return 0;
}

int32_t CABitmap::ShiftUpLeft() {
    BitmapDesc r;
    ExportRecord(&r);
    // A diagonal step is two independent passes, and each clears the edge it leaves: here the last
    // bit of the rows, then the last row.
    shift_bits_left(&r);
    shift_rows_up(&r);
    return 0;
}

int32_t CABitmap::ShiftDownLeft() {
    BitmapDesc r;
    ExportRecord(&r);
    shift_bits_left(&r);
    shift_rows_down(&r);
    return 0;
}

int32_t CABitmap::ShiftUpRight() {
    BitmapDesc r;
    ExportRecord(&r);
    shift_bits_right(&r);
    shift_rows_up(&r);
    return 0;
}

int32_t CABitmap::ShiftDownRight() {
    BitmapDesc r;
    ExportRecord(&r);
    shift_bits_right(&r);
    shift_rows_down(&r);
    return 0;
}

// Defines the overload that takes a source: copy first, then run the in-place form of the same
// name. A failed copy returns before that form is called.
#define QMV_FROM_SOURCE(Name)                     \
    int32_t CABitmap::Name(const CABitmap& source) {    \
        const int32_t result = CopyUnlessSelf(source);  \
        if (result < 0) return result;                  \
        return Name();                                  \
    }
QMV_FROM_SOURCE(ShiftLeft)
QMV_FROM_SOURCE(ShiftRight)
QMV_FROM_SOURCE(ShiftUp)
QMV_FROM_SOURCE(ShiftDown)
QMV_FROM_SOURCE(ShiftUpLeft)
QMV_FROM_SOURCE(ShiftDownLeft)
QMV_FROM_SOURCE(ShiftUpRight)
QMV_FROM_SOURCE(ShiftDownRight)
QMV_FROM_SOURCE(Invert)
#undef QMV_FROM_SOURCE

int32_t CABitmap::Invert() {
    const size_t count = block_bytes(height, stride);
    // Padding is complemented too, so a second call restores every byte; SaveBmp depends on that.
    if (count > 0 && data) invert_bytes(count, data);
    return 0;
}

int32_t CABitmap::InvertRect(const InclusiveRect& rect) {
    if (bpp != 1) return -1;
    // An empty rectangle or one off the image succeeds and changes nothing. It has to be caught
    // before ClipBounds, which turns one past the right or bottom into 0, 0, 0, 0, and with
    // inclusive bounds that is the top left pixel.
    if (!data || height <= 0 || stride <= 0 || rect.left > rect.right || rect.top > rect.bottom || rect.right < 0 ||
        rect.bottom < 0 || rect.left >= width || rect.top >= height) {
        return 0;
    }
    InclusiveRect r;
    ClipBounds(rect, &r);
    const int32_t first = r.left / 8, last = r.right / 8;
    // For columns 10 to 20, first is 1 and last is 2; the masks are 0x3F and 0xF8, which cover
    // pixels 10 to 15 and 16 to 20.
    const uint8_t first_mask = keep_right_masks[r.left & 7];
    const uint8_t last_mask = first_bits_masks[r.right & 7];
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        invert_row_span(data + static_cast<ptrdiff_t>(y) * stride, first, last, first_mask, last_mask);
    }
    return 0;
}

void CABitmap::FlipRows() {
    if (!data || height < 2 || stride <= 0) return;
    uint8_t* top = data;
    uint8_t* bottom = data + static_cast<ptrdiff_t>(height - 1) * stride;
    // With five rows, 0 and 4, then 1 and 3 are exchanged; the loop ends when both pointers meet
    // at row 2, so no row is swapped with itself.
    while (top < bottom) {
        swap_blocks(top, bottom, static_cast<size_t>(stride));
        top += stride;
        bottom -= stride;
    }
}

}  // namespace qmv
