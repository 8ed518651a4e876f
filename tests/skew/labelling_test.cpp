// Component labelling: the list form, the strips and the label image.
#include <gtest/gtest.h>

#include <string.h>

#include <utility>
#include <vector>

#include "platform/heap.h"
#include "platform/test_hooks.h"
#include "skew/component_labels.h"
#include "skew/label_strip.h"
#include "skew/run_labels.h"
#include "tests/support/bit_page.h"

namespace qmv::testing {
namespace {

// Both corners are inclusive, so a single pixel has x0 == x1 and y0 == y1, and a box is x1 - x0 +
// 1 columns wide. Coordinates are those of the page, not of the window.
struct RefBox {
    int32_t x0, y0, x1, y1;
};

// 8-connected components of the set pixels inside the window, in the order
// of their first pixel in raster order, with their exact boxes.
std::vector<RefBox> flood_components(const CABitmap& b, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The bounds are inclusive, hence the + 1. Callers pass a window already clipped to the page
    // with at least one row and column, since bit_of is read at every position and w * h sizes the
    // map below.
    const int32_t w = right - left + 1, h = bottom - top + 1;
    std::vector<char> seen(static_cast<size_t>(w) * h, 0);
    std::vector<RefBox> out;
    std::vector<std::pair<int32_t, int32_t>> stack;
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            if (!bit_of(b, x, y) || seen[(y - top) * w + (x - left)]) continue;
            RefBox box{x, y, x, y};
            // The stack is empty here, because the loop below drains it for each component, so
            // assign simply restarts it with the seed pixel.
            stack.assign(1, {x, y});
            // A pixel is marked when it is pushed, not when it is popped. Otherwise several
            // neighbours could push the same pixel before its turn came.
            seen[(y - top) * w + (x - left)] = 1;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                box.x0 = std::min(box.x0, px);
                box.x1 = std::max(box.x1, px);
                box.y0 = std::min(box.y0, py);
                box.y1 = std::max(box.y1, py);
                for (int32_t dy = -1; dy <= 1; ++dy) {
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t nx = px + dx, ny = py + dy;
                        // Neighbours outside the window are ignored, so two parts joined only by
                        // ink beyond the window count as two components. The strip reference
                        // relies on this when it floods a few rows at a time.
                        if (nx < left || nx > right || ny < top || ny > bottom) continue;
                        char& s = seen[(ny - top) * w + (nx - left)];
                        // The centre of the 3 x 3 block is visited too, but it is already marked
                        // and drops out here.
                        if (s || !bit_of(b, nx, ny)) continue;
                        s = 1;
                        stack.push_back({nx, ny});
                    }
                }
            }
            // The outer scan reaches a component first at its topmost row and, in that row, its
            // leftmost pixel. The order of this vector is therefore the order of the ids, with
            // element k - 1 standing for id k.
            out.push_back(box);
        }
    }
    return out;
}

// New provisional labels of one pass: a run makes one when no touching
// previous-row pixel is visible at its start (row -1: a blank row).
int32_t new_labels_in_pass(const CABitmap& b, int32_t left, int32_t right, int32_t prevRow, int32_t curRow) {
    // Anything outside the window's columns or on a negative row reads as blank. The range tests
    // come first, so bit_of is never asked for column left - 1, column right + 1 or row -1.
    auto ink = [&](int32_t row, int32_t x) { return row >= 0 && x >= left && x <= right && bit_of(b, x, row); };
    int32_t made = 0;
    for (int32_t s = left; s <= right; ++s) {
        // Only the first column of a run goes on from here. The later columns of the same run have
        // ink to their left and are skipped, so s need not jump past e.
        if (!ink(curRow, s) || ink(curRow, s - 1)) continue;
        int32_t e = s;
        while (ink(curRow, e + 1)) ++e;
        // Half-bytes are counted from column 0 of the page, not from the window's left edge. A run
        // starting at 8 or at 10 gets e4 = 11, and one starting at 11 also gets 11.
        const int32_t e4 = s | 3;  // last column of the run's first half-byte
        bool seen = false;
        // The range starts at s - 1 and may reach e + 1 because corner contact counts as touching.
        for (int32_t x = s - 1; x <= std::min(e + 1, e4); ++x) seen |= ink(prevRow, x);
        // Past the first half-byte just three more columns can be seen, each needing the run to be
        // long enough. For a run 8..13, e4 is 11: columns 7..11, 12 and 13 are looked at, while 15
        // would need e >= 15. Ink above column 14 touches the run's corner but goes unseen, so the
        // run makes a new label.
        if (e >= e4) seen |= ink(prevRow, e4 + 1);
        if (e >= e4 + 1) seen |= ink(prevRow, e4 + 2);
        if (e >= e4 + 4) seen |= ink(prevRow, e4 + 4);
        if (!seen) ++made;
    }
    return made;
}

// The row ranges of the strips a window is labelled in.
std::vector<std::pair<int32_t, int32_t>> strip_rows(const CABitmap& b, int32_t left, int32_t top, int32_t right,
                                                    int32_t bottom) {
    const int32_t capacity = label_capacity(left, top, right, bottom);
    // (right - left + 2) / 2 is the largest number of runs one row can hold, so while the count is
    // at or below the limit another row still fits. With capacity 64000 and 16000 columns, a row
    // holds up to 8000 runs and the limit is 56000.
    const auto limit = static_cast<uint16_t>(capacity - (right - left + 2) / 2);
    std::vector<std::pair<int32_t, int32_t>> strips;
    int32_t s = top;
    for (;;) {
        int32_t made = 0;
        bool stopped = false;
        // The loop goes one step past the last row because the limit is tested before a row is
        // added. The extra step lets the last row's labels trip the limit too, and its own pass is
        // blank and adds nothing.
        for (int32_t i = s; i <= bottom + 1; ++i) {
            if (limit < made) {
                strips.push_back({s, i - 1});
                // The next strip starts again on the last row already labelled, so that row
                // belongs to both strips and its components are listed twice.
                s = i - 1;
                stopped = true;
                break;
            }
            // The first row of a strip has no row above it, even in the middle of the page. A
            // component that crosses into a new strip therefore makes labels there afresh.
            made += new_labels_in_pass(b, left, right, i == s ? -1 : i - 1, i <= bottom ? i : -1);
        }
        if (!stopped) break;
    }
    // The strip that ran to the end was not recorded inside the loop, so it is added here. A
    // window that never trips the limit gives exactly one strip, top..bottom.
    strips.push_back({s, bottom});
    return strips;
}

