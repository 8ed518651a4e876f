// Component labelling, one strip: the pattern tables and the visibility
// rule of the strip scan, the run count that bounds its labels, and the
// masking of a window's edge bytes.
#include <gtest/gtest.h>

#include <string.h>

#include <utility>
#include <vector>

#include "platform/heap.h"
#include "platform/test_hooks.h"
#include "skew/component_labels.h"
#include "skew/label_strip.h"
#include "skew/run_labels.h"
#include "tests/skew/labelling_reference.h"

namespace qmv::testing {
namespace {

// Drives the strip scan directly, with scratch tables owned by the caller, and checks its steps
// one at a time. A scan needs the row flags from mark_nonblank_rows first; it then hands out
// provisional labels and merges those that meet, so it reports a label count and a smaller or
// equal component count. The labels are held against a reference rule and against the number of
// runs, the components against a flood fill. The remaining tests cover labelling by runs and the
// masking of window edge bytes, which must be undone afterwards.
struct StripRun {
    int32_t result, provisional, components, next_start;
};

// Runs label_strip over a whole bitmap as one strip, with tables that hold
// leftovers everywhere but in entry 0 (a strip sets up the labels it makes).
StripRun run_one_strip(const CABitmap& b) {
    const int32_t right = b.width - 1, bottom = b.height - 1;
    const int32_t capacity = label_capacity(0, 0, right, bottom);
    const int32_t bytes = right / 8 + 1;
    // The pointer passed on is data() + 1, so the flags at index -1 and at b.height exist and read
    // as blank.
    std::vector<int16_t> flags(b.height + 2, 0);
    std::vector<uint8_t> byte_rows(label_byte_row_entries(bytes));
    std::vector<uint16_t> label_rows(label_row_entries(bytes), 0);
    // One entry more than the capacity, because label 0 is the background and real labels start at
    // 1.
    std::vector<uint16_t> table(capacity + 1, 0xBEEF);
    std::vector<LabelBox> boxes(capacity + 1, LabelBox{77, 77, 3, 3});
    table[0] = 0;
    boxes[0] = LabelBox{};
    mark_nonblank_rows(b, 0, flags.data() + 1, 0, right, bottom);
    StripRun run{};
    run.next_start = 0;
    run.result = label_strip(BitRows{b.data, b.stride}, nullptr, 0, 0, right, bottom, &run.next_start,
                             &run.provisional, &run.components, byte_rows.data(), label_rows.data(),
                             flags.data() + 1, table.data(), boxes.data(), capacity);
    return run;
}

TEST(LabelStrip, PatternTablesGiveBlockCodesOrTheSpecialCodes) {
    // These patterns get a code of their own, from 16 up, which cannot clash with the block codes
    // 0 to 15.
    struct Special {
        int32_t pattern, code;
    };
    const Special specials[] = {
        {0x00, 16}, {0xFF, 17}, {0x7F, 18}, {0x3F, 19}, {0x1F, 20}, {0x0F, 21}, {0x07, 22},
        {0xF0, 23}, {0x88, 24}, {0xCC, 25}, {0xEE, 26}, {0x11, 27}, {0x33, 28}, {0x77, 29},
    };
    // 8 BL + 4 TL + 2 BR + TR of the block whose left column is half-byte bit `left_bit`.
    auto block_code = [](int32_t pattern, int32_t left_bit) {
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
        // The carry table describes the last two columns of the half byte and has no special
        // codes: 0xFF is 17 in the pattern table but 15 here.
        EXPECT_EQ(label_carry_table[p], block_code(p, 1)) << p;
    }
}

TEST(LabelStrip, ARunTakesOnlyALabelVisibleAtItsStart) {
    // One pixel in row 0 sits over or diagonally next to the end of a run in row 1. Both ends of
    // the run are inclusive.
    struct Case {
        int32_t run_first, run_last, above, labels;
    };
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
        // Two labels mean the run had already taken a new one when it met the pixel's label. A run
        // over 8 to 15 does so under column 14 but not under column 15.
        EXPECT_EQ(run.provisional, c.labels) << c.run_first << ".." << c.run_last << " under " << c.above;
        // The shapes touch in each case, so an extra label must have been merged away.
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
        // Each pass looks at a pair of rows, so a page takes height + 1 of them: the first has no
        // row above, and the last gets -1 for the missing row below.
        for (int32_t i = 0; i <= height; ++i) {
            want += new_labels_in_pass(b, 0, width - 1, i - 1, i < height ? i : -1);
        }
        const StripRun run = run_one_strip(b);
        EXPECT_EQ(run.provisional, want) << width << "x" << height;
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
            // A run starts at an ink pixel after paper or at the window's left column. A run that
            // enters from outside is therefore counted once, and the pixel left of the window is
            // never looked at.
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
        // The bound can be met exactly: a run over 8 to 13 with a single pixel at 14 above it is
        // two runs and takes two labels.
        EXPECT_LE(run.provisional, count_window_runs(b, 0, 0, width - 1, height - 1)) << width << "x" << height;
    }
}

TEST(RunLabels, WindowsWithMoreRunsThanLabelsAreLeftToTheStripScan) {
    CABitmap b;
    ASSERT_EQ(b.Create(40, 3, 1, 0), 0);
    for (int32_t x = 0; x < 40; x += 2) set_bit(b, x, 1);  // 20 runs
    const long blocks = test_hooks::live_heap_blocks();
    ComponentBox* boxes = nullptr;
    int32_t count = -1;
    // One run over the limit: the call must leave both outputs as they were and keep no memory.
    EXPECT_EQ(label_window_by_runs(b, 0, 0, 39, 2, 19, &boxes, &count), runs_too_many);
    EXPECT_EQ(boxes, nullptr);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(test_hooks::live_heap_blocks(), blocks);
    // A limit equal to the number of runs is still enough.
    ASSERT_EQ(label_window_by_runs(b, 0, 0, 39, 2, 20, &boxes, &count), runs_labelled);
    ASSERT_EQ(count, 20);
    for (int32_t k = 1; k <= 20; ++k) {
        EXPECT_EQ(boxes[k].x0, 2 * (k - 1));
        EXPECT_EQ(boxes[k].x1, 2 * (k - 1));
        EXPECT_EQ(boxes[k].y0, 1);
        EXPECT_EQ(boxes[k].id, k);
    }
    // The array belongs to the caller on success and is released directly, as there is no
    // ComponentList around it.
    heap_free(boxes);
}

TEST(MaskWindowEdges, ClearsOutsidePixelsOfTheEdgeBytesAndRestoresThem) {
    struct Case {
        int32_t left, right;
        uint8_t first_byte, last_byte;  // what 0xFF becomes at left / 8 and right / 8
    };
    // For 3 to 12, byte 0 keeps columns 3 to 7 (0x1F) and byte 1 columns 8 to 12 (0xF8). For 10 to
    // 13 both edges fall in byte 1, which loses bits at both ends: 0x3F & 0xFC = 0x3C.
    const Case cases[] = {
        {3, 12, 0x1F, 0xF8}, {10, 13, 0x3C, 0x3C}, {0, 15, 0xFF, 0xFF}, {5, 5, 0x04, 0x04}, {8, 23, 0xFF, 0xFF},
    };
    for (const Case& c : cases) {
        CABitmap b;
        ASSERT_EQ(b.Create(32, 4, 1, 0), 0);
        memset(b.data, 0xFF, static_cast<size_t>(b.size));
        // With different bytes in the two window rows, a save or restore that mixed up the rows
        // would show.
        b.data[2 * b.stride + c.left / 8] = 0x5A;  // a row that is not all ink
        const auto before = bytes_of(b);
        const int32_t top = 1, bottom = 2, rows = bottom - top + 1;
        // Two bytes a row: the left edge bytes of all rows come first, then the right edge bytes.
        std::vector<uint8_t> save(2 * rows, 0);
        mask_window_edges(&b, c.left, top, c.right, bottom, save.data());
        for (int32_t k = 0; k < rows; ++k) {
            const int32_t y = top + k;
            EXPECT_EQ(save[k], before[y * b.stride + c.left / 8]) << c.left << " row " << y;
            // When both edges share a byte, this copy too must be the original value and not one
            // already masked on the left; otherwise restoring could lose pixels.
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
        // Left lies in the first half of the width and right in the second, so the window is never
        // inverted.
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
        // Flag 0 after the offset stands for row top, not for row 0 of the bitmap.
        mark_nonblank_rows(b, top, flags.data() + 1, left, right, bottom);
        int32_t start = top, provisional = -1, components = -1;
        CABitmap image;
        ASSERT_EQ(image.Create(right - left + 1, bottom - top + 1, 16, 0), 0);
        const int32_t result = label_strip_to_image(&b, &image, left, top, right, bottom, &start, &provisional,
                                                    &components, byte_rows.data(), label_rows.data(),
                                                    flags.data() + 1, table.data(), boxes.data(), capacity, save.data());
        EXPECT_EQ(result, strip_reached_end);
        // A strip that reaches the end of the window leaves the start row alone.
        EXPECT_EQ(start, top);
        EXPECT_EQ(bytes_of(b), before) << "edge bytes restored";
        EXPECT_EQ(components, static_cast<int32_t>(flood_components(b, left, top, right, bottom).size()));
        // The image holds provisional labels here; each set pixel has one.
        for (int32_t y = top; y <= bottom; ++y) {
            for (int32_t x = left; x <= right; ++x) {
                const uint16_t v = label_at(image, x - left, y - top);
                ASSERT_EQ(v != 0, bit_of(b, x, y)) << x << "," << y;
                // Merged labels are not yet replaced in the image, so values go up to the
                // provisional count and may exceed the number of components.
                ASSERT_LE(v, provisional);
            }
        }
        // The first scan has filled these tables, so they are cleared for the second. The row
        // flags describe the same window and are used again as they are.
        std::fill(label_rows.begin(), label_rows.end(), uint16_t{0});
        std::fill(table.begin(), table.end(), uint16_t{0});
        std::fill(boxes.begin(), boxes.end(), LabelBox{});
        int32_t again_provisional = -1, again_components = -1;
        start = top;
        // The form without an image must hand out the same labels and restore the edge bytes just
        // the same.
        EXPECT_EQ(label_strip(&b, left, top, right, bottom, &start, &again_provisional, &again_components,
                              byte_rows.data(), label_rows.data(), flags.data() + 1, table.data(), boxes.data(),
                              capacity, save.data()),
                  strip_reached_end);
        EXPECT_EQ(again_provisional, provisional);
        EXPECT_EQ(again_components, components);
        EXPECT_EQ(bytes_of(b), before);
    }
}

}  // namespace
}  // namespace qmv::testing
