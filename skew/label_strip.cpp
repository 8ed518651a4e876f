/*
 * Labels the ink of one horizontal strip of a window by comparing each row with the one above it,
 * two or four columns at a time. label_strip copies the window's bytes of both rows, PassScan
 * forms half-byte patterns from them, and table codes pick the step that passes on, creates or
 * unites labels. The state v_ carries the last column from block to block. Some box edges are
 * settled one pass late, so a closing pass against a blank row is needed. Afterwards the parent
 * links become component numbers. The in-place variants mask the bitmap around the same scan.
 */
#include "skew/label_strip.h"

#include <stddef.h>
#include <string.h>

#include "bilevel/bit_tables.h"
#include "skew/component_labels.h"

namespace qmv {
namespace {

// The fourteen half-byte patterns settled in one step, with their codes.
struct SpecialCode {
    uint8_t pattern;
    int16_t code;
};
// The high half of a pattern is the previous row, the low half the current one: 0x3F is 0011 above
// 1111. Codes start at 16 to stay clear of the block codes 0 to 15. kLookaheadOffset and the
// arithmetic in special() depend on this numbering.
constexpr SpecialCode kSpecialCodes[] = {
    {0x00, 16}, {0xFF, 17}, {0x7F, 18}, {0x3F, 19}, {0x1F, 20}, {0x0F, 21}, {0x07, 22},
    {0xF0, 23}, {0x88, 24}, {0xCC, 25}, {0xEE, 26}, {0x11, 27}, {0x33, 28}, {0x77, 29},
};

// prev2 and cur2 hold the block's left pixel in bit 1 and its right in bit 0.
constexpr int16_t block_code(int prev2, int cur2) {
    // Previous pixels 01 above current pixels 10 give 8 + 1 = 9: ink at the lower left and the
    // upper right, which touch diagonally.
    return static_cast<int16_t>(8 * ((cur2 >> 1) & 1) + 4 * ((prev2 >> 1) & 1) + 2 * (cur2 & 1) + (prev2 & 1));
}

// Each entry first gets the code of its left block; the special codes are written second, so that
// they win.
constexpr LabelCodeTable make_pattern_table() {
    LabelCodeTable t{};
    for (int p = 0; p < 256; ++p) t.code[p] = block_code((p >> 6) & 3, (p >> 2) & 3);
    for (const SpecialCode& s : kSpecialCodes) t.code[s.pattern] = s.code;
    return t;
}

// The code of a half-byte's right block. It holds no special codes, as half_byte consults it only
// for patterns that have none.
constexpr LabelCodeTable make_carry_table() {
    LabelCodeTable t{};
    for (int p = 0; p < 256; ++p) t.code[p] = block_code((p >> 4) & 3, p & 3);
    return t;
}

// How far right of a block's first column a run starting in that block can
// see a previous-row label, by the code of what follows the block two
// columns on (the right block, or the next half-byte); 0: nothing visible.
constexpr int8_t kLookaheadOffset[30] = {
    0, 0, 0, 0, 2, 2, 2, 2, 0, 3, 0, 3, 2, 2, 2, 2,  // block codes
    0, 5, 5, 5, 5, 0, 0, 5, 2, 3, 4, 0, 0, 0,        // special codes 16 to 29
};

// One pass of the scan: the previous row's labels are read, the current
// row's written; V is the left-column state 2 * current + previous of the
// column just left of the block at hand.
class PassScan {
public:
    // Both tables are indexed by label and need room for every label made plus entry 0, whose
    // parent must be 0. baseColumn is the bitmap column of the first pixel in the copied bytes.
    PassScan(uint16_t* equivalences, LabelBox* boxes, int32_t baseColumn)
        : parent_(equivalences), boxes_(boxes), base_(baseColumn) {}

    uint16_t made() const { return made_; }

