// The kernels behind the bit operations of CABitmap. Each works on a plain
// block of `height` rows of `stride` bytes, padding included; a block without
// rows or without bytes in a row is left as it is.
#ifndef QMV_BILEVEL_BIT_OPERATIONS_H
#define QMV_BILEVEL_BIT_OPERATIONS_H

#include <stddef.h>
#include <stdint.h>

#include "bilevel/bitmap_desc.h"

namespace qmv {

// destination[i] ^= source[i].
void xor_bytes(size_t count, const uint8_t* source, uint8_t* destination);
// block[i] = ~block[i].
void invert_bytes(size_t count, uint8_t* block);

// Every row one bit towards bit 7 of its first byte; the row's last bit
// becomes 0.
void shift_bits_left(BitmapDesc* page);
// Every row one bit towards bit 0 of its last byte; the row's first bit
// becomes 0.
void shift_bits_right(BitmapDesc* page);
// Rows one up, the last row cleared.
void shift_rows_up(BitmapDesc* page);
// Rows one down, the first row cleared.
void shift_rows_down(BitmapDesc* page);

// Complements row bytes first..last, the first one through first_mask and
// the last one through last_mask (both masks when they are the same byte).
void invert_row_span(uint8_t* row, int32_t first, int32_t last, uint8_t first_mask, uint8_t last_mask);
// Exchanges two blocks that do not overlap, through a small stack buffer.
void swap_blocks(uint8_t* a, uint8_t* b, size_t count);

}  // namespace qmv

#endif  // QMV_BILEVEL_BIT_OPERATIONS_H
