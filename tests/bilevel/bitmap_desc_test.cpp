// The movable block of a page: one helper for every floor that makes one.
#include "bilevel/bitmap_desc.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include "platform/test_hooks.h"

namespace qmv {
namespace {

TEST(PageBlock, DescribesALockedZeroedBlockOfTheRowsAskedFor) {
    BitmapDesc out;
    // Filling the record with a pattern first means the fields checked below must really have been
    // written by the call.
    memset(&out, 0x5A, sizeof out);
    // Seven 24-bit pixels take 21 bytes; the caller passes the padded row of 24, and 3 rows give
    // the size of 72.
    HGLOBAL block = allocate_page_block(&out, 7, 3, 24, 24, BlockFill::zeroed);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(out.width, 7);
    EXPECT_EQ(out.height, 3);
    EXPECT_EQ(out.bpp, 24);
    EXPECT_EQ(out.stride, 24);
    EXPECT_EQ(out.size, 72);
    // This takes a second lock, released on the next line; the unlock after the loop drops the one
    // the block was handed over with.
    EXPECT_EQ(GlobalLock(block), out.data);  // handed over locked
    GlobalUnlock(block);
    for (int32_t i = 0; i < out.size; ++i) ASSERT_EQ(out.data[i], 0) << i;
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(PageBlock, RefusedSizesLeaveTheRecordAndNothingAllocated) {
    struct Case {
        const char* what;
        int32_t width, height;
        // Sixty-four bits wide so that oversized rows can be expressed. In the last case one row
        // still fits, but 3 * 1073741823 = 3221225469 exceeds INT32_MAX.
        int64_t row_bytes;
    } cases[] = {
        {"negative width", -1, 3, 4},
        {"no rows", 4, 0, 4},
        {"negative rows", 4, -2, 4},
        {"rows of no bytes", 4, 3, 0},
        {"rows beyond 32 bits", 4, 1, int64_t{INT32_MAX} + 1},
        {"block beyond 32 bits", 4, 3, int64_t{INT32_MAX} / 2},
    };
    const long blocks = test_hooks::live_global_blocks();
    for (const Case& c : cases) {
        for (BlockFill fill : {BlockFill::zeroed, BlockFill::as_is}) {
            BitmapDesc out;
            memset(&out, 0x5A, sizeof out);
            const BitmapDesc before = out;
            EXPECT_EQ(allocate_page_block(&out, c.width, c.height, 8, c.row_bytes, fill), nullptr) << c.what;
            // The record keeps its 0x5A pattern, so a refusal writes no field at all, not even
            // zeros.
            EXPECT_EQ(memcmp(&out, &before, sizeof out), 0) << c.what;
        }
    }
    EXPECT_EQ(test_hooks::live_global_blocks(), blocks);
}

TEST(PageBlock, AllocationAndLockFailuresFreeEverything) {
    if (!test_hooks::global_memory_hooks_available()) GTEST_SKIP() << "real movable memory";
    const long blocks = test_hooks::live_global_blocks();
    BitmapDesc out;
    memset(&out, 0x5A, sizeof out);
    const BitmapDesc before = out;
    test_hooks::fail_global_alloc_after(0);
    EXPECT_EQ(allocate_page_block(&out, 8, 8, 1, 4, BlockFill::as_is), nullptr);
    // The allocation gets through and the lock fails: the new block must be freed again, which the
    // final count confirms.
    test_hooks::fail_global_lock_after(0);
    EXPECT_EQ(allocate_page_block(&out, 8, 8, 1, 4, BlockFill::zeroed), nullptr);
    test_hooks::reset();
    EXPECT_EQ(memcmp(&out, &before, sizeof out), 0);
    EXPECT_EQ(test_hooks::live_global_blocks(), blocks);
}

}  // namespace
}  // namespace qmv