    void run(const uint8_t* prevBytes, const uint8_t* curBytes, int32_t windowBytes, const uint16_t* prevLabels,
             uint16_t* curLabels, int32_t row) {
        above_ = prevLabels;
        here_ = curLabels;
        row_ = static_cast<int16_t>(row);
        v_ = 0;
        for (int32_t b = 0; b < windowBytes; ++b) {
            const int32_t o = 8 * b;
            const uint32_t p = prevBytes[b], c = curBytes[b];
            if ((p | c) == 0) {
                // Blank bytes still end a run that reached the byte's left edge, so its right edge
                // is recorded before the state is reset.
                close_left(o);
                v_ = 0;
                continue;
            }
            // Previous byte 0x3C and current byte 0x0F give high = 0x30 and low = 0xCF, neither of
            // them special. The blocks get the codes 0, 5, 15 and 10: the previous run starts at
            // column 2, passes its label down at column 4, and the current run carries it on to
            // column 7.
            const uint32_t high = (p & 0xF0) | (c >> 4);
            const uint32_t low = ((p & 0x0F) << 4) | (c & 0x0F);
            // After the window's last byte the copies hold a zero byte.
            const uint32_t next = (prevBytes[b + 1] & 0xF0) | (curBytes[b + 1] >> 4);
            half_byte(o, high, low);
            half_byte(o + 4, low, next);
        }
        const int32_t last = 8 * windowBytes - 1;
        // A run that touches the last column has no further block to close it.
        if (v_ == 2) raise_x1(here_[last], last);
    }

private:
    void half_byte(int32_t h, uint32_t pattern, uint32_t nextPattern) {
        const int16_t code = label_pattern_table.code[pattern];
        const int16_t next = label_pattern_table.code[nextPattern];
        if (code < 16) {
            const int16_t right = label_carry_table.code[pattern];
            block(h, code, right);
            block(h + 2, right, next);
        } else {
            special(h, code, next);
        }
    }

