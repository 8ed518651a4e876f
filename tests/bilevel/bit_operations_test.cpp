/*
 * Checks the whole-image operations of 1-bit bitmaps: XOR, one-pixel shifts, inversion, rectangle
 * inversion and row flipping. Inputs are filled with random bits across the full stride, and
 * results are compared byte for byte with a slow reference built in the test, so the padding
 * columns are under test as well as the pixels. Calls return 0 on success and -1 on refusal or
 * failure. The last two tests cover bitmaps without any bytes to work on, and copies whose
 * allocation or lock fails through the test hooks.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <vector>

#include "bilevel/bit_operations.h"
#include "bilevel/cabitmap.h"
#include "platform/test_hooks.h"
#include "tests/support/bit_page.h"

namespace qmv::testing {
namespace {

// A 1-bit bitmap owning random bytes, padding included.
void make_random(CABitmap& b, int32_t width, int32_t height, int32_t stride, uint32_t seed) {
    // ASSERT_EQ may only be used in a function returning void, so the bitmap comes back through
    // the reference parameter.
    ASSERT_EQ(b.Create(width, height, 1, stride), 0);
    // The page is made stride * 8 columns wide rather than width, which puts random bits into the
    // padding too. For width 20 and stride 4 that is 32 columns, 12 of them padding.
    BitPage page(stride * 8, height, seed, 0);
    memcpy(b.data, page.bits.data(), static_cast<size_t>(b.size));
}

TEST(BitXor, NeedsEqualGeometry) {
    CABitmap a, b;
    make_random(a, 20, 3, 4, 1);
    // Same 20 x 3 pixels as a, but rows of 8 bytes instead of 4: a differing stride alone is
    // enough for a refusal.
    make_random(b, 20, 3, 8, 2);
    const auto a0 = bytes_of(a), b0 = bytes_of(b);
    EXPECT_EQ(a.Xor(b), -1);
    EXPECT_EQ(bytes_of(a), a0);
    EXPECT_EQ(bytes_of(b), b0);
    CABitmap c;
    // Here stride and byte count equal those of a and just the width differs, 21 against 20, so
    // comparing sizes would not be enough.
    make_random(c, 21, 3, 4, 3);
    EXPECT_EQ(a.Xor(c), -1);
    EXPECT_EQ(bytes_of(a), a0);
}

TEST(BitXor, CombinesEveryByteInWordsOrBytes) {
    // 17 columns need at least 3 bytes. With 5 rows the strides give blocks of 15, 20, 25 and 40
    // bytes, so both multiples of four and sizes with a remainder occur.
    for (int32_t stride : {3, 4, 5, 8}) {
        CABitmap a, b, c;
        make_random(a, 17, 5, stride, 10u + stride);
        make_random(b, 17, 5, stride, 20u + stride);
        std::vector<uint8_t> expected = bytes_of(a);
        for (size_t i = 0; i < expected.size(); ++i) expected[i] ^= b.data[i];

        ASSERT_EQ(c.Xor(a, b), 0);  // a fresh copy of a, then b
        EXPECT_EQ(bytes_of(c), expected);
        // The address is kept to show that the result lands in b's existing block.
        uint8_t* const b_pixels = b.data;
        // The destination is also the second operand. Copying a over it first would destroy that
        // operand, so b has to be combined in place; the expected bytes stay the same because XOR
        // is commutative.
        ASSERT_EQ(b.Xor(a, b), 0);  // onto b itself, without a copy
        EXPECT_EQ(b.data, b_pixels);
        EXPECT_EQ(bytes_of(b), expected);
    }
}

// Reference for the shifts: bit (x, y) of the whole byte grid (padding
// columns included) after moving by (dx, dy), 0 where nothing moves in.
std::vector<uint8_t> shifted(const CABitmap& b, int32_t dx, int32_t dy) {
    std::vector<uint8_t> out(static_cast<size_t>(b.size), 0);
    for (int32_t y = 0; y < b.height; ++y) {
        for (int32_t x = 0; x < b.stride * 8; ++x) {
            // Works backwards from the target: the bit at (x, y) comes from (x - dx, y - dy). For
            // a left shift dx is -1, so column 0 takes column 1, and the last column finds no
            // source and stays 0.
            const int32_t sx = x - dx, sy = y - dy;
            if (sx < 0 || sx >= b.stride * 8 || sy < 0 || sy >= b.height) continue;
            // Column 0 is the top bit of a byte. Column 10, for example, is byte 1 with mask 0x80
            // >> 2 = 0x20.
            if (bit_of(b, sx, sy)) out[static_cast<size_t>(y) * b.stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return out;
}

TEST(BitShifts, EightDirectionsMoveByOnePixelOverTheWholeRow) {
    struct Case {
        const char* name;
        int32_t dx, dy;
        // Both pointers are set from the same overloaded name; the type of the field picks the
        // overload without arguments or the one taking a source.
        int32_t (CABitmap::*in_place)();
        int32_t (CABitmap::*from)(const CABitmap&);
    } cases[] = {
        {"left", -1, 0, &CABitmap::ShiftLeft, &CABitmap::ShiftLeft},
        {"right", 1, 0, &CABitmap::ShiftRight, &CABitmap::ShiftRight},
        {"up", 0, -1, &CABitmap::ShiftUp, &CABitmap::ShiftUp},
        {"down", 0, 1, &CABitmap::ShiftDown, &CABitmap::ShiftDown},
        {"up-left", -1, -1, &CABitmap::ShiftUpLeft, &CABitmap::ShiftUpLeft},
        {"down-left", -1, 1, &CABitmap::ShiftDownLeft, &CABitmap::ShiftDownLeft},
        {"up-right", 1, -1, &CABitmap::ShiftUpRight, &CABitmap::ShiftUpRight},
        {"down-right", 1, 1, &CABitmap::ShiftDownRight, &CABitmap::ShiftDownRight},
    };
    for (const auto& c : cases) {
        // With 5 pixel columns, a row holds 3, 27 or 51 padding columns. A left shift therefore
        // brings padding column 5 into pixel column 4, which the reference expects as well.
        for (int32_t stride : {1, 4, 7}) {
            CABitmap a, b;
            make_random(a, 5, 6, stride, 99u + stride);
            const auto expected = shifted(a, c.dx, c.dy);
            const auto before = bytes_of(a);
            ASSERT_EQ((b.*c.from)(a), 0);
            EXPECT_EQ(bytes_of(b), expected) << c.name << " stride " << stride;
            EXPECT_EQ(bytes_of(a), before);
            // Comes after the checks on b because it overwrites a; the expected bytes were worked
            // out from the earlier contents.
            ASSERT_EQ((a.*c.in_place)(), 0);
            EXPECT_EQ(bytes_of(a), expected) << c.name << " stride " << stride;
        }
    }
}

TEST(BitShifts, DocumentedSmallCases) {
    CABitmap one_row;
    make_random(one_row, 30, 1, 4, 5);
    // The single row moves out at the top and nothing moves in from below, leaving four zero
    // bytes.
    one_row.ShiftUp();
    EXPECT_EQ(bytes_of(one_row), std::vector<uint8_t>(4, 0));

    uint8_t byte = 0xC1;
    CABitmap tiny;
    tiny.Attach(8, 1, 1, 1, &byte);
    // 0xC1 is 1100 0001; moved left it drops the top bit and takes in a 0, giving 1000 0010 =
    // 0x82. The bitmap is attached, so the change shows in the caller's byte.
    tiny.ShiftLeft();
    EXPECT_EQ(byte, 0x82);

    CABitmap a;
    make_random(a, 40, 7, 8, 6);
    const auto before = bytes_of(a);
    // Shifting left loses column 0, and shifting right fills it with 0. The other 63 columns of
    // the 8-byte row return to their places, the last one included.
    a.ShiftLeft();
    a.ShiftRight();
    for (int32_t y = 0; y < a.height; ++y) {
        EXPECT_FALSE(bit_of(a, 0, y));
        for (int32_t x = 1; x < a.stride * 8; ++x) ASSERT_EQ(bit_of(a, x, y), bit_of(before.data(), 8, x, y));
    }
}

TEST(BitInvert, WholeBlockAndCopies) {
    for (int32_t stride : {3, 8}) {
        CABitmap a, b;
        make_random(a, 20, 4, stride, 7);
        auto expected = bytes_of(a);
        for (auto& v : expected) v = static_cast<uint8_t>(~v);
        ASSERT_EQ(b.Invert(a), 0);
        EXPECT_EQ(bytes_of(b), expected);
        // The bitmap is its own source here and must be inverted exactly once.
        ASSERT_EQ(a.Invert(a), 0);
        EXPECT_EQ(bytes_of(a), expected);
    }
}

TEST(BitInvert, RectangleFlipsOnlyItsPixels) {
    CABitmap gray;
    ASSERT_EQ(gray.Create(8, 8, 8, 0), 0);
    // The rectangle lies inside the 8 x 8 image, so the refusal comes from the depth of 8 bits,
    // not from the position.
    const InclusiveRect any{0, 0, 3, 3};
    EXPECT_EQ(gray.InvertRect(any), -1);
    EXPECT_EQ(bytes_of(gray), std::vector<uint8_t>(static_cast<size_t>(gray.size), 0));

    CABitmap row;
    ASSERT_EQ(row.Create(20, 1, 1, 0), 0);
    // Both ends count, so columns 3 to 12 are 10 pixels: the low five bits of byte 0 (0x1F) and
    // the high five of byte 1 (0xF8).
    const InclusiveRect span{3, 0, 12, 0};
    EXPECT_EQ(row.InvertRect(span), 0);
    EXPECT_EQ(row.data[0], 0x1F);
    EXPECT_EQ(row.data[1], 0xF8);
    EXPECT_EQ(row.data[2], 0x00);

    // Covers a rectangle inside, ones reaching over the edges, whole-byte columns 8 to 15, a
    // single pixel, ones entirely right, left or below, and one with left greater than right.
    // Those that miss the image still return 0.
    const InclusiveRect rects[] = {{2, 1, 5, 4}, {-3, -2, 9, 0}, {7, 2, 40, 40}, {8, 0, 15, 6}, {0, 0, 0, 0},
                                   {30, 0, 40, 5}, {-9, 0, -1, 5}, {0, 7, 5, 9}, {4, 3, 2, 5}};
    for (const auto& r : rects) {
        CABitmap a;
        make_random(a, 27, 7, 4, 8);
        const auto before = bytes_of(a);
        EXPECT_EQ(a.InvertRect(r), 0);
        for (int32_t y = 0; y < a.height; ++y) {
            for (int32_t x = 0; x < a.stride * 8; ++x) {
                // Padding is not flipped: {7, 2, 40, 40} stops at column 26 of this 27-column
                // bitmap although the row has 32 bits.
                const bool inside = x >= r.left && x <= r.right && y >= r.top && y <= r.bottom && x < a.width;
                ASSERT_EQ(bit_of(a, x, y), bit_of(before.data(), 4, x, y) != inside)
                    << r.left << "," << r.top << "," << r.right << "," << r.bottom << " at " << x << "," << y;
            }
        }
    }
}

TEST(BitFlipRows, ReversesRowsInPiecesOfTheStackBuffer) {
    for (int32_t height : {1, 2, 5}) {
        for (int32_t width : {3, 512, 1000, 1100}) {
            CABitmap a;
            ASSERT_EQ(a.Create(width, height, 8, 0), 0);
            // The i / 7 term keeps rows distinct. With i * 13 alone, a stride of 512 would repeat
            // the same bytes in each row, since 512 * 13 is a multiple of 256, and a missing flip
            // would go unnoticed.
            for (int32_t i = 0; i < a.size; ++i) a.data[i] = static_cast<uint8_t>(i * 13 + i / 7);
            const auto before = bytes_of(a);
            a.FlipRows();
            for (int32_t y = 0; y < height; ++y) {
                ASSERT_EQ(memcmp(a.data + static_cast<size_t>(y) * a.stride,
                                 before.data() + static_cast<size_t>(height - 1 - y) * a.stride,
                                 static_cast<size_t>(a.stride)),
                          0)
                    << width << "x" << height << " row " << y;
            }
        }
    }
    // The two patterns differ at every index, because i % 256 can't equal 255 - i % 256, so a byte
    // left unswapped shows up. The length is not a multiple of 256.
    uint8_t a[1000], b[1000];
    for (int i = 0; i < 1000; ++i) {
        a[i] = static_cast<uint8_t>(i);
        b[i] = static_cast<uint8_t>(255 - i % 256);
    }
    swap_blocks(a, b, 1000);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(b[i], static_cast<uint8_t>(i));
        ASSERT_EQ(a[i], static_cast<uint8_t>(255 - i % 256));
    }
}

// A bitmap without rows, or rows without bytes, attached in the middle of a
// guarded buffer: no operation may touch a byte of it.
TEST(BitOperations, BitmapsWithoutRowsAreLeftUnchanged) {
    std::vector<uint8_t> guard(64, 0x6B);
    // Width, height and stride: no rows, rows of no bytes, nothing at all, and a negative row
    // count.
    const std::vector<int32_t> geometry[] = {{8, 0, 4}, {8, 3, 0}, {0, 0, 0}, {8, -2, 4}};
    for (const auto& g : geometry) {
        CABitmap a;
        a.Attach(g[0], g[1], 1, g[2], guard.data() + 32);
        using InPlace = int32_t (CABitmap::*)();
        const InPlace ops[] = {&CABitmap::ShiftLeft, &CABitmap::ShiftRight, &CABitmap::ShiftUp, &CABitmap::ShiftDown,
                           &CABitmap::ShiftUpLeft, &CABitmap::ShiftDownLeft, &CABitmap::ShiftUpRight,
                           &CABitmap::ShiftDownRight, &CABitmap::Invert};
        for (InPlace op : ops) {
            EXPECT_EQ((a.*op)(), 0);
        }
        a.FlipRows();
        const InclusiveRect r{0, 0, 7, 2};
        EXPECT_EQ(a.InvertRect(r), 0);
        CABitmap b;
        b.Attach(g[0], g[1], 1, g[2], guard.data() + 16);
        // Equal geometry is accepted even when it describes no bytes, so this returns 0 rather
        // than -1.
        EXPECT_EQ(a.Xor(b), 0);
        EXPECT_EQ(guard, std::vector<uint8_t>(64, 0x6B));
    }
}

TEST(BitOperations, FailedCopiesReturnTheirResultAndLeakNothing) {
    if (!test_hooks::global_memory_hooks_available()) GTEST_SKIP() << "real movable memory";
    const long before = test_hooks::live_global_blocks();
    {
        // The inner scope destroys the bitmaps before the blocks are counted again.
        CABitmap a, b, c;
        make_random(a, 16, 4, 4, 1);
        make_random(b, 16, 4, 4, 2);
        test_hooks::fail_global_alloc_after(0);
        EXPECT_EQ(c.Xor(a, b), -1);
        test_hooks::fail_global_alloc_after(0);
        EXPECT_EQ(c.ShiftUp(a), -1);
        // This time the allocation may succeed and the lock fails, so a block already obtained has
        // to be given back.
        test_hooks::fail_global_lock_after(0);
        EXPECT_EQ(c.Invert(a), -1);
        EXPECT_EQ(c.width, 0);
        test_hooks::reset();
    }
    EXPECT_EQ(test_hooks::live_global_blocks(), before);
}

}  // namespace
}  // namespace qmv::testing
