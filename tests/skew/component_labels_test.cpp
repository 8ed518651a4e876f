// Component labelling, whole windows: the list form against a flood fill,
// the strips it is made of, and the label image.
#include <gtest/gtest.h>

#include <string.h>

#include <utility>
#include <vector>

#include "platform/heap.h"
#include "platform/test_hooks.h"
#include "skew/component_labels.h"
#include "tests/skew/labelling_reference.h"

namespace qmv::testing {
namespace {

// Labels windows of 1-bit bitmaps and compares the resulting ComponentList, through expect_list,
// with components found by an independent flood fill. Further tests use windows that miss the
// bitmap, coordinates at the 16-bit limit, pages that need several strips, and allocations made to
// fail one after another. A call that succeeds hands over boxes numbered from 1, to be released
// with free_component_list; a call that fails must return a negative value and leave the list all
// zero. Snapshots from bytes_of show that the source is unchanged, and live_heap_blocks that
// nothing leaks.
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
        // Left runs from -4 to width - 1 and right from 0 to width + 5, with top and bottom alike,
        // so a window can hang over any side or come out inverted.
        window.Set(rnd.below(width + 4) - 4, rnd.below(height + 3) - 3, rnd.below(width + 6), rnd.below(height + 4));
        InclusiveRect clipped;
        b.ClipBounds(window, &clipped);
        // The rectangle is inclusive, so right == left is still one column; a smaller right leaves
        // the flood fill nothing to work on.
        if (clipped.right < clipped.left || clipped.bottom < clipped.top) continue;
        const auto before = bytes_of(b);
        ComponentList list{};
        ASSERT_EQ(label_components(b, &list, window), 0);
        // The flood fill gets the clipped window while label_components was given the raw one, so
        // its own clipping is tested as well.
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
    // Ids follow the topmost row first and then the column: (5, 0) comes before (1, 2) although it
    // lies further right.
    const int32_t want[3][2] = {{5, 0}, {1, 2}, {9, 2}};
    // Entry 0 is no component, hence k from 1 and want[k - 1].
    for (int32_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(list.boxes[k].x0, want[k - 1][0]);
        EXPECT_EQ(list.boxes[k].x1, want[k - 1][0]);
        EXPECT_EQ(list.boxes[k].y0, want[k - 1][1]);
        EXPECT_EQ(list.boxes[k].y1, want[k - 1][1]);
        EXPECT_EQ(list.boxes[k].id, k);
    }
    free_component_list(&list);
    EXPECT_EQ(list.boxes, nullptr);