    // The block with first column a; `follow` is the code of what starts at
    // a + 2.
    void block(int32_t a, int16_t code, int16_t follow) {
        uint16_t l;
        switch (code) {
        case 0:
            close_left(a);
            v_ = 0;
            return;
        case 1:
            close_left(a);
            // Bottom edges are recorded one pass late: ink of row 7 gets y1 = 7 while row 8 is
            // scanned. If the component goes on, a later pass raises y1 further.
            raise_y1(above_[a + 1], row_ - 1);
            v_ = 1;
            return;
        case 2:
            close_left(a);
            // Column a is blank in both rows, so nothing on the left can touch this pixel; a label
            // can come only from the right.
            l = lookahead(a, follow);
            if (l) {
                lower_x0(l, a + 1);
            } else {
                l = make(a + 1, a + 1);
            }
            here_[a + 1] = l;
            v_ = 2;
            return;
        case 3:
            close_left(a);
            here_[a + 1] = above_[a + 1];
            v_ = 3;
            return;
        case 4:
            if (v_ == 2) {
                unite(above_[a], here_[a - 1]);
            } else if (v_ == 0) {
                // Needed in state 0 only. In states 2 and 3 current ink touches this previous
                // pixel, and in state 1 the previous run has been dealt with further left.
                raise_y1(above_[a], row_ - 1);
            }
            // Completes the box for a pixel that case 8 labelled from its upper left one row
            // earlier: there only column a - 1 was recorded, and column a is added here.
            raise_x1(above_[a], a);
            v_ = 0;
            return;
        case 5:
            if (v_ == 2) {
                unite(above_[a], here_[a - 1]);
            } else if (v_ == 0) {
                raise_y1(above_[a], row_ - 1);
            }
            v_ = 1;
            return;
        case 6:
            // In state 2 the current pixel at a - 1 and the previous one at a touch diagonally and
            // may still carry different labels.
            if (v_ == 2) unite(above_[a], here_[a - 1]);
            here_[a + 1] = above_[a];
            v_ = 2;
            return;
        case 7:
            if (v_ == 2) unite(above_[a], here_[a - 1]);
            here_[a + 1] = above_[a + 1];
            v_ = 3;
            return;
        case 8:
            if (v_ >= 2) {
                l = here_[a - 1];
                raise_x1(l, a);
            } else if (v_ == 1) {
                l = above_[a - 1];
                // Column a itself is left to the next row's pass: case 4 records it when nothing
                // lies below, and otherwise the label moves on to the ink beneath.
                raise_x1(l, a - 1);
            } else {
                l = make(a, a);
            }
            here_[a] = l;
            v_ = 0;
            return;
        case 9:
            l = above_[a + 1];
            here_[a] = l;
            join_run_start(l, a);
            v_ = 1;
            return;
        case 10:
            if (v_ >= 2) {
                l = here_[a - 1];
            } else if (v_ == 1) {
                l = above_[a - 1];
            } else {
                l = lookahead(a, follow);
                if (l) {
                    lower_x0(l, a);
                } else {
                    // The right edge is provisional: state 2 makes the end of the run raise it.
                    l = make(a, a + 1);
                }
            }
            here_[a] = here_[a + 1] = l;
            v_ = 2;
            return;
        case 11:
            l = above_[a + 1];
            here_[a] = here_[a + 1] = l;
            join_run_start(l, a);
            v_ = 3;
            return;
        case 12:
        case 13:
            l = above_[a];
            here_[a] = l;
            // Only state 2 can bring in a foreign label. In states 1 and 3 the previous pixel at a
            // - 1 adjoins the one at a, and an earlier pass has already united those two.
            if (v_ == 2) unite(l, here_[a - 1]);
            v_ = code == 12 ? 0 : 1;
            return;
        case 14:
            l = above_[a];
            here_[a] = here_[a + 1] = l;
            if (v_ == 2) unite(l, here_[a - 1]);
            v_ = 2;
            return;
        default:  // 15
            l = above_[a + 1];
            here_[a] = here_[a + 1] = l;
            if (v_ == 2) unite(l, here_[a - 1]);
            v_ = 3;
            return;
        }
    }

    // A whole half-byte with first column h; `follow` is the code of the
    // next half-byte.
    void special(int32_t h, int16_t code, int16_t follow) {
        uint16_t l;
        switch (code) {
        case 16:
            close_left(h);
            v_ = 0;
            return;
        case 17:
            l = above_[h + 3];
            // One label serves all four pixels even if those above differ, since neighbours in a
            // row have been united by then.
            fill(h, 4, l);
            if (v_ == 2) unite(l, here_[h - 1]);
            v_ = 3;
            return;
        case 18:
        case 19:
        case 20:
            l = above_[h + 3];
            fill(h, 4, l);
            // The current run starts left of the previous ink in this half-byte, so it may meet a
            // second component on the left or widen the box.
            join_run_start(l, h);
            v_ = 3;
            return;
        case 21:
            if (v_ >= 2) {
                l = here_[h - 1];
            } else if (v_ == 1) {
                l = above_[h - 1];
            } else {
                // The last two columns act as the block here, because the lookahead offsets count
                // from two columns before the next half-byte.
                l = lookahead(h + 2, follow);
                if (l) {
                    lower_x0(l, h);
                } else {
                    l = make(h, h + 3);
                }
            }
            fill(h, 4, l);
            v_ = 2;
            return;
        case 22:
            // Column h is blank in both rows, so whatever lies to the left ends here.
            close_left(h);
            l = lookahead(h + 2, follow);
            if (l) {
                lower_x0(l, h + 1);
            } else {
                l = make(h + 1, h + 3);
            }
            fill(h + 1, 3, l);
            v_ = 2;
            return;
        case 23:
            if (v_ == 2) {
                unite(above_[h], here_[h - 1]);
            } else if (v_ == 0) {
                raise_y1(above_[h], row_ - 1);
            }
            v_ = 1;
            return;
        case 24:
        case 25:
        case 26: {
            // Code 25 (0xCC) gives n = 2: columns 0 and 1 are inked in both rows, and the label is
            // read above column 1.
            const int32_t n = code - 23;  // pixels 0 to n-1, under previous pixel n-1
            l = above_[h + n - 1];
            fill(h, n, l);
            if (v_ == 2) unite(l, here_[h - 1]);
            v_ = 0;
            return;
        }
        default: {  // 27, 28, 29: pixels from 3, 2 or 1 to 3 under previous pixel 3
            const int32_t n = code - 26;
            close_left(h);
            // The first current pixel lies directly under the first previous one, so the box needs
            // no widening to the left. Code 28 (0x33) gives n = 2 and fills columns 2 and 3.
            fill(h + 4 - n, n, above_[h + 3]);
            v_ = 3;
            return;
        }
        }
    }

