// The text-orientation vote: do the text lines of a page run across it or
// down it?
//
//   detect_text_orientation_in_image, detect_text_orientation   the vote
//   vote_scale                          reduction factor and sizes by resolution
//   filter_character_boxes              keep boxes of about character size
//   accumulate_column_extents, accumulate_row_extents   the two projections
//   compare_projection_gaps             one window's vote
//
// The page is OR-reduced so that a character becomes one compact blob. In
// nine windows of two inches square the boxes of character-sized components
// are projected onto the columns and onto the rows, and each projection is
// cut into stretches of two character sizes. Text lines leave empty rows
// between them but few empty columns: a window whose row projection has more
// stretches with an empty entry votes horizontal, the other way vertical.
#ifndef QMV_SKEW_ORIENTATION_VOTE_H
#define QMV_SKEW_ORIENTATION_VOTE_H

#include <stdint.h>

#include "bilevel/cabitmap.h"
#include "skew/component_list.h"

namespace qmv {

constexpr int32_t orientation_horizontal = 1;
constexpr int32_t orientation_vertical = 2;
constexpr int32_t orientation_undecided = 3;

// Quantities of the vote, in pixels of the reduced page.
struct VoteScale {
    int32_t factor;      // reduction: 2 up to 300 dpi, else 4
    int32_t resolution;  // resolution / factor
    int32_t window;      // two inches
    int32_t character;   // about 0.15 inch
};
VoteScale vote_scale(int32_t resolution);

// orientation_horizontal, orientation_vertical, orientation_undecided, or a
// negative value when memory runs out. The window of interest is in page
// pixels; the page is only read. A resolution whose character size is below
// one reduced pixel (under 14 dpi, 0 included) cannot be voted on and gives
// orientation_undecided.
int32_t detect_text_orientation(const CABitmap& page, const OriginSizeRect& window, int32_t resolution);
int32_t detect_text_orientation_in_image(const BitmapDesc& page, const OriginSizeRect& window, int32_t resolution);
// Drops (id = 0) the boxes larger than characters of size c and those that
// lie inside another kept box; of two equal boxes the first stays.
void filter_character_boxes(int32_t c, ComponentBox* first, int32_t count);

// Adds each kept box's height to its columns, or its width to its rows
// (16-bit sums).
void accumulate_column_extents(int32_t count, const ComponentBox* first, uint16_t* columns);
void accumulate_row_extents(int32_t count, const ComponentBox* first, uint16_t* rows);

// Stretches of length `stretch` (the last one shorter) among the n entries
// that contain a 0.
int32_t count_gapped_stretches(const uint16_t* entries, int32_t n, int32_t stretch);

// 1 when the column projection of the window has fewer gapped stretches than
// the row projection, 2 when it has more, 0 on a tie. c must be at least 1.
int32_t compare_projection_gaps(const OriginSizeRect& window, const uint16_t* columns, const uint16_t* rows,
                                int32_t c);
}  // namespace qmv

#endif  // QMV_SKEW_ORIENTATION_VOTE_H
