// Byte tables of 1-bit rows: bit reversal for the right-angle turns, and
// the masks of a byte's pixels from or through a column.
#ifndef QMV_BILEVEL_BIT_TABLES_H
#define QMV_BILEVEL_BIT_TABLES_H

#include <stddef.h>
#include <stdint.h>

namespace qmv {

struct BitReverseTable {
    uint8_t entry[256];
    constexpr uint8_t operator[](size_t v) const { return entry[v]; }
};

// Entry v: v with its bit order reversed (bit 7 <-> bit 0 and so on).
extern const BitReverseTable bit_reverse_table;
// Entry k: 0xFF >> k, the bits from position k (0 = most significant) to the
// byte's end.
extern const uint8_t keep_right_masks[8];
// Entry k: the k + 1 most significant bits.
extern const uint8_t first_bits_masks[8];

}  // namespace qmv

#endif  // QMV_BILEVEL_BIT_TABLES_H
