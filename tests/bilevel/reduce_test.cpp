/*
 * Checks reduce_image and CABitmap::CreateReduced, which shrink a 1-bit page by a factor of 2, 4
 * or 8 under an OR, AND or subsampling rule. Most tests run a generated BitPage through the
 * reduction and compare output bits with a slow per-pixel model, in places past the image width
 * into the row padding. Hand-set pixels cover the edge cases. The failure tests compare the number
 * of live global blocks before and after, so a block left behind by a refused or failed call shows
 * up.
 */
#include "bilevel/reduce.h"

#include <gtest/gtest.h>

#include <vector>

#include "bilevel/cabitmap.h"
#include "platform/test_hooks.h"
#include "tests/support/bit_page.h"

namespace qmv::testing {
namespace {

// Owns a reduced block for the length of a test.
struct Reduced {
    BitmapDesc desc{};
    HGLOBAL block = nullptr;
    Reduced(BitPage& page, int32_t factor, int32_t mode) {
        BitmapDesc in = page.desc();
        // A refused call leaves block null, so tests that expect a result assert on block before
        // they read pixels.
        block = reduce_image(&desc, in, factor, mode);
    }
    ~Reduced() {
        if (block) {
            // The block comes back locked, with desc.data pointing into it, so it is unlocked
            // before it is freed.
            GlobalUnlock(block);
            GlobalFree(block);
        }
    }
    bool bit(int32_t u, int32_t v) const { return bit_of(desc.data, desc.stride, u, v); }
};

// The rule over the block of output pixel (u, v) within the source's byte
// grid (padding columns included, missing rows left out).
bool reference_pixel(const BitPage& page, int32_t factor, bool all, int32_t u, int32_t v) {
    // An output row is padded to 4 bytes and can reach further than the source's row; those
    // columns have no source bytes and read as white.
    if (factor * u >= page.stride * 8) return false;
    // Starting every at true is sound because each output row asked for has at least one source
    // row: with 3 rows and factor 2, v = 1 still covers row 2.
    bool any = false, every = true;
    for (int32_t y = factor * v; y < factor * v + factor && y < page.height; ++y) {
        // No bound on x is needed: 2, 4 and 8 divide 8, so a block that starts inside the byte
        // grid also ends inside it.
        for (int32_t x = factor * u; x < factor * u + factor; ++x) {
            const bool b = bit_of(page.bits.data(), page.stride, x, y);
            any = any || b;
            every = every && b;
        }
    }
    return all ? every : any;
}

// Each page entry is width, height and row length in bytes, where 0 keeps the BitPage default.
// Every page runs with all three factors under both rules.
TEST(Reduction, OrAndRulesMatchPerBlockReference) {
    // Rows of whole vectors of bytes and past them, with and without spare bytes.
    const int32_t pages[][3] = {{5, 3, 0},   {17, 9, 0},   {33, 13, 0},    {64, 20, 0}, {17, 9, 12},
                                {9, 7, 9},   {300, 9, 0},  {517, 13, 0},   {1031, 6, 0}, {700, 7, 96},
                                {2480, 5, 0}, {161, 5, 0},  {2480, 5, 333}};
    for (const auto& p : pages) {
        for (int32_t factor : {2, 4, 8}) {
            for (int32_t mode : {kReduceOr, kReduceAnd}) {
                // Dense pages so that the AND rule has blocks to keep.
                BitPage page(p[0], p[1], 31u * p[0] + factor, 0, 85);
                if (p[2]) {
                    // The constructor takes the bytes beyond the shortest row, not the row length:
                    // 17 pixels need 3 bytes, so a length of 12 passes 9.
                    page = BitPage(p[0], p[1], 31u * p[0] + factor, p[2] - (p[0] + 7) / 8, 85);
                }
                const std::vector<uint8_t> before = page.bits;
                Reduced r(page, factor, mode);
                ASSERT_NE(r.block, nullptr);
                ASSERT_EQ(r.desc.width, (p[0] + factor - 1) / factor);
                ASSERT_EQ(r.desc.height, (p[1] + factor - 1) / factor);
                // Rows are padded to whole 32-bit words: 517 pixels at factor 2 give 259, which
                // takes 9 words or 36 bytes.
                ASSERT_EQ(r.desc.stride, ((r.desc.width + 31) / 32) * 4);
                ASSERT_EQ(r.desc.bpp, 1);
                ASSERT_EQ(r.desc.size, r.desc.height * r.desc.stride);
                // At factor 8 the AND mode gives the same result as OR, so the model switches rule
                // there.
                const bool all = mode == kReduceAnd && factor != 8;
                for (int32_t v = 0; v < r.desc.height; ++v) {
                    // The loop runs over the whole stride, not just the width. Source padding
                    // columns take part in the reduction, so bits past the output width can be set
                    // and must match too.
                    for (int32_t u = 0; u < r.desc.stride * 8; ++u) {
                        ASSERT_EQ(r.bit(u, v), reference_pixel(page, factor, all, u, v))
                            << p[0] << "x" << p[1] << "/" << page.stride << " f" << factor << " m" << mode << " at "
                            << u << "," << v;
                    }
                }
                EXPECT_EQ(page.bits, before);
            }
        }
    }
}

TEST(Reduction, SubsamplingTakesTheTopLeftPixelOfEachBlock) {
    for (int32_t factor : {2, 4, 8}) {
        BitPage page(45, 22, 7u + factor, 1);
        Reduced r(page, factor, kReduceSubsample);
        ASSERT_NE(r.block, nullptr);
        for (int32_t v = 0; v < r.desc.height; ++v) {
            for (int32_t u = 0; u < r.desc.stride * 8; ++u) {
                // Unlike OR and AND, subsampling must leave the bits past the output width clear,
                // whatever the source padding holds.
                const bool expected = u < r.desc.width && page.ink(factor * u, factor * v);
                ASSERT_EQ(r.bit(u, v), expected) << factor << " at " << u << "," << v;
            }
        }
    }
}

// Positions past 2^31 in 16.16 fixed point: a row of 70000 pixels.
TEST(Reduction, SubsamplingStaysExactOnWidePages) {
    BitPage page(70000, 2, 1, 0);
    page.clear();
    // Column 69992 is 8 * 8749, the last one sampled, and 40000 is 8 * 5000. Shifted left by 16,
    // 40000 passes the signed 32-bit range and 69992 the unsigned one, so a wrapped position would
    // miss these pixels or pick one up elsewhere.
    page.set(69992, 0, true);
    page.set(40000, 0, true);
    Reduced r(page, 8, kReduceSubsample);
    ASSERT_NE(r.block, nullptr);
    ASSERT_EQ(r.desc.width, 8750);
    EXPECT_EQ(count_ink(r.desc.data, r.desc.width, r.desc.height, r.desc.stride), 2);
    EXPECT_TRUE(r.bit(8749, 0));
    EXPECT_TRUE(r.bit(5000, 0));
}

TEST(Reduction, DocumentedSmallCases) {
    BitPage small(5, 3, 3, 0);
    small.clear();
    small.set(4, 2, true);
    {
        Reduced r(small, 2, kReduceOr);
        ASSERT_NE(r.block, nullptr);
        EXPECT_EQ(r.desc.width, 3);
        EXPECT_EQ(r.desc.height, 2);
        EXPECT_TRUE(r.bit(2, 1));  // from source row 2 alone
        EXPECT_EQ(count_ink(r.desc.data, 3, 2, r.desc.stride), 1);
    }

    // Three of the four pixels in the only block are ink, which is enough for OR but not for AND.
    BitPage three(2, 2, 1, 0);
    three.clear();
    three.set(0, 0, true);
    three.set(1, 0, true);
    three.set(0, 1, true);
    {
        Reduced a(three, 2, kReduceAnd), o(three, 2, kReduceOr);
        EXPECT_FALSE(a.bit(0, 0));
        EXPECT_TRUE(o.bit(0, 0));
    }

    BitPage column9(20, 3, 1, 0);
    column9.clear();
    // Column 9 falls in the second block of eight, since 9 / 8 = 1, so only output column 1 is
    // set.
    column9.set(9, 0, true);
    {
        Reduced r(column9, 8, kReduceOr);
        EXPECT_TRUE(r.bit(1, 0));
        EXPECT_EQ(count_ink(r.desc.data, r.desc.width, r.desc.height, r.desc.stride), 1);
    }

    BitPage any(40, 17, 9);
    // An unknown mode is not refused as a bad factor is: a block is still returned, with every
    // byte zero.
    for (int32_t mode : {0, 4, -1}) {
        Reduced r(any, 4, mode);
        ASSERT_NE(r.block, nullptr);
        for (int32_t i = 0; i < r.desc.size; ++i) ASSERT_EQ(r.desc.data[i], 0);
    }
    Reduced a8(any, 8, kReduceAnd), o8(any, 8, kReduceOr);
    EXPECT_EQ(std::vector<uint8_t>(a8.desc.data, a8.desc.data + a8.desc.size),
              std::vector<uint8_t>(o8.desc.data, o8.desc.data + o8.desc.size));
}

TEST(Reduction, BadFactorsAndSourcesAllocateNothing) {
    const long before = test_hooks::live_global_blocks();
    BitPage page(16, 16, 1);
    // Being a power of two is not enough: 16 is refused along with 1 and 3.
    for (int32_t factor : {0, 1, 3, 16, -2}) {
        Reduced r(page, factor, kReduceOr);
        EXPECT_EQ(r.block, nullptr) << factor;
    }
    BitmapDesc out{}, in = page.desc();
    in.stride = 1;  // rows shorter than their 16 pixels
    EXPECT_EQ(reduce_image(&out, in, 2, kReduceSubsample), nullptr);
    in = page.desc();
    in.height = 0;
    EXPECT_EQ(reduce_image(&out, in, 2, kReduceOr), nullptr);
    EXPECT_EQ(test_hooks::live_global_blocks(), before);
}

TEST(Reduction, CreateReducedOwnsTheResult) {
    BitPage page(40, 30, 5);
    CABitmap source, reduced;
    page.attach(source);
    ASSERT_EQ(reduced.CreateReduced(source, 4, kReduceOr), 0);
    EXPECT_EQ(reduced.width, 10);
    // 30 rows at factor 4 round up to 8; the last output row covers source rows 28 and 29 only.
    EXPECT_EQ(reduced.height, 8);
    EXPECT_EQ(reduced.owns, 1);
    EXPECT_NE(reduced.handle, nullptr);
    for (int32_t v = 0; v < 8; ++v) {
        for (int32_t u = 0; u < 10; ++u) ASSERT_EQ(bit_of(reduced, u, v), reference_pixel(page, 4, false, u, v));
    }
    // The reduction onto itself replaces the pixels it reads, so the expected values have to come
    // from a copy taken beforehand.
    CABitmap copy(reduced);
    ASSERT_EQ(reduced.CreateReduced(reduced, 2, kReduceOr), 0);  // onto itself
    EXPECT_EQ(reduced.width, 5);
    for (int32_t v = 0; v < 4; ++v) {
        for (int32_t u = 0; u < 5; ++u) {
            const bool any = bit_of(copy, 2 * u, 2 * v) || bit_of(copy, 2 * u + 1, 2 * v) ||
                             bit_of(copy, 2 * u, 2 * v + 1) || bit_of(copy, 2 * u + 1, 2 * v + 1);
            ASSERT_EQ(bit_of(reduced, u, v), any);
        }
    }
    // A refused factor does not keep the earlier result: the bitmap ends up empty and owning
    // nothing.
    EXPECT_EQ(reduced.CreateReduced(source, 3, kReduceOr), -1);
    EXPECT_EQ(reduced.width, 0);
    EXPECT_EQ(reduced.owns, 0);
}

TEST(Reduction, NoMemoryLeavesNothingAllocated) {
    if (!test_hooks::global_memory_hooks_available()) GTEST_SKIP() << "real movable memory";
    const long before = test_hooks::live_global_blocks();
    BitPage page(40, 30, 5);
    CABitmap source, reduced;
    page.attach(source);
    // This block is allocated after the count was taken, so the final comparison holds only if the
    // failing calls release it as well as anything they allocated themselves.
    ASSERT_EQ(reduced.Create(4, 4, 1, 0), 0);
    test_hooks::fail_global_alloc_after(0);
    EXPECT_EQ(reduced.CreateReduced(source, 2, kReduceOr), -1);
    // Here the failure is set on the lock, not the allocation, so a block already obtained must be
    // given back.
    test_hooks::fail_global_lock_after(0);
    EXPECT_EQ(reduced.CreateReduced(source, 2, kReduceSubsample), -1);
    test_hooks::reset();
    EXPECT_EQ(reduced.width, 0);
    EXPECT_EQ(test_hooks::live_global_blocks(), before);
}

}  // namespace
}  // namespace qmv::testing