    ComponentBox area[2] = {};
    // Columns 3 to 12 touch bytes 0 and 1, and rows 0 to 4 are five rows, so the byte area is 2 *
    // 5 = 10. With a count of 0 the same box is ignored.
    area[1] = ComponentBox{3, 0, 12, 4, 1, 0};
    EXPECT_EQ(max_component_byte_area(1, area), 10);
    EXPECT_EQ(max_component_byte_area(0, area), 0);
    // The corners are inclusive: this window is 100 x 50, and the next one, 600 x 600, is large
    // enough to reach the cap.
    EXPECT_EQ(label_capacity(0, 0, 99, 49), 1300);
    EXPECT_EQ(label_capacity(0, 0, 599, 599), kLabelCapacityCap);
}

TEST(LabelComponents, CornerTouchesJoinAcrossByteAndHalfByteBoundaries) {
    // Diagonal staircases crossing columns 3|4 and 7|8, in both directions.
    for (int32_t start : {2, 3, 6, 7}) {
        for (int32_t dir : {1, -1}) {
            CABitmap b;
            ASSERT_EQ(b.Create(24, 4, 1, 0), 0);
            // With dir 1, start 3 sets columns 3, 4, 5; with dir -1 it sets 4, 3, 2. Either way
            // the first step crosses the half-byte boundary, and start 7 does the same at the byte
            // boundary.
            const int32_t x0 = dir > 0 ? start : start + 1;
            set_bit(b, x0, 0);
            set_bit(b, x0 + dir, 1);
            set_bit(b, x0 + 2 * dir, 2);
            ComponentList list{};
            ASSERT_EQ(label_all_components(b, &list), 0);
            // The pixels meet at corners alone, so joining by sides only would give 3 components.
            EXPECT_EQ(list.count, 1) << start << " " << dir;
            free_component_list(&list);
        }
    }
}

TEST(LabelComponents, WindowsWithoutPixels) {
    CABitmap b;
    ASSERT_EQ(b.Create(20, 10, 1, 0), 0);
    // The one ink pixel sits at the origin, so a count of 1 shows that a window was clipped onto
    // it.
    set_bit(b, 0, 0);
    // The reported rectangle is what the list must hold afterwards. It may be inverted, as when
    // left is raised to 0 while right stays at -2.
    struct Case {
        InclusiveRect window;
        int32_t count;
        InclusiveRect reported;
    };
    const Case cases[] = {
        {{2, 2, 9, 9}, 0, {2, 2, 9, 9}},         // blank inside
        {{25, 0, 30, 5}, 1, {0, 0, 0, 0}},       // right of the bitmap: clips to pixel (0, 0)
        {{-9, 0, -2, 5}, 0, {0, 0, -2, 5}},      // wholly left: nothing is labelled
        {{0, -8, 5, -1}, 0, {0, 0, 5, -1}},      // wholly above
    };
    const long blocks = test_hooks::live_heap_blocks();
    for (const Case& c : cases) {
        ComponentList list{};
        ASSERT_EQ(label_components(b, &list, c.window), 0);
        EXPECT_EQ(list.count, c.count);
        // A list without components still owns an array, holding entry 0, and so has to be freed
        // like any other.
        ASSERT_NE(list.boxes, nullptr);
        EXPECT_EQ(list.boxes[0].id, 0);
        // A single pixel covers one byte on one row, so its area of 1 equals the count, and a
        // blank window gives 0 for both.
        EXPECT_EQ(list.max_byte_area, c.count);
        EXPECT_EQ(list.left, c.reported.left);
        EXPECT_EQ(list.top, c.reported.top);
        EXPECT_EQ(list.right, c.reported.right);
        EXPECT_EQ(list.bottom, c.reported.bottom);
        free_component_list(&list);
    }
    // A bitmap that was never created counts as blank: the call succeeds with an empty list.
    CABitmap empty;
    ComponentList list{};
    EXPECT_EQ(label_all_components(empty, &list), 0);
    EXPECT_EQ(list.count, 0);
    free_component_list(&list);
    EXPECT_EQ(test_hooks::live_heap_blocks(), blocks);
}

TEST(LabelComponents, RefusesCoordinatesBeyondSixteenBits) {
    CABitmap b;
    // The last column is 32768, one more than a signed 16-bit coordinate can hold.
    ASSERT_EQ(b.Create(32769, 2, 1, 0), 0);
    set_bit(b, 32768, 1);
    set_bit(b, 32767, 0);
    ComponentList list{};
    EXPECT_EQ(label_all_components(b, &list), -1);
    const ComponentList zero{};
    EXPECT_EQ(memcmp(&list, &zero, sizeof list), 0);
    InclusiveRect window;
    // The limit applies to the window and not to the bitmap: ending at column 32767 is accepted.
    // The pixel at (32768, 1) touches the one at (32767, 0) but lies outside, so it adds nothing.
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
    // Origin and size turn into inclusive corners: 4 + 17 - 1 = 20 and 2 + 9 - 1 = 10.
    const OriginSizeRect window{4, 2, 17, 9};
    ComponentList list{};
    ASSERT_EQ(label_components_in_image(page, &window, &list), 0);
    expect_list(list, flood_components(b, 4, 2, 20, 10), InclusiveRect{4, 2, 20, 10});
    free_component_list(&list);
    // A null window stands for the whole 30 x 12 image.
    ASSERT_EQ(label_components_in_image(page, nullptr, &list), 0);
    expect_list(list, flood_components(b, 0, 0, 29, 11), InclusiveRect{0, 0, 29, 11});
    free_component_list(&list);
    // A size that runs past the largest coordinate reaches to the last column.
    const OriginSizeRect past_end{25, 3, INT32_MAX, INT32_MAX};
    ASSERT_EQ(label_components_in_image(page, &past_end, &list), 0);
    expect_list(list, flood_components(b, 25, 3, 29, 11), InclusiveRect{25, 3, 29, 11});
    free_component_list(&list);
}

// A 16000 x 16 bitmap with isolated pixels at every even column of every
// even row: 8000 labels a row, more than one strip of capacity 64000 holds.
// Returns what Create returned.
int32_t make_dot_grid(CABitmap& b) {
    const int32_t created = b.Create(16000, 16, 1, 0);
    if (created != 0) return created;
    // The pixels are two apart both ways, so none touch, even at corners. Eight rows of 8000 make
    // 64000 components.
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
    // The 8000 pixels of row 14 are listed by both strips, so the list has 64000 + 8000 entries.
    ASSERT_EQ(list.count, 72000);
    for (int32_t k = 64001; k <= 72000; ++k) {
        const ComponentBox& box = list.boxes[k];
        // Ids run on across strips instead of starting again at 1. Entry 64001 is column 0 and
        // entry 72000 is column 15998.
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
    // About 99200 * 0.97 = 96000 dots are set, well above the 64000 labels one strip can hold.
    for (int32_t y = 0; y < 640; y += 2) {
        for (int32_t x = 0; x < 620; x += 2) {
            if (rnd.unit() < 0.97) set_bit(b, x, y);
        }
    }
    // The lines start above the window and end below it, so they cross each strip boundary inside
    // it as well as its top and bottom edges.
    for (int32_t x : {11, 101, 333, 601}) {
        for (int32_t y = 3; y < 637; ++y) set_bit(b, x, y);
    }
    for (int32_t k = 0; k < 40; ++k) {
        const int32_t cx = rnd.below(600), cy = rnd.below(620);
        for (int32_t y = cy; y < cy + 9; ++y) {
            // The limit is drawn again at each step, so blob rows are ragged, from 1 to 12 pixels
            // long. The furthest pixel is (610, 627), still inside the bitmap.
            for (int32_t x = cx; x < cx + 1 + rnd.below(12); ++x) set_bit(b, x, y);
        }
    }
    InclusiveRect window;
    window.Set(3, 5, 605, 630);
    const auto strips = strip_rows(b, 3, 5, 605, 630);
    // With a single strip the comparison below would say nothing about strip boundaries.
    ASSERT_GE(strips.size(), 2u);
    ComponentList list{};
    ASSERT_EQ(label_components(b, &list, window), 0);
    // A component that crosses a boundary appears once in each strip it touches, so a plain flood
    // fill of the window is not the right reference here.
    expect_list(list, expected_list(b, 3, 5, 605, 630), window);
    free_component_list(&list);
}

TEST(LabelComponents, FailuresReleaseEverything) {
    CABitmap b;
    ASSERT_EQ(make_dot_grid(b), 0);
    const auto before = bytes_of(b);
    const long blocks = test_hooks::live_heap_blocks();
    int32_t failures = 0;
    // Lets n allocations through and fails the next, raising n until a call succeeds. The number
    // of failures is then the number of allocations a full run makes.
    for (int32_t n = 0;; ++n) {
        test_hooks::fail_heap_alloc_after(n);
        ComponentList list;
        // Leftover bytes in the list show that the call itself clears it, and that it does not
        // take the old contents for a pointer to free.
        memset(&list, 0x5A, sizeof list);
        const int32_t result = label_all_components(b, &list);
        // The hook is switched off before the checks, which may allocate too.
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
        if (w.right < w.left || w.bottom < w.top) continue;
        const auto before = bytes_of(b);
        CABitmap image;
        ComponentList list{};
        ASSERT_EQ(label_components_to_image(b, &list, &image, window), 0);
        // The image has the size of the clipped window, so pixel (x, y) of the bitmap is found at
        // (x - w.left, y - w.top).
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
                        // Equal ids between all touching pixels carry one id through a whole
                        // component, corner contacts included.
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
    ASSERT_EQ(image.width, 35);
    ASSERT_EQ(image.height, 9);
    // The loop goes over image.size rather than the pixels, so any row padding must be zero as
    // well.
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
    // The list form numbers this grid up to 72000, which a 16-bit pixel could not store. The image
    // form needs the whole window in one strip and refuses instead.
    EXPECT_EQ(label_all_components_to_image(b, &list, &image), -1);
    EXPECT_EQ(memcmp(&list, &zero, sizeof list), 0);
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(test_hooks::live_heap_blocks(), blocks);

    const auto before = bytes_of(b);
    // The source as its own destination must be refused before anything is written to it.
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
        if (n < 6) {
            EXPECT_EQ(result, -1) << "allocation " << n;
            EXPECT_EQ(memcmp(&list, &zero, sizeof list), 0);
        } else {
            EXPECT_EQ(result, 0);
        }
        // Called after failures too, so a list of zeros has to be accepted.
        free_component_list(&list);
        // After the successful round the image is still alive, so its pixels are not part of this
        // count.
        EXPECT_EQ(test_hooks::live_heap_blocks(), blocks);
    }
    if (test_hooks::global_memory_hooks_available()) {
        // The global allocator has a hook of its own. Failing its first request must undo the
        // labelling as well, and any negative result will do.
        test_hooks::fail_global_alloc_after(0);
        CABitmap image;
        ComponentList list{};
        EXPECT_LT(label_all_components_to_image(b, &list, &image), 0);
        test_hooks::reset();
        EXPECT_EQ(memcmp(&list, &zero, sizeof list), 0);
        EXPECT_EQ(test_hooks::live_heap_blocks(), blocks);
    }
}

}  // namespace
}  // namespace qmv::testing
