#include <gtest/gtest.h>

#include <vector>

#include "page/module_entry.h"
#include "platform/heap.h"
#include "platform/test_hooks.h"
#include "tests/support/pages.h"

namespace qmv::testing {
namespace {

TEST(CropToContent, CopiesTheInclusiveBoxRoundedUpToFour) {
    TestPage page(20, 12, 8, 20, 220);
    page.fill([](int32_t x, int32_t y, int32_t) {
        return static_cast<uint8_t>((x >= 3 && x <= 7 && y >= 2 && y <= 10) ? x * 10 + y : 220);
    });
    page.row(2)[3] = 0;  // content at the very corner of the box
    ImageDesc out{};
    ASSERT_EQ(crop_gray_to_content(&page.desc, &out), 0);
    EXPECT_EQ(out.width, 8);  // box 5 wide
    EXPECT_EQ(out.stride, 8);
    EXPECT_EQ(out.height, 12);  // box 9 high, past the page's last row
    EXPECT_EQ(out.right, 7);
    EXPECT_EQ(out.bottom, 11);
    EXPECT_EQ(out.size, 96);
    // Rows of the rounded box inside the page come from the page (row 9 is
    // source row 11, paper below the content); rows past it are 255.
    const auto* pixels = static_cast<const uint8_t*>(out.data);
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            const uint8_t expected = (x < 5 && 2 + y < 12) ? page.row(2 + y)[3 + x] : 255;
            ASSERT_EQ(pixels[y * 8 + x], expected) << x << "," << y;
        }
    }
    heap_free(out.data);

    // Into the caller's block: the box's columns of every row, nothing else.
    std::vector<uint8_t> block(96, 0x11);
    ImageDesc into{};
    into.data = block.data();
    ASSERT_EQ(crop_gray_to_content(&page.desc, &into), 0);
    EXPECT_EQ(into.data, block.data());
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            const uint8_t expected = x >= 5 ? 0x11 : 2 + y < 12 ? page.row(2 + y)[3 + x] : 255;
            ASSERT_EQ(block[y * 8 + x], expected) << x << "," << y;
        }
    }
}

TEST(CropToContent, RefusesOtherDepthsPagesWithoutContentAndReportsNoMemory) {
    TestPage colour(4, 4, 24);
    ImageDesc out{};
    EXPECT_EQ(crop_gray_to_content(&colour.desc, &out), kCropNotGray);
    TestPage paper(6, 6, 8, 8, 215);
    paper.fill([](int32_t, int32_t, int32_t) { return uint8_t{215}; });
    EXPECT_EQ(crop_gray_to_content(&paper.desc, &out), kCropNoContent);
    EXPECT_EQ(out.data, nullptr);
    paper.row(1)[1] = 0;
    test_hooks::fail_heap_alloc_after(0);
    EXPECT_NE(crop_gray_to_content(&paper.desc, &out), 0);
    test_hooks::reset();
    EXPECT_EQ(out.data, nullptr);
}

}  // namespace
}  // namespace qmv::testing