    void fill(int32_t first, int32_t n, uint16_t l) {
        for (int32_t k = 0; k < n; ++k) here_[first + k] = l;
    }

    // A run starting at column a took label l from a previous-row pixel to
    // its right: join it to what lies left of it, or widen the box.
    void join_run_start(uint16_t l, int32_t a) {
        // States 2 and 3 have current ink at a - 1 and state 1 has only previous ink there; in
        // each case that pixel touches column a.
        if (v_ == 0) {
            lower_x0(l, a);
        } else if (v_ == 1) {
            unite(l, above_[a - 1]);
        } else {
            unite(l, here_[a - 1]);
        }
    }

    void close_left(int32_t a) {
        // Only state 2 has to raise the edge: in state 3 there is ink directly above, so the pixel
        // adds no new column.
        if (v_ == 2) raise_x1(here_[a - 1], a - 1);
    }

    uint16_t lookahead(int32_t a, int16_t follow) const {
        // With code 9 following, the run covers a + 1 and a + 2 and touches previous ink at a + 3,
        // hence offset 3. With code 10 nothing is visible yet, so the caller makes a label and the
        // scan unites it later if the run meets previous ink.
        const int32_t offset = kLookaheadOffset[follow];
        return offset ? above_[a + offset] : 0;
    }

    // A new label is its own root: the tables need no clearing beyond the
    // labels made.
    uint16_t make(int32_t x0, int32_t x1) {
        // Counting up first makes 1 the first label, as 0 means no label.
        ++made_;
        parent_[made_] = 0;
        boxes_[made_] = LabelBox{column(x0), row_, column(x1), row_};
        return made_;
    }

    uint16_t root(uint16_t l) const {
        while (parent_[l] != 0) l = parent_[l];
        return l;
    }

    // The larger root is hung below the smaller one, so links always lead to smaller labels and
    // root() comes to an end. If 5 points to 2, uniting 5 and 3 sets parent_[3] = 2. The boxes
    // stay separate here; collect_component_boxes merges them.
    void unite(uint16_t a, uint16_t b) {
        if (a == b) return;
        const uint16_t ra = root(a), rb = root(b);
        if (ra < rb) {
            parent_[rb] = ra;
        } else if (rb < ra) {
            parent_[ra] = rb;
        }
    }

    int16_t column(int32_t relative) const { return static_cast<int16_t>(base_ + relative); }
    void raise_x1(uint16_t l, int32_t relative) {
        if (boxes_[l].x1 < column(relative)) boxes_[l].x1 = column(relative);
    }
    void lower_x0(uint16_t l, int32_t relative) {
        if (boxes_[l].x0 > column(relative)) boxes_[l].x0 = column(relative);
    }
    void raise_y1(uint16_t l, int32_t row) {
        if (boxes_[l].y1 < row) boxes_[l].y1 = static_cast<int16_t>(row);
    }

