// The labelling core: provisional labels for one strip of a window of a
// 1-bit raster, with their equivalences and boxes.
//
//   label_pattern_table, label_carry_table   the half-byte pattern codes
//   label_strip                              one strip, row pair by row pair
//
// The scan looks at the previous and the current row together, four pixels
// at a time: the pattern of a half-byte pair (previous << 4 | current) gives
// the code of its left 2x2 block, or one of fourteen codes that settle the
// commonest whole half-byte patterns in one step; the carry table gives the
// code of the right block. Connectivity is 8-neighbourhood. Boxes are
// touched only where runs begin and end, union-find has no path compression,
// and a strip stops early when the next row could overflow the label table.
#ifndef QMV_SKEW_LABEL_STRIP_H
#define QMV_SKEW_LABEL_STRIP_H

#include <stddef.h>
#include <stdint.h>

#include "bilevel/cabitmap.h"
#include "skew/component_list.h"

namespace qmv {

// A code per half-byte pattern, indexed by (previous half-byte << 4) |
// current half-byte. Block codes are 8 BL + 4 TL + 2 BR + TR of a 2x2 block
// (T previous row, B current row, L and R its two columns).
struct LabelCodeTable {
    int16_t code[256];
    constexpr int16_t operator[](size_t pattern) const { return code[pattern]; }
};
// The left block's code, or a special code 16 to 29 for a whole half-byte.
extern const LabelCodeTable label_pattern_table;
// The right block's code, 0 to 15.
extern const LabelCodeTable label_carry_table;

// A 1-bit raster the scan reads (set bit = ink, bit 7 leftmost).
struct BitRows {
    const uint8_t* data;
    int32_t stride;
};

// The 16-bit label image of the image variant: row y - top, column x - left.
struct LabelImageRows {
    uint8_t* data;
    int32_t stride;
};

// Results of label_strip.
constexpr int32_t strip_reached_end = 0;
constexpr int32_t strip_hit_label_limit = 1;

// Scratch sizes for a window whose bytes span `windowBytes` byte columns.
inline int32_t label_byte_row_entries(int32_t windowBytes) { return 2 * (windowBytes + 1); }
inline int32_t label_row_entries(int32_t windowBytes) { return 2 * (windowBytes + 1) * 8; }

// Labels rows *startRow to bottom of the clipped, non-empty window (left,
// top, right, bottom), all coordinates below 32768. The caller clears the
// label rows and entry 0 of the equivalence table and of the boxes (each
// capacity + 1 entries) before every strip; every label the strip makes
// starts as its own root. rowFlags[y] is the blank-row flag of row y and
// rowFlags[-1] and rowFlags[height] exist. Pixels outside the window are
// masked in the private row copies, never in the raster. When `image` is
// set, the current labels of every window row go into it.
//
// Returns strip_hit_label_limit with *startRow set to the first row of the
// next strip (the last row of this one), or strip_reached_end. Either way
// *provisionalCount receives the labels made, *componentCount the number of
// components, and the equivalence table each label's component number. The
// boxes of components open in the strip's last row are closed by a final
// pass against a blank row, so every component's box bounds its pixels in
// the strip.
int32_t label_strip(const BitRows& source, LabelImageRows* image, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t* startRow, int32_t* provisionalCount, int32_t* componentCount,
                    uint8_t* byteRows, uint16_t* labelRows, const int16_t* rowFlags, uint16_t* equivalences,
                    LabelBox* boxes, int32_t capacity);

// The same scan over a bitmap: the window's edge bytes, in all its rows, are
// masked in the bitmap itself for the call (mask_window_edges into
// edgeSave, 2 * (bottom - top + 1) bytes) and restored before it returns.
// The byte and label rows may be sized by the bitmap's stride: 2 * (stride +
// 1) bytes and 2 * (stride + 1) * 8 labels hold any window of it.
int32_t label_strip(CABitmap* bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t* startRow,
                    int32_t* provisionalCount, int32_t* componentCount, uint8_t* byteRows, uint16_t* labelRows,
                    int16_t* rowFlags, uint16_t* equivalences, LabelBox* boxes, int32_t capacity, uint8_t* edgeSave);
// With a 16-bit label image of the window's size, already created.
int32_t label_strip_to_image(CABitmap* bitmap, CABitmap* labelImage, int32_t left, int32_t top, int32_t right,
                             int32_t bottom, int32_t* startRow, int32_t* provisionalCount, int32_t* componentCount,
                             uint8_t* byteRows, uint16_t* labelRows, int16_t* rowFlags, uint16_t* equivalences,
                             LabelBox* boxes, int32_t capacity, uint8_t* edgeSave);

}  // namespace qmv

#endif  // QMV_SKEW_LABEL_STRIP_H
