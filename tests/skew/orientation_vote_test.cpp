// The text-orientation vote.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/test_hooks.h"
#include "skew/orientation_vote.h"
#include "tests/support/text_pages.h"

namespace qmv::testing {
namespace {

TEST(VoteScale, SizesByResolution) {
    struct Case {
        int32_t dpi, factor, reduced, window, character;
    };
    const Case cases[] = {
        {300, 2, 150, 300, 22}, {301, 4, 75, 150, 11}, {200, 2, 100, 200, 15}, {600, 4, 150, 300, 22},
        {14, 2, 7, 14, 1},      {13, 2, 6, 12, 0},     {0, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const VoteScale s = vote_scale(c.dpi);
        EXPECT_EQ(s.factor, c.factor) << c.dpi;
        EXPECT_EQ(s.resolution, c.reduced) << c.dpi;
        EXPECT_EQ(s.window, c.window) << c.dpi;
        EXPECT_EQ(s.character, c.character) << c.dpi;
    }
}

ComponentBox box(int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t id) {
    return ComponentBox{uint16_t(x0), uint16_t(y0), uint16_t(x0 + w - 1), uint16_t(y0 + h - 1), id, 0};
}

TEST(FilterCharacterBoxes, DropsLargeAndNestedBoxes) {
    // c = 22: L130 = 28, L3 = 66.
    struct Case {
        int32_t w, h;
        bool kept;
    };
    const Case sizes[] = {{30, 10, true}, {30, 30, false}, {70, 5, false}, {28, 28, true},
                          {29, 29, false}, {66, 3, true},  {3, 67, false}, {29, 28, true}};
    for (const Case& c : sizes) {
        ComponentBox b = box(100, 100, c.w, c.h, 1);
        filter_character_boxes(22, &b, 1);
        EXPECT_EQ(b.id != 0, c.kept) << c.w << "x" << c.h;
    }
    // Equal boxes: the first stays. A chain middle, inner, outer loses all
    // but the outer box; a box inside one dropped for its size stays.
    std::vector<ComponentBox> boxes = {box(5, 5, 4, 4, 1), box(5, 5, 4, 4, 2), box(19, 19, 10, 10, 3),
                                       box(20, 20, 2, 2, 4), box(18, 18, 20, 20, 5), box(60, 0, 5, 5, 6),
                                       box(40, 40, 30, 30, 7), box(45, 45, 3, 3, 8)};
    filter_character_boxes(22, boxes.data(), int32_t(boxes.size()));
    const bool kept[] = {true, false, false, false, true, true, false, true};
    for (size_t k = 0; k < boxes.size(); ++k) EXPECT_EQ(boxes[k].id != 0, kept[k]) << "box " << k + 1;
}

TEST(FilterCharacterBoxes, KeepsEveryBoxAtCharacterSizesPastTheInt32Limits) {
    // From c = 16519105 on, c * 130 passes int32; the size limits then lie
    // beyond every box 16-bit coordinates can describe, so only nesting drops
    // a box. vote_scale(INT32_MAX) gives c = 80530636.
    for (int32_t c : {16519105, 20000000, vote_scale(INT32_MAX).character, INT32_MAX}) {
        std::vector<ComponentBox> boxes = {box(0, 0, 65535, 300, 1), box(100, 400, 30, 60000, 2),
                                           box(20, 20, 5, 5, 3)};
        filter_character_boxes(c, boxes.data(), int32_t(boxes.size()));
        EXPECT_NE(boxes[0].id, 0) << c;
        EXPECT_NE(boxes[1].id, 0) << c;
        EXPECT_EQ(boxes[2].id, 0) << c << ": inside the first box";
    }
}

// The filter as a plain double loop over all boxes.
void reference_filter(int32_t c, std::vector<ComponentBox>& boxes) {
    const int32_t large = c * 130 / 100;
    for (auto& b : boxes) {
        const int32_t w = b.x1 - b.x0 + 1, h = b.y1 - b.y0 + 1;
        if ((w > large && h > large) || w > 3 * c || h > 3 * c) b.id = 0;
    }
    for (size_t j = 0; j < boxes.size(); ++j) {
        if (boxes[j].id == 0) continue;
        for (size_t k = 0; k < boxes.size(); ++k) {
            ComponentBox& in = boxes[k];
            const ComponentBox& out = boxes[j];
            if (k != j && in.id != 0 && out.x0 <= in.x0 && out.y0 <= in.y0 && out.x1 >= in.x1 && out.y1 >= in.y1) {
                in.id = 0;
            }
        }
    }
}

TEST(FilterCharacterBoxes, MatchesTheDoubleLoopOnRandomLists) {
    // Lists in labelling order (by top row, several boxes a row) and in no
    // order at all, with many equal and nested boxes.
    uint32_t seed = 77;
    auto below = [&](int32_t n) { return seed = seed * 1664525u + 1013904223u, int32_t((seed >> 8) % uint32_t(n)); };
    for (int32_t round = 0; round < 200; ++round) {
        std::vector<ComponentBox> boxes;
        const int32_t n = 1 + below(120);
        for (int32_t k = 0; k < n; ++k) {
            boxes.push_back(box(below(40), below(40), 1 + below(12), 1 + below(12), k + 1));
        }
        // Now and then a box whose last row lies above its first: it still
        // counts as inside a box that covers its corners.
        if (round % 3 == 2) {
            for (int32_t k = 0; k < n; k += 1 + below(6)) {
                ComponentBox& b = boxes[size_t(k)];
                b.y1 = uint16_t(b.y0 > 6 ? b.y0 - 1 - below(6) : b.y0);
            }
        }
        if (round % 2 == 0) {
            std::stable_sort(boxes.begin(), boxes.end(),
                             [](const ComponentBox& a, const ComponentBox& b) { return a.y0 < b.y0; });
        }
        std::vector<ComponentBox> want = boxes;
        reference_filter(5, want);
        filter_character_boxes(5, boxes.data(), n);
        for (int32_t k = 0; k < n; ++k) ASSERT_EQ(boxes[size_t(k)].id, want[size_t(k)].id) << round << " " << k;
    }
}

TEST(Projections, AddKeptBoxExtents) {
    std::vector<ComponentBox> boxes = {box(1, 2, 3, 4, 1), box(2, 0, 2, 1, 2), box(0, 0, 6, 6, 0)};
    std::vector<uint16_t> columns(7, 0), rows(7, 0);
    accumulate_column_extents(3, boxes.data(), columns.data());
    accumulate_row_extents(3, boxes.data(), rows.data());
    EXPECT_EQ(columns, (std::vector<uint16_t>{0, 4, 5, 5, 0, 0, 0}));
    EXPECT_EQ(rows, (std::vector<uint16_t>{2, 0, 3, 3, 3, 3, 0}));
}

TEST(Projections, GappedStretchesAndTheWindowsVote) {
    const uint16_t v[] = {1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1};
    EXPECT_EQ(count_gapped_stretches(v, 11, 4), 2);  // {1,0,1,1} {1,1,1,0} {1,1,1}
    EXPECT_EQ(count_gapped_stretches(v, 11, 3), 2);  // {1,0,1} {1,1,1} {1,0,1} {1,1}
    EXPECT_EQ(count_gapped_stretches(v + 8, 3, 4), 0);
    EXPECT_EQ(count_gapped_stretches(v, 0, 4), 0);
    // c = 2: stretches of 4. Rows with more gaps vote horizontal.
    const uint16_t full[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const uint16_t gaps[12] = {0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1};
    const OriginSizeRect w{0, 0, 12, 12};
    EXPECT_EQ(compare_projection_gaps(w, full, gaps, 2), orientation_horizontal);
    EXPECT_EQ(compare_projection_gaps(w, gaps, full, 2), orientation_vertical);
    EXPECT_EQ(compare_projection_gaps(w, gaps, gaps, 2), 0);
    const OriginSizeRect right{8, 8, 4, 4};  // only entries 8 to 11: {1, 1, 0, 1}
    EXPECT_EQ(compare_projection_gaps(right, full, gaps, 2), orientation_horizontal);
}

struct VotePage {
    BitPage page;
    BitmapDesc desc;
    explicit VotePage(BitPage p) : page(std::move(p)) {
        desc = page.desc();
    }
    int32_t vote(int32_t dpi, OriginSizeRect window) const {
        return detect_text_orientation_in_image(desc, window, dpi);
    }
    int32_t vote(int32_t dpi) const { return vote(dpi, OriginSizeRect{0, 0, page.width, page.height}); }
};

TextPageLayout small_page(double angle) {
    TextPageLayout layout;
    layout.width = 1000;
    layout.height = 1300;
    layout.angle = angle;
    return layout;
}

TEST(TextOrientation, HorizontalAndTurnedText) {
    for (double angle : {0.0, -2.0, 3.0}) {
        const VotePage upright(make_text_page(small_page(angle)));
        const auto before = upright.page.bits;
        EXPECT_EQ(upright.vote(300), orientation_horizontal) << angle;
        EXPECT_EQ(upright.page.bits, before);
        const VotePage turned(turn_clockwise(upright.page));
        EXPECT_EQ(turned.vote(300), orientation_vertical) << angle;
    }
    // Above 300 dpi the page is reduced by 4 and the windows halve.
    TextPageLayout fine = small_page(1.0);
    fine.width = 2000;
    fine.height = 2600;
    fine.line_pitch = 120;
    fine.x_height = 44;
    fine.margin = 180;
    EXPECT_EQ(VotePage(make_text_page(fine)).vote(600), orientation_horizontal);
}

TEST(TextOrientation, CoarseResolutionsAndEmptyWindowsAreUndecided) {
    const VotePage page(make_text_page(small_page(0.0)));
    const long blocks = test_hooks::live_heap_blocks();
    EXPECT_EQ(page.vote(0), orientation_undecided);
    EXPECT_EQ(page.vote(13), orientation_undecided);
    EXPECT_EQ(page.vote(-300), orientation_undecided);
    // 14 dpi: windows of 14 reduced pixels and a character of one, so only
    // boxes one pixel thick and at most three long count. The top left
    // window starts on a baseline: its first row holds the feet of two
    // strokes that reach a pixel below it, cut off from the glyphs above
    // into two such boxes, (79..80, 97) and (85..86, 97). 5 of its 7 column
    // stretches and all 7 row stretches hold an empty entry, so it votes
    // horizontal. The other eight windows keep no box and tie.
    EXPECT_EQ(page.vote(14), orientation_horizontal);
    // A window of interest outside the page empties every window.
    EXPECT_EQ(page.vote(300, OriginSizeRect{5000, 5000, 1000, 1000}), orientation_undecided);
    EXPECT_EQ(page.vote(300, OriginSizeRect{-5000, -5000, 1000, 1000}), orientation_undecided);
    EXPECT_EQ(VotePage(BitPage::filled(900, 900)).vote(300), orientation_undecided);
    EXPECT_EQ(test_hooks::live_heap_blocks(), blocks);
}

// Text only in a band near the top edge, which only the second pass's
// windows reach; optionally an even grid of dots in the centre, which ties
// every first-pass window while adding many components.
BitPage band_page(bool centreDots) {
    TextPageLayout layout;
    layout.width = 1240;
    layout.height = 1754;
    layout.margin = 60;
    BitPage text = make_text_page(layout);
    BitPage page = text;
    std::fill(page.bits.begin(), page.bits.end(), 0);
    for (int32_t y = 40; y < 200; ++y) {
        for (int32_t x = 0; x < page.width; ++x) {
            if (text.ink(x, y + 100)) page.set(x, y);
        }
    }
    if (centreDots) {
        for (int32_t y = 300; y < 1500; y += 10) {
            for (int32_t x = 100; x < 1140; x += 10) {
                for (int32_t dy = 0; dy < 3; ++dy) {
                    for (int32_t dx = 0; dx < 3; ++dx) page.set(x + dx, y + dy);
                }
            }
        }
    }
    return page;
}

TEST(TextOrientation, TieRules) {
    // Few components: the second pass, nearer the edges, decides.
    EXPECT_EQ(VotePage(band_page(false)).vote(300), orientation_horizontal);
    // A tie over 50 components or more is final.
    EXPECT_EQ(VotePage(band_page(true)).vote(300), orientation_undecided);
}

TEST(TextOrientation, FailuresReleaseEverything) {
    const VotePage page(make_text_page(small_page(0.5)));
    const long heap = test_hooks::live_heap_blocks(), global = test_hooks::live_global_blocks();
    for (int32_t n = 0;; ++n) {
        test_hooks::fail_heap_alloc_after(n);
        const int32_t r = page.vote(300);
        test_hooks::reset();
        EXPECT_EQ(test_hooks::live_heap_blocks(), heap);
        if (r == orientation_horizontal) break;
        ASSERT_EQ(r, -1) << "allocation " << n;
    }
    if (test_hooks::global_memory_hooks_available()) {
        test_hooks::fail_global_alloc_after(0);
        EXPECT_LT(page.vote(300), 0);
        test_hooks::reset();
        EXPECT_EQ(test_hooks::live_global_blocks(), global);
        EXPECT_EQ(test_hooks::live_heap_blocks(), heap);
    }
}

}  // namespace
}  // namespace qmv::testing