    uint16_t* parent_;
    LabelBox* boxes_;
    int32_t base_;
    const uint16_t* above_ = nullptr;
    uint16_t* here_ = nullptr;
    int16_t row_ = 0;
    int32_t v_ = 0;
    uint16_t made_ = 0;
};

// The window's bytes of one row with the pixels outside the window cleared,
// followed by a zero byte; a null row gives a blank row.
void copy_window_row(const uint8_t* row, int32_t left, int32_t right, int32_t windowBytes, uint8_t* out) {
    if (!row) {
        memset(out, 0, static_cast<size_t>(windowBytes) + 1);
        return;
    }
    memcpy(out, row + left / 8, static_cast<size_t>(windowBytes));
    // For columns 10 to 21 the copy starts at byte 1: this clears columns 8 and 9, the next line
    // columns 22 and 23. In a window one byte wide both masks apply to the same byte.
    out[0] = static_cast<uint8_t>(out[0] & keep_right_masks[left & 7]);
    out[windowBytes - 1] = static_cast<uint8_t>(out[windowBytes - 1] & first_bits_masks[right & 7]);
    out[windowBytes] = 0;
}

void copy_labels_to_image(const uint16_t* labels, int32_t left, int32_t right, int32_t baseColumn, uint8_t* row) {
    for (int32_t x = left; x <= right; ++x) {
        // Labels are indexed from the byte boundary: with left = 10 the base is 8 and the first
        // label copied is entry 2.
        const uint16_t v = labels[x - baseColumn];
        row[2 * (x - left)] = static_cast<uint8_t>(v & 0xFF);
        row[2 * (x - left) + 1] = static_cast<uint8_t>(v >> 8);
    }
}

}  // namespace

const LabelCodeTable label_pattern_table = make_pattern_table();
const LabelCodeTable label_carry_table = make_carry_table();

// byteRows must hold two rows of window_bytes + 1 bytes, both tables capacity + 1 entries with
// entry 0 cleared by the caller. rowFlags is indexed by bitmap row, not by window row.
int32_t label_strip(const BitRows& source, LabelImageRows* image, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t* startRow, int32_t* provisionalCount, int32_t* componentCount,
                    uint8_t* byteRows, uint16_t* labelRows, const int16_t* rowFlags, uint16_t* equivalences,
                    LabelBox* boxes, int32_t capacity) {
    const int32_t window_bytes = right / 8 - left / 8 + 1;
    const int32_t base_column = (left / 8) * 8;
    // A pass makes at most one new label per run, so at most this many.
    const int32_t labels_per_row = (right - left + 2) / 2;
    // Keeps one row's worth of labels in reserve, so that a pass begun at the limit still fits: a
    // capacity of 1300 with 50 labels per row gives 1250.
    const auto limit = static_cast<uint16_t>(capacity - labels_per_row);
    uint8_t* prev_bytes = byteRows;
    uint8_t* cur_bytes = byteRows + window_bytes + 1;
    uint16_t* prev_labels = labelRows;
    uint16_t* cur_labels = labelRows + label_row_entries(window_bytes) / 2;
    auto row_at = [&](int32_t y) { return source.data + static_cast<ptrdiff_t>(y) * source.stride; };

    PassScan scan(equivalences, boxes, base_column);
    const int32_t first = *startRow;
    int32_t result = strip_reached_end;
    // The extra pass at bottom + 1 has a blank current row and settles the boxes of ink in the
    // last row.
    for (int32_t i = first; i <= bottom + 1; ++i) {
        // At the limit the strip closes against a blank row: that pass makes
        // no label and unites nothing, it only closes the open boxes.
        const bool last = limit < scan.made();
        // The row before the strip's first one counts as blank, so no label of an earlier strip is
        // read here.
        const bool prev_ink = i > first && rowFlags[i - 1] != 0;
        const bool cur_ink = !last && i <= bottom && rowFlags[i] != 0;
        // Cleared even when the scan is skipped, because this row becomes the previous one, and
        // because background pixels must reach the label image as 0.
        memset(cur_labels, 0, static_cast<size_t>(window_bytes) * 8 * sizeof(uint16_t));
        if (prev_ink || cur_ink) {
            copy_window_row(prev_ink ? row_at(i - 1) : nullptr, left, right, window_bytes, prev_bytes);
            copy_window_row(cur_ink ? row_at(i) : nullptr, left, right, window_bytes, cur_bytes);
            scan.run(prev_bytes, cur_bytes, window_bytes, prev_labels, cur_labels, i);
            // The closing passes are left out: they have no labels of their own to store.
            if (image && i <= bottom && !last) {
                copy_labels_to_image(cur_labels, left, right, base_column,
                                     image->data + static_cast<ptrdiff_t>(i - top) * image->stride);
            }
        }
        // The previous row was labelled here and is scanned again as the first row of the next
        // strip. The loop moves on in each strip, as one row alone makes at most labels_per_row
        // labels, which does not exceed the limit.
        if (last) {
            *startRow = i - 1;
            result = strip_hit_label_limit;
            break;
        }
        // Exchanging the pointers turns this row's labels into the previous row's without copying
        // them.
        uint16_t* t = prev_labels;
        prev_labels = cur_labels;
        cur_labels = t;
    }
    *provisionalCount = scan.made();
    *componentCount = resolve_label_equivalences(equivalences, scan.made());
    return result;
}

namespace {

// Changes the bitmap's edge bytes for the length of the scan and puts them back before returning.
// edgeSave needs two bytes for each row from top to bottom, even when *startRow lies further down.
int32_t label_strip_masked(CABitmap* bitmap, LabelImageRows* image, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, int32_t* startRow, int32_t* provisionalCount, int32_t* componentCount,
                           uint8_t* byteRows, uint16_t* labelRows, const int16_t* rowFlags, uint16_t* equivalences,
                           LabelBox* boxes, int32_t capacity, uint8_t* edgeSave) {
    mask_window_edges(bitmap, left, top, right, bottom, edgeSave);
    const int32_t result =
        label_strip(BitRows{bitmap->data, bitmap->stride}, image, left, top, right, bottom, startRow,
                    provisionalCount, componentCount, byteRows, labelRows, rowFlags, equivalences, boxes, capacity);
    restore_window_edges(bitmap, left, top, right, bottom, edgeSave);
    return result;
}

}  // namespace

int32_t label_strip(CABitmap* bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t* startRow,
                    int32_t* provisionalCount, int32_t* componentCount, uint8_t* byteRows, uint16_t* labelRows,
                    int16_t* rowFlags, uint16_t* equivalences, LabelBox* boxes, int32_t capacity, uint8_t* edgeSave) {
    return label_strip_masked(bitmap, nullptr, left, top, right, bottom, startRow, provisionalCount, componentCount,
                              byteRows, labelRows, rowFlags, equivalences, boxes, capacity, edgeSave);
}

// The image must already have its pixels, two bytes per window column. It receives provisional
// labels, stored low byte first; `equivalences` holds their component numbers on return and can be
// passed to relabel_image.
int32_t label_strip_to_image(CABitmap* bitmap, CABitmap* labelImage, int32_t left, int32_t top, int32_t right,
                             int32_t bottom, int32_t* startRow, int32_t* provisionalCount, int32_t* componentCount,
                             uint8_t* byteRows, uint16_t* labelRows, int16_t* rowFlags, uint16_t* equivalences,
                             LabelBox* boxes, int32_t capacity, uint8_t* edgeSave) {
    LabelImageRows image{labelImage->data, labelImage->stride};
    return label_strip_masked(bitmap, &image, left, top, right, bottom, startRow, provisionalCount, componentCount,
                              byteRows, labelRows, rowFlags, equivalences, boxes, capacity, edgeSave);
}

}  // namespace qmv
