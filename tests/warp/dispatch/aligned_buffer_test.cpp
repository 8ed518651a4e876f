/*
 * Checks a 32-byte-aligned allocator directly, then the allocation wrappers that each build
 * exposes, picked by `build.index`. The pointer handed out lies above the heap's own pointer,
 * which is stored just below it. Tests that expect no net allocation compare the live-block count
 * before and after, so a block leaked on a refused size or an unmatched release shows up.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include "platform/test_hooks.h"
#include "tests/support/fixtures.h"
#include "warp/dispatch/aligned_buffer.h"

namespace qmv {
namespace {

TEST(AlignedBuffer, PointerIsAlignedAndRawPointerStoredBelowIt) {
    // Sizes on both sides of 32 show that alignment does not depend on the request being a
    // multiple of 32.
    for (int32_t n : {1, 3, 31, 32, 33, 1000}) {
        auto* p = static_cast<unsigned char*>(aligned_alloc32(n));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
        unsigned char* raw;
        memcpy(&raw, p - sizeof(void*), sizeof raw);
        const ptrdiff_t above = p - raw;
        EXPECT_GE(above, static_cast<ptrdiff_t>(sizeof(void*)));
        // With 8-byte pointers the gap runs from 8, just the stored pointer, to 39, when alignment
        // skips 31 more bytes.
        EXPECT_LE(above, static_cast<ptrdiff_t>(31 + sizeof(void*)));
        memset(p, 0x5A, static_cast<size_t>(n));  // the whole block is usable
        aligned_free32(p);
    }
}

TEST(AlignedBuffer, NonPositiveSizesAllocateNothing) {
    const long before = test_hooks::live_heap_blocks();
    EXPECT_EQ(aligned_alloc32(0), nullptr);
    EXPECT_EQ(aligned_alloc32(-5), nullptr);
    aligned_free32(nullptr);
    EXPECT_EQ(test_hooks::live_heap_blocks(), before);
}

TEST(AlignedBuffer, FailedHeapGivesNull) {
    test_hooks::fail_heap_alloc_after(0);
    EXPECT_EQ(aligned_alloc32(64), nullptr);
    test_hooks::reset();
}

class BuildBuffers : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(BuildBuffers);

TEST_P(BuildBuffers, CountInt32AndRefuseOverflow) {
    const auto alloc_int32 = QMV_PER_BUILD(buffer_alloc_int32);
    const auto alloc = QMV_PER_BUILD(buffer_alloc);
    const auto release = QMV_PER_BUILD(buffer_free);
    const long before = test_hooks::live_heap_blocks();
    int32_t* three = alloc_int32[build.index](3);
    ASSERT_NE(three, nullptr);
    three[0] = three[1] = three[2] = 7;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(three) % 32, 0u);
    release[build.index](three);
    EXPECT_EQ(alloc_int32[build.index](0), nullptr);
    // 536870912 elements of 4 bytes make 2^31 bytes, one more than INT32_MAX, so the size is
    // refused instead of wrapping.
    EXPECT_EQ(alloc_int32[build.index](INT32_MAX / 4 + 1), nullptr);
    EXPECT_EQ(alloc[build.index](0), nullptr);
    release[build.index](nullptr);
    EXPECT_EQ(test_hooks::live_heap_blocks(), before);
}

}  // namespace
}  // namespace qmv