// The list label_components must give: each strip's components in turn.
std::vector<RefBox> expected_list(const CABitmap& b, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    std::vector<RefBox> all;
    for (const auto& [first, last] : strip_rows(b, left, top, right, bottom)) {
        // Flooding only the strip's own rows cuts a component at the strip's edges, so one that
        // spans two strips yields a box in each, bounded by that strip's rows.
        const auto part = flood_components(b, left, first, right, last);
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The ASSERT macros return from this helper alone, so after a fatal failure here the calling test
// still goes on to its next statement.
void expect_list(const ComponentList& list, const std::vector<RefBox>& want, const InclusiveRect& clipped) {
    EXPECT_EQ(list.left, clipped.left);
    EXPECT_EQ(list.top, clipped.top);
    EXPECT_EQ(list.right, clipped.right);
    EXPECT_EQ(list.bottom, clipped.bottom);
    EXPECT_EQ(list.reserved, 0);
    ASSERT_EQ(list.count, static_cast<int32_t>(want.size()));
    ASSERT_NE(list.boxes, nullptr);
    // Entry 0 of the array is an all-zero placeholder. Real entries run from 1 to count, which is
    // why the array exists even for an empty list.
    const ComponentBox zero{};
    EXPECT_EQ(memcmp(&list.boxes[0], &zero, sizeof zero), 0);
    int32_t area = 0;
    for (int32_t k = 1; k <= list.count; ++k) {
        const ComponentBox& got = list.boxes[k];
        // The list counts from 1 and the reference vector from 0, so entry k is compared with
        // element k - 1.
        const RefBox& w = want[k - 1];
        ASSERT_EQ(got.x0, w.x0) << "entry " << k;
        ASSERT_EQ(got.y0, w.y0) << "entry " << k;
        ASSERT_EQ(got.x1, w.x1) << "entry " << k;
        ASSERT_EQ(got.y1, w.y1) << "entry " << k;
        ASSERT_EQ(got.id, k);
        ASSERT_EQ(got.reserved, 0);
        // The width is rounded up to whole bytes: x1 - x0 + 8 is the column count plus 7. A box
        // 3..12 by 0..4 gives (9 + 8) / 8 = 2 bytes times 5 rows = 10. An empty list leaves the
        // maximum at 0.
        area = std::max(area, ((w.x1 - w.x0 + 8) / 8) * (w.y1 - w.y0 + 1));
    }
    EXPECT_EQ(list.max_byte_area, area);
}

// Bits are only ever set, so earlier ink stays. One number is drawn per pixel in raster order, so
// changing the page size or the order of calls changes every later page of the same generator.
void fill_random(CABitmap& b, TestRandom& rnd, double density) {
    for (int32_t y = 0; y < b.height; ++y) {
        for (int32_t x = 0; x < b.width; ++x) {
            if (rnd.unit() < density) set_bit(b, x, y);
        }
    }
}

TEST(LabelComponents, MatchesFloodFillOnRandomWindows) {
    TestRandom rnd(7);
    for (int32_t round = 0; round < 400; ++round) {
        CABitmap b;
        const int32_t width = 1 + rnd.below(90), height = 1 + rnd.below(40);
        ASSERT_EQ(b.Create(width, height, 1, 0), 0);
        fill_random(b, rnd, 0.05 + 0.7 * rnd.unit());
        // Fill some row padding too: it lies outside every window.
        for (int32_t y = 0; y < height; y += 3) b.data[y * b.stride + b.stride - 1] |= 0x01;
        InclusiveRect window;
        // The corners may fall before the first or after the last row and column, and right may
        // come out left of left, so clipping and inverted windows are both met.
        window.Set(rnd.below(width + 4) - 4, rnd.below(height + 3) - 3, rnd.below(width + 6), rnd.below(height + 4));
        InclusiveRect clipped;
        b.ClipBounds(window, &clipped);
        // The flood fill needs at least one pixel position, so windows that clip to nothing are
        // skipped here. WindowsWithoutPixels covers them with fixed cases.
        if (clipped.right < clipped.left || clipped.bottom < clipped.top) continue;
        const auto before = bytes_of(b);
        ComponentList list{};
        ASSERT_EQ(label_components(b, &list, window), 0);
        // The reference is a single flood over the whole window, without strips, so these pages
        // must stay small enough to be labelled in one strip.
        expect_list(list, flood_components(b, clipped.left, clipped.top, clipped.right, clipped.bottom), clipped);
        EXPECT_EQ(bytes_of(b), before) << "the bitmap is only read";
        free_component_list(&list);
    }
}

TEST(LabelComponents, SmallExamples) {
    CABitmap b;
    ASSERT_EQ(b.Create(16, 3, 1, 0), 0);
    set_bit(b, 5, 0);
    set_bit(b, 1, 2);
    set_bit(b, 9, 2);
    ComponentList list{};
    ASSERT_EQ(label_all_components(b, &list), 0);
    ASSERT_EQ(list.count, 3);
    // Ids follow the first pixel by row and then by column. (5, 0) comes before (1, 2) although it
    // lies further right.
    const int32_t want[3][2] = {{5, 0}, {1, 2}, {9, 2}};
    for (int32_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(list.boxes[k].x0, want[k - 1][0]);
        EXPECT_EQ(list.boxes[k].x1, want[k - 1][0]);
        EXPECT_EQ(list.boxes[k].y0, want[k - 1][1]);
        EXPECT_EQ(list.boxes[k].y1, want[k - 1][1]);
        EXPECT_EQ(list.boxes[k].id, k);
    }
    free_component_list(&list);
    // Freeing also clears the pointer, so the list does not keep a dangling address.
    EXPECT_EQ(list.boxes, nullptr);

    ComponentBox area[2] = {};
    area[1] = ComponentBox{3, 0, 12, 4, 1, 0};
    EXPECT_EQ(max_component_byte_area(1, area), 10);
    // The count decides what is looked at: entry 1 is filled in, but with count 0 it does not
    // contribute.
    EXPECT_EQ(max_component_byte_area(0, area), 0);
    EXPECT_EQ(label_capacity(0, 0, 99, 49), 1300);
    // A large window does not get a capacity in proportion to its size but the fixed upper bound.
    EXPECT_EQ(label_capacity(0, 0, 599, 599), kLabelCapacityCap);
}

TEST(LabelComponents, CornerTouchesJoinAcrossByteAndHalfByteBoundaries) {
    // Diagonal staircases crossing columns 3|4 and 7|8, in both directions.
    for (int32_t start : {2, 3, 6, 7}) {
        for (int32_t dir : {1, -1}) {
            CABitmap b;
            ASSERT_EQ(b.Create(24, 4, 1, 0), 0);
            // Starting one column further right makes the leftward staircase's first step cross
            // the same pair of columns as the rightward one. For start 3 the pixels are 3, 4, 5
            // going right and 4, 3, 2 going left, so both first steps cross 3|4.
            const int32_t x0 = dir > 0 ? start : start + 1;
            set_bit(b, x0, 0);
            set_bit(b, x0 + dir, 1);
            set_bit(b, x0 + 2 * dir, 2);
            ComponentList list{};
            ASSERT_EQ(label_all_components(b, &list), 0);
            EXPECT_EQ(list.count, 1) << start << " " << dir;
            free_component_list(&list);
        }
    }
}

TEST(LabelComponents, WindowsWithoutPixels) {
    CABitmap b;
    ASSERT_EQ(b.Create(20, 10, 1, 0), 0);
    // This single pixel sits where the window to the right of the page collapses to, which is why
    // that case alone expects one component.
    set_bit(b, 0, 0);
    struct Case {
        InclusiveRect window;
        int32_t count;
        InclusiveRect reported;
    };
    // The reported rectangle is the clipped one even when it is inverted: for the window wholly
    // left, right is -2 while left is 0.
    const Case cases[] = {
        {{2, 2, 9, 9}, 0, {2, 2, 9, 9}},         // blank inside
        {{25, 0, 30, 5}, 1, {0, 0, 0, 0}},       // right of the bitmap: clips to pixel (0, 0)
        {{-9, 0, -2, 5}, 0, {0, 0, -2, 5}},      // wholly left: nothing is labelled
        {{0, -8, 5, -1}, 0, {0, 0, 5, -1}},      // wholly above
    };
    // The count is taken after the page exists, so the page's own memory cannot disturb the
    // comparison at the end.
    const long blocks = test_hooks::live_heap_blocks();
    for (const Case& c : cases) {
        ComponentList list{};
        ASSERT_EQ(label_components(b, &list, c.window), 0);
        EXPECT_EQ(list.count, c.count);
        // An array is handed over even when count is 0, so a list must be freed after every
        // success, not only when it has entries.
        ASSERT_NE(list.boxes, nullptr);
        EXPECT_EQ(list.boxes[0].id, 0);
        // Comparing with the count works because the only component here is one pixel, whose byte
        // area is (0 + 8) / 8 * 1 = 1, while an empty list has 0.
        EXPECT_EQ(list.max_byte_area, c.count);
        EXPECT_EQ(list.left, c.reported.left);
        EXPECT_EQ(list.top, c.reported.top);
        EXPECT_EQ(list.right, c.reported.right);
        EXPECT_EQ(list.bottom, c.reported.bottom);
        free_component_list(&list);
    }
    // A bitmap on which Create was never called is accepted and gives an empty list rather than an
    // error.
    CABitmap empty;
    ComponentList list{};
    EXPECT_EQ(label_all_components(empty, &list), 0);
    EXPECT_EQ(list.count, 0);
    free_component_list(&list);
    EXPECT_EQ(test_hooks::live_heap_blocks(), blocks);
}

TEST(LabelComponents, RefusesCoordinatesBeyondSixteenBits) {
    CABitmap b;
    // A width of 32769 makes 32768 the last column, one more than a signed 16-bit coordinate can
    // hold.
    ASSERT_EQ(b.Create(32769, 2, 1, 0), 0);
    set_bit(b, 32768, 1);
    set_bit(b, 32767, 0);
    ComponentList list{};
    EXPECT_EQ(label_all_components(b, &list), -1);
    const ComponentList zero{};
    // On refusal the list is left all zero, so there is nothing for the caller to free.
    EXPECT_EQ(memcmp(&list, &zero, sizeof list), 0);
    InclusiveRect window;
    // The refusal depends on the window, not on the page: the same page is accepted when the
    // window ends at column 32767. The pixel at 32768 touches the one at 32767 by a corner but
    // lies outside, so one component remains.
    window.Set(32000, 0, 32767, 1);
    ASSERT_EQ(label_components(b, &list, window), 0);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.boxes[1].x0, 32767);
    free_component_list(&list);
}

TEST(LabelComponents, InImageTakesOriginAndSize) {
    CABitmap b;
    ASSERT_EQ(b.Create(30, 12, 1, 0), 0);
    TestRandom rnd(3);
    fill_random(b, rnd, 0.3);
    BitmapDesc page;
    b.ExportRecord(&page);
    const OriginSizeRect window{4, 2, 17, 9};
    ComponentList list{};
    ASSERT_EQ(label_components_in_image(page, &window, &list), 0);
    // Origin and size become inclusive corners: 4 + 17 - 1 = 20 and 2 + 9 - 1 = 10.
    expect_list(list, flood_components(b, 4, 2, 20, 10), InclusiveRect{4, 2, 20, 10});
    free_component_list(&list);
    // A null window stands for the whole page, here columns 0..29 and rows 0..11.
    ASSERT_EQ(label_components_in_image(page, nullptr, &list), 0);
    expect_list(list, flood_components(b, 0, 0, 29, 11), InclusiveRect{0, 0, 29, 11});
    free_component_list(&list);
    // A size that runs past the largest coordinate reaches to the last column.
    const OriginSizeRect past_end{25, 3, INT32_MAX, INT32_MAX};
    // 25 + INT32_MAX does not fit in an int32_t, so the end has to be limited to the page without
    // forming that sum in 32 bits. A wrapped, negative end would give an empty window.
    ASSERT_EQ(label_components_in_image(page, &past_end, &list), 0);
    expect_list(list, flood_components(b, 25, 3, 29, 11), InclusiveRect{25, 3, 29, 11});
    free_component_list(&list);
}

// Runs label_strip over a whole bitmap as one strip, with tables that hold
// leftovers everywhere but in entry 0 (a strip sets up the labels it makes).
struct StripRun {
    // provisional counts the labels made during the scan, components what remains once touching
    // labels are joined, so the first can be larger than the second.
    int32_t result, provisional, components, next_start;
};
StripRun run_one_strip(const CABitmap& b) {
    const int32_t right = b.width - 1, bottom = b.height - 1;
    const int32_t capacity = label_capacity(0, 0, right, bottom);
    const int32_t bytes = right / 8 + 1;
    // There is one spare zero entry at each end. Passing data() + 1 makes index -1 and index
    // height valid and blank, so the rows above and below the page can be looked up without a
    // special case.
    std::vector<int16_t> flags(b.height + 2, 0);
    std::vector<uint8_t> byte_rows(label_byte_row_entries(bytes));
    std::vector<uint16_t> label_rows(label_row_entries(bytes), 0);
    // Labels run from 1 to capacity and 0 means no label, hence capacity + 1 entries. The rubbish
    // values would show up in the results if the strip used a label's entry before setting it.
    std::vector<uint16_t> table(capacity + 1, 0xBEEF);
    std::vector<LabelBox> boxes(capacity + 1, LabelBox{77, 77, 3, 3});
    table[0] = 0;
    boxes[0] = LabelBox{};
    // The row flags must be filled before label_strip runs, because it takes them as input. Left
    // at zero, they would present each row as blank.
    mark_nonblank_rows(b, 0, flags.data() + 1, 0, right, bottom);
    StripRun run{};
    run.next_start = 0;
    run.result = label_strip(BitRows{b.data, b.stride}, nullptr, 0, 0, right, bottom, &run.next_start,
                             &run.provisional, &run.components, byte_rows.data(), label_rows.data(),
                             flags.data() + 1, table.data(), boxes.data(), capacity);
    return run;
}

TEST(LabelStrip, PatternTablesGiveBlockCodesOrTheSpecialCodes) {
    struct Special {
        int32_t pattern, code;
    };
    // Plain block codes take four bits and lie in 0..15, so the special codes start at 16 and
    // cannot collide with them.
    const Special specials[] = {
        {0x00, 16}, {0xFF, 17}, {0x7F, 18}, {0x3F, 19}, {0x1F, 20}, {0x0F, 21}, {0x07, 22},
        {0xF0, 23}, {0x88, 24}, {0xCC, 25}, {0xEE, 26}, {0x11, 27}, {0x33, 28}, {0x77, 29},
    };
    // 8 BL + 4 TL + 2 BR + TR of the block whose left column is half-byte bit `left_bit`.
    auto block_code = [](int32_t pattern, int32_t left_bit) {
        // The high half of the pattern is the upper row and the low half the lower row, with bit 3
        // as the leftmost column. For 0x48 and left_bit 3, above is 0100 and below is 1000: BL
        // gives 8 and TR gives 1, so the code is 9.
        const int32_t above = pattern >> 4, below = pattern & 15;
        return 8 * ((below >> left_bit) & 1) + 4 * ((above >> left_bit) & 1) + 2 * ((below >> (left_bit - 1)) & 1) +
               ((above >> (left_bit - 1)) & 1);
    };
    for (int32_t p = 0; p < 256; ++p) {
        int32_t want = block_code(p, 3);
        for (const Special& s : specials) {
            if (s.pattern == p) want = s.code;
        }
        EXPECT_EQ(label_pattern_table[p], want) << p;
        // The carry table describes the right-hand pair of columns, bits 1 and 0, and has no
        // special codes: 0x88 gives 0 here although the other table holds 24 for it.
        EXPECT_EQ(label_carry_table[p], block_code(p, 1)) << p;
    }
}

TEST(LabelStrip, ARunTakesOnlyALabelVisibleAtItsStart) {
    struct Case {
        int32_t run_first, run_last, above, labels;
    };
    // Each row is the run's first and last column, the column of the one pixel above, and the
    // labels expected. The pixel above always makes one. For 8..15 under 14 the run does not see
    // it and makes a second, while under 15 it does, since a run that covers its second half-byte
    // looks at that half-byte's last column.
    const Case cases[] = {
        {8, 13, 14, 2}, {8, 15, 14, 2}, {8, 15, 15, 1}, {8, 11, 12, 1},
        {8, 12, 13, 1}, {8, 16, 16, 2}, {10, 13, 13, 1},
    };
    for (const Case& c : cases) {
        CABitmap b;
        ASSERT_EQ(b.Create(32, 2, 1, 0), 0);
        set_bit(b, c.above, 0);
        for (int32_t x = c.run_first; x <= c.run_last; ++x) set_bit(b, x, 1);
        const StripRun run = run_one_strip(b);
        EXPECT_EQ(run.result, strip_reached_end);
        EXPECT_EQ(run.provisional, c.labels) << c.run_first << ".." << c.run_last << " under " << c.above;
        // Each upper pixel touches its run, at least by a corner, so two provisional labels must
        // still end up joined into one component.
        EXPECT_EQ(run.components, 1);
    }
}

TEST(LabelStrip, ProvisionalLabelsFollowTheVisibilityRuleOnRandomPages) {
    TestRandom rnd(11);
    for (int32_t round = 0; round < 300; ++round) {
        CABitmap b;
        const int32_t width = 1 + rnd.below(70), height = 1 + rnd.below(24);
        ASSERT_EQ(b.Create(width, height, 1, 0), 0);
        fill_random(b, rnd, 0.1 + 0.8 * rnd.unit());
        int32_t want = 0;
        // The passes mirror those of a single strip: the first has a blank row above it, and the
        // closing one at i == height has a blank current row and adds nothing.
        for (int32_t i = 0; i <= height; ++i) {
            want += new_labels_in_pass(b, 0, width - 1, i - 1, i < height ? i : -1);
        }
        const StripRun run = run_one_strip(b);
        EXPECT_EQ(run.provisional, want) << width << "x" << height;
        // However many provisional labels were made, joining them must arrive at the flood fill's
        // count.
        EXPECT_EQ(run.components, static_cast<int32_t>(flood_components(b, 0, 0, width - 1, height - 1).size()));
    }
}

TEST(RunLabels, RunsAreCountedInsideTheWindowOnly) {
    TestRandom rnd(21);
    for (int32_t round = 0; round < 200; ++round) {
        CABitmap b;
        const int32_t width = 1 + rnd.below(150), height = 1 + rnd.below(12);
        ASSERT_EQ(b.Create(width, height, 1, 0), 0);
        fill_random(b, rnd, rnd.unit());
        const int32_t left = rnd.below(width), right = left + rnd.below(width - left);
        const int32_t top = rnd.below(height), bottom = top + rnd.below(height - top);
        int64_t want = 0;
        for (int32_t y = top; y <= bottom; ++y) {
            // The window's first column starts a run whenever it has ink, even if the run really
            // began further left outside the window. Ink to the right of the window is not looked
            // at.
            for (int32_t x = left; x <= right; ++x) want += bit_of(b, x, y) && (x == left || !bit_of(b, x - 1, y));
        }
        EXPECT_EQ(count_window_runs(b, left, top, right, bottom), want) << width << " " << left << ".." << right;
    }
}

TEST(RunLabels, RunsBoundTheLabelsOfTheStripScan) {
    // A window labelled by runs must be one the strip scan labels in one
    // strip: the scan makes at most one label per run.
    TestRandom rnd(22);
    for (int32_t round = 0; round < 300; ++round) {
        CABitmap b;
        const int32_t width = 1 + rnd.below(70), height = 1 + rnd.below(24);
        ASSERT_EQ(b.Create(width, height, 1, 0), 0);
        fill_random(b, rnd, rnd.unit());
        const StripRun run = run_one_strip(b);
        EXPECT_LE(run.provisional, count_window_runs(b, 0, 0, width - 1, height - 1)) << width << "x" << height;
    }
}

TEST(RunLabels, WindowsWithMoreRunsThanLabelsAreLeftToTheStripScan) {
    CABitmap b;
    ASSERT_EQ(b.Create(40, 3, 1, 0), 0);
    for (int32_t x = 0; x < 40; x += 2) set_bit(b, x, 1);  // 20 runs
    const long blocks = test_hooks::live_heap_blocks();
    ComponentBox* boxes = nullptr;
    // The -1 is a marker: when the window is left to the strip scan, both outputs must come back
    // exactly as they went in.
    int32_t count = -1;
    EXPECT_EQ(label_window_by_runs(b, 0, 0, 39, 2, 19, &boxes, &count), runs_too_many);
    EXPECT_EQ(boxes, nullptr);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(test_hooks::live_heap_blocks(), blocks);
    // The limit is inclusive, so 20 runs are accepted with room for 20 labels and refused with
    // room for 19.
    ASSERT_EQ(label_window_by_runs(b, 0, 0, 39, 2, 20, &boxes, &count), runs_labelled);
    ASSERT_EQ(count, 20);
    for (int32_t k = 1; k <= 20; ++k) {
        EXPECT_EQ(boxes[k].x0, 2 * (k - 1));
        EXPECT_EQ(boxes[k].x1, 2 * (k - 1));
        EXPECT_EQ(boxes[k].y0, 1);
        EXPECT_EQ(boxes[k].id, k);
    }
    // On success the array belongs to the caller, who releases it with heap_free.
    heap_free(boxes);
}

// A 16000 x 16 bitmap with isolated pixels at every even column of every
// even row: 8000 labels a row, more than one strip of capacity 64000 holds.
// Returns what Create returned.
int32_t make_dot_grid(CABitmap& b) {
    const int32_t created = b.Create(16000, 16, 1, 0);
    if (created != 0) return created;
    // Steps of two leave a blank row and column between pixels, so no two touch even by a corner
    // and each is its own component: 8 rows of 8000, or 64000 in all.
    for (int32_t y = 0; y < 16; y += 2) {
        for (int32_t x = 0; x < 16000; x += 2) set_bit(b, x, y);
    }
    return 0;
}

TEST(LabelComponents, LimitStartsANewStripOnTheLastRow) {
    // The first strip of the dot grid ends before row 15 and the second
    // lists row 14 again.
    CABitmap b;
    ASSERT_EQ(make_dot_grid(b), 0);
    ComponentList list{};
    ASSERT_EQ(label_all_components(b, &list), 0);
    // After row 12 the count is 56000, which equals the limit and does not exceed it, so row 14 is
    // still added and makes it 64000. The strip then stops before row 15 and the next begins at
    // row 14: 64000 + 8000 = 72000 entries for 64000 pixels.
    ASSERT_EQ(list.count, 72000);
    // Ids carry on across strips instead of restarting, so the repeated row takes 64001 onwards.
    for (int32_t k = 64001; k <= 72000; ++k) {
        const ComponentBox& box = list.boxes[k];
        ASSERT_EQ(box.id, k);
        ASSERT_EQ(box.y0, 14);
        ASSERT_EQ(box.y1, 14);
        ASSERT_EQ(box.x0, 2 * (k - 64001));
        ASSERT_EQ(box.x1, box.x0);
    }
    EXPECT_EQ(list.boxes[64000].y0, 14);
    free_component_list(&list);
}

TEST(LabelComponents, StripsMatchTheReferenceAndCloseOpenBoxes) {
    // A dense dot pattern forces several strips; vertical lines and blobs
    // cross the strip boundaries and must be bounded in every strip.
    TestRandom rnd(5);
    CABitmap b;
    ASSERT_EQ(b.Create(620, 640, 1, 0), 0);
    for (int32_t y = 0; y < 640; y += 2) {
        for (int32_t x = 0; x < 620; x += 2) {
            if (rnd.unit() < 0.97) set_bit(b, x, y);
        }
    }
    // The lines run from row 3 to row 636, beyond the window's rows 5..630, so they are still open
    // at every strip boundary and at the window's own edges. Being on odd columns, they also join
    // the dots on either side.
    for (int32_t x : {11, 101, 333, 601}) {
        for (int32_t y = 3; y < 637; ++y) set_bit(b, x, y);
    }
    for (int32_t k = 0; k < 40; ++k) {
        const int32_t cx = rnd.below(600), cy = rnd.below(620);
        for (int32_t y = cy; y < cy + 9; ++y) {
            // The bound is drawn again for each x, which gives the blobs ragged right edges. The
            // furthest column is 599 + 11 = 610 and the furthest row 619 + 8 = 627, so they stay
            // on the page.
            for (int32_t x = cx; x < cx + 1 + rnd.below(12); ++x) set_bit(b, x, y);
        }
    }
    InclusiveRect window;
    window.Set(3, 5, 605, 630);
    const auto strips = strip_rows(b, 3, 5, 605, 630);
    // Without this the test could pass while exercising one strip only. The window holds about 313
    // * 301 * 0.97, or some 91000, dots, well above what one strip takes.
    ASSERT_GE(strips.size(), 2u);
    ComponentList list{};
    ASSERT_EQ(label_components(b, &list, window), 0);
    // The window lies wholly inside the page, so it serves as its own clipped rectangle.
    expect_list(list, expected_list(b, 3, 5, 605, 630), window);
    free_component_list(&list);
}

TEST(LabelComponents, FailuresReleaseEverything) {
    CABitmap b;
    ASSERT_EQ(make_dot_grid(b), 0);
    const auto before = bytes_of(b);
    const long blocks = test_hooks::live_heap_blocks();
    int32_t failures = 0;
    // Each round lets one more allocation succeed before one fails, until the whole call gets
    // through. Every point of failure is therefore visited once, without having to know their
    // number beforehand.
    for (int32_t n = 0;; ++n) {
        test_hooks::fail_heap_alloc_after(n);
        ComponentList list;
        // The list starts as rubbish, so a zero list after a failure has to be the callee's own
        // work, and the callee must not read or free what was in it.
        memset(&list, 0x5A, sizeof list);
        const int32_t result = label_all_components(b, &list);
        // The hook is switched off before the checks, since those and the next round may allocate
        // as well.
        test_hooks::reset();
        if (result == 0) {
            EXPECT_EQ(list.count, 72000);
            free_component_list(&list);
            break;
        }
        ++failures;
        EXPECT_EQ(result, -1);
        const ComponentList zero{};
        EXPECT_EQ(memcmp(&list, &zero, sizeof list), 0);
        EXPECT_EQ(test_hooks::live_heap_blocks(), blocks) << "allocation " << n;
        EXPECT_EQ(bytes_of(b), before);
    }
    EXPECT_EQ(failures, 7);  // five scratch blocks, then the array grown once per strip
    EXPECT_EQ(test_hooks::live_heap_blocks(), blocks);
}

// ---- label image ----

uint16_t label_at(const CABitmap& image, int32_t x, int32_t y) {
    // Coordinates are relative to the image, whose (0, 0) is the window's top left corner, so
    // callers subtract the window's origin. Each pixel takes two bytes, low byte first; reading
    // them singly needs no alignment.
    const uint8_t* p = image.data + static_cast<size_t>(y) * image.stride + 2 * x;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

TEST(MaskWindowEdges, ClearsOutsidePixelsOfTheEdgeBytesAndRestoresThem) {
    struct Case {
        int32_t left, right;
        uint8_t first_byte, last_byte;  // what 0xFF becomes at left / 8 and right / 8
    };
    // The highest bit is the leftmost column. For 3..12 the first byte loses columns 0..2 (0xFF >>
    // 3 = 0x1F) and the last keeps columns 8..12 (0xF8). For 10..13 both edges share a byte, so
    // both cuts apply: 0x3F & 0xFC = 0x3C.
    const Case cases[] = {
        {3, 12, 0x1F, 0xF8}, {10, 13, 0x3C, 0x3C}, {0, 15, 0xFF, 0xFF}, {5, 5, 0x04, 0x04}, {8, 23, 0xFF, 0xFF},
    };
    for (const Case& c : cases) {
        CABitmap b;
        ASSERT_EQ(b.Create(32, 4, 1, 0), 0);
        memset(b.data, 0xFF, static_cast<size_t>(b.size));
        b.data[2 * b.stride + c.left / 8] = 0x5A;  // a row that is not all ink
        const auto before = bytes_of(b);
        const int32_t top = 1, bottom = 2, rows = bottom - top + 1;
        // The buffer holds the left edge byte of every row first and then the right edge byte of
        // every row, so it needs two bytes per row.
        std::vector<uint8_t> save(2 * rows, 0);
        mask_window_edges(&b, c.left, top, c.right, bottom, save.data());
        for (int32_t k = 0; k < rows; ++k) {
            const int32_t y = top + k;
            EXPECT_EQ(save[k], before[y * b.stride + c.left / 8]) << c.left << " row " << y;
            // When both edges fall in one byte, this copy must also hold the original value. It
            // has to be saved before the left cut is applied, or restoring would bring back a
            // half-masked byte.
            EXPECT_EQ(save[rows + k], before[y * b.stride + c.right / 8]) << c.right << " row " << y;
        }
        EXPECT_EQ(b.data[1 * b.stride + c.left / 8], c.first_byte) << c.left << ".." << c.right;
        EXPECT_EQ(b.data[1 * b.stride + c.right / 8], c.last_byte) << c.left << ".." << c.right;
        EXPECT_EQ(b.data[0 * b.stride + c.left / 8], 0xFF) << "rows outside the window stay";
        EXPECT_EQ(b.data[3 * b.stride + c.right / 8], 0xFF) << "rows outside the window stay";
        restore_window_edges(&b, c.left, top, c.right, bottom, save.data());
        EXPECT_EQ(bytes_of(b), before) << c.left << ".." << c.right;
    }
}

TEST(LabelStrip, BitmapFormMasksTheEdgesInPlaceAndGivesTheSameLabels) {
    // Ink fills the edge bytes outside the window too; scratch sized by the
    // bitmap's stride.
    TestRandom rnd(17);
    for (int32_t round = 0; round < 40; ++round) {
        CABitmap b;
        const int32_t width = 20 + rnd.below(60), height = 2 + rnd.below(20);
        ASSERT_EQ(b.Create(width, height, 1, 0), 0);
        fill_random(b, rnd, 0.2 + 0.6 * rnd.unit());
        // left stays in the first half of the page and right in the second, so the window is never
        // empty.
        const int32_t left = rnd.below(width / 2), right = width / 2 + rnd.below(width - width / 2);
        const int32_t top = rnd.below(height), bottom = top + rnd.below(height - top);
        const auto before = bytes_of(b);
        const int32_t capacity = label_capacity(left, top, right, bottom);
        std::vector<int16_t> flags(b.height + 2, 0);
        std::vector<uint8_t> byte_rows(2 * (b.stride + 1));
        std::vector<uint16_t> label_rows(2 * (b.stride + 1) * 8, 0);
        std::vector<uint16_t> table(capacity + 1, 0);
        std::vector<LabelBox> boxes(capacity + 1, LabelBox{});
        std::vector<uint8_t> save(2 * (bottom - top + 1));
        mark_nonblank_rows(b, top, flags.data() + 1, left, right, bottom);
        int32_t start = top, provisional = -1, components = -1;
        CABitmap image;
        ASSERT_EQ(image.Create(right - left + 1, bottom - top + 1, 16, 0), 0);
        const int32_t result = label_strip_to_image(&b, &image, left, top, right, bottom, &start, &provisional,
                                                    &components, byte_rows.data(), label_rows.data(),
                                                    flags.data() + 1, table.data(), boxes.data(), capacity, save.data());
        EXPECT_EQ(result, strip_reached_end);
        // A strip that reaches the end leaves the start row as it was; there is no further strip
        // to begin.
        EXPECT_EQ(start, top);
        EXPECT_EQ(bytes_of(b), before) << "edge bytes restored";
        EXPECT_EQ(components, static_cast<int32_t>(flood_components(b, left, top, right, bottom).size()));
        // The image holds provisional labels here; each set pixel has one.
        for (int32_t y = top; y <= bottom; ++y) {
            for (int32_t x = left; x <= right; ++x) {
                const uint16_t v = label_at(image, x - left, y - top);
                // Image coordinates are relative to the window while bit_of takes page
                // coordinates, hence the subtraction on one side only.
                ASSERT_EQ(v != 0, bit_of(b, x, y)) << x << "," << y;
                ASSERT_LE(v, provisional);
            }
        }
        // The scratch is cleared so that nothing the first form left behind can help the second to
        // the same counts. The row flags are not marked again, because the window and the page are
        // unchanged.
        std::fill(label_rows.begin(), label_rows.end(), uint16_t{0});
        std::fill(table.begin(), table.end(), uint16_t{0});
        std::fill(boxes.begin(), boxes.end(), LabelBox{});
        int32_t again_provisional = -1, again_components = -1;
        start = top;
        EXPECT_EQ(label_strip(&b, left, top, right, bottom, &start, &again_provisional, &again_components,
                              byte_rows.data(), label_rows.data(), flags.data() + 1, table.data(), boxes.data(),
                              capacity, save.data()),
                  strip_reached_end);
        EXPECT_EQ(again_provisional, provisional);
        EXPECT_EQ(again_components, components);
        EXPECT_EQ(bytes_of(b), before);
    }
}

TEST(LabelImage, HoldsEachPixelsComponentId) {
    TestRandom rnd(21);
    for (int32_t round = 0; round < 150; ++round) {
        CABitmap b;
        const int32_t width = 1 + rnd.below(60), height = 1 + rnd.below(30);
        ASSERT_EQ(b.Create(width, height, 1, 0), 0);
        fill_random(b, rnd, 0.1 + 0.6 * rnd.unit());
        InclusiveRect window;
        window.Set(rnd.below(width) - 2, rnd.below(height) - 2, rnd.below(width + 3), rnd.below(height + 3));
        InclusiveRect w;
        b.ClipBounds(window, &w);
        // Only windows with at least one pixel position have an image to compare.
        if (w.right < w.left || w.bottom < w.top) continue;
        const auto before = bytes_of(b);
        CABitmap image;
        ComponentList list{};
        ASSERT_EQ(label_components_to_image(b, &list, &image, window), 0);
        ASSERT_EQ(image.width, w.Width());
        ASSERT_EQ(image.height, w.Height());
        ASSERT_EQ(image.bpp, 16);
        const auto comps = flood_components(b, w.left, w.top, w.right, w.bottom);
        expect_list(list, comps, w);
        // Component k's pixels all carry id k: the ids of a flood from each
        // pixel must agree with the image.
        for (int32_t y = w.top; y <= w.bottom; ++y) {
            for (int32_t x = w.left; x <= w.right; ++x) {
                const uint16_t v = label_at(image, x - w.left, y - w.top);
                if (!bit_of(b, x, y)) {
                    ASSERT_EQ(v, 0);
                    continue;
                }
                ASSERT_GE(v, 1);
                ASSERT_LE(v, list.count);
                const ComponentBox& box = list.boxes[v];
                ASSERT_TRUE(box.x0 <= x && x <= box.x1 && box.y0 <= y && y <= box.y1);
                // Neighbours inside the window share the id.
                for (int32_t dy = -1; dy <= 1; ++dy) {
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t nx = x + dx, ny = y + dy;
                        if (nx < w.left || nx > w.right || ny < w.top || ny > w.bottom || !bit_of(b, nx, ny)) continue;
                        ASSERT_EQ(label_at(image, nx - w.left, ny - w.top), v);
                    }
                }
            }
        }
        EXPECT_EQ(bytes_of(b), before);
        free_component_list(&list);
    }
}

TEST(LabelImage, BlankWindowGivesAZeroImage) {
    CABitmap b;
    ASSERT_EQ(b.Create(40, 20, 1, 0), 0);
    CABitmap image;
    ComponentList list{};
    InclusiveRect window;
    window.Set(5, 3, 60, 11);  // clipped to 5..39
    ASSERT_EQ(label_components_to_image(b, &list, &image, window), 0);
    EXPECT_EQ(list.count, 0);
    // Columns 5..39 make 35 and rows 3..11 make 9: the image has the clipped window's size even
    // when there is nothing to label.
    ASSERT_EQ(image.width, 35);
    ASSERT_EQ(image.height, 9);
    // The loop covers the whole buffer and not just the pixels, so any bytes that fill up a row
    // must be zero as well.
    for (int32_t i = 0; i < image.size; ++i) ASSERT_EQ(image.data[i], 0);
    free_component_list(&list);
}

TEST(LabelImage, RefusesWhatOneStripCannotHoldAndItsOwnSource) {
    CABitmap b;
    ASSERT_EQ(make_dot_grid(b), 0);
    const long blocks = test_hooks::live_heap_blocks();
    const ComponentList zero{};
    CABitmap image;
    ComponentList list{};
    // The dot grid needs two strips in list form. The image form accepts a single strip only, so
    // it gives up and leaves list and image empty.
    EXPECT_EQ(label_all_components_to_image(b, &list, &image), -1);
    EXPECT_EQ(memcmp(&list, &zero, sizeof list), 0);
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(test_hooks::live_heap_blocks(), blocks);

    const auto before = bytes_of(b);
    // Writing the image into the bitmap being read would destroy the source, so the call must be
    // refused before anything in it changes.
    EXPECT_EQ(label_all_components_to_image(b, &list, &b), -1);
    EXPECT_EQ(memcmp(&list, &zero, sizeof list), 0);
    EXPECT_EQ(bytes_of(b), before);
}

TEST(LabelImage, FailuresLeaveTheListZero) {
    CABitmap b;
    ASSERT_EQ(b.Create(50, 20, 1, 0), 0);
    TestRandom rnd(8);
    fill_random(b, rnd, 0.3);
    const long blocks = test_hooks::live_heap_blocks();
    const ComponentList zero{};
    // Five scratch blocks, then the component array.
    for (int32_t n = 0; n <= 6; ++n) {
        test_hooks::fail_heap_alloc_after(n);
        CABitmap image;
        ComponentList list{};
        const int32_t result = label_all_components_to_image(b, &list, &image);
        test_hooks::reset();
        // Values 0 to 5 make each of the six heap allocations fail in turn, and with n == 6 all of
        // them succeed.
        if (n < 6) {
            EXPECT_EQ(result, -1) << "allocation " << n;
            EXPECT_EQ(memcmp(&list, &zero, sizeof list), 0);
        } else {
            EXPECT_EQ(result, 0);
        }
        // The list is freed after failures too, so freeing an all-zero list has to be harmless.
        free_component_list(&list);
        // The image is still alive at this point, so in the successful round the counts agree only
        // because its pixels are not counted as heap blocks.
        EXPECT_EQ(test_hooks::live_heap_blocks(), blocks);
    }
    if (test_hooks::global_memory_hooks_available()) {
        // The six heap failures above do not reach global memory, so an allocation there is made
        // to fail through its own hook, where that hook is available.
        test_hooks::fail_global_alloc_after(0);
        CABitmap image;
        ComponentList list{};
        // Any negative result is accepted here, unlike the heap failures, which must give exactly
        // -1.
        EXPECT_LT(label_all_components_to_image(b, &list, &image), 0);
        test_hooks::reset();
        EXPECT_EQ(memcmp(&list, &zero, sizeof list), 0);
        EXPECT_EQ(test_hooks::live_heap_blocks(), blocks);
    }
}

}  // namespace
}  // namespace qmv::testing
