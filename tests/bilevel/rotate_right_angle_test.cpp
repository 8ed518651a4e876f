#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "bilevel/bit_tables.h"
#include "bilevel/cabitmap.h"
#include "bilevel/page_rotation.h"
#include "platform/test_hooks.h"
#include "tests/support/bit_page.h"
#include "tests/support/pages.h"

namespace qmv::testing {
namespace {

// Output position of source pixel (x, y) for a turn by `quarters` x 90
// degrees clockwise of the rectangle r.
void turned_position(const InclusiveRect& r, int32_t quarters, int32_t x, int32_t y, int32_t* u, int32_t* v) {
    // Edges are inclusive, so no extra 1 is taken off: in a 10 x 3 page bottom is 2, and (0, 0)
    // turned once lands at column 2 - 0 = 2, row 0.
    switch (quarters) {
        case 1: *u = r.bottom - y; *v = x - r.left; break;
        case 2: *u = r.right - x; *v = r.bottom - y; break;
        default: *u = y - r.top; *v = r.right - x; break;
    }
}

int32_t turn(CABitmap& out, const CABitmap& in, const InclusiveRect* r, int32_t quarters) {
    switch (quarters) {
        case 1: return r ? out.Rotate90(in, *r) : out.Rotate90(in);
        case 2: return r ? out.Rotate180(in, *r) : out.Rotate180(in);
        default: return r ? out.Rotate270(in, *r) : out.Rotate270(in);
    }
}

// The turned rectangle against a pixel-by-pixel reading of the source.
void expect_turned(const BitPage& page, const InclusiveRect& clipped, int32_t quarters, const CABitmap& out) {
    const bool swaps = quarters != 2;
    ASSERT_EQ(out.width, swaps ? clipped.Height() : clipped.Width());
    ASSERT_EQ(out.height, swaps ? clipped.Width() : clipped.Height());
    ASSERT_EQ(out.stride, ((out.width + 31) / 32) * 4);
    ASSERT_EQ(out.bpp, 1);
    std::vector<uint8_t> expected(static_cast<size_t>(out.height) * out.stride, 0);
    for (int32_t y = clipped.top; y <= clipped.bottom; ++y) {
        for (int32_t x = clipped.left; x <= clipped.right; ++x) {
            if (!page.ink(x, y)) continue;
            int32_t u, v;
            turned_position(clipped, quarters, x, y, &u, &v);
            expected[static_cast<size_t>(v) * out.stride + u / 8] |= static_cast<uint8_t>(0x80 >> (u % 8));
        }
    }
    EXPECT_EQ(std::vector<uint8_t>(out.data, out.data + out.size), expected);
}

TEST(RightAngleTurns, MatchPerPixelReferenceWithSetPaddingInTheSource) {
    const int32_t sizes[][2] = {{1, 1}, {7, 3}, {10, 3}, {13, 9}, {16, 5}, {33, 17}, {64, 2}, {71, 40}};
    for (const auto& s : sizes) {
        for (int32_t quarters = 1; quarters <= 3; ++quarters) {
            BitPage page(s[0], s[1], 1000u * s[0] + s[1], 2);
            const std::vector<uint8_t> before = page.bits;
            CABitmap in, out;
            page.attach(in);
            ASSERT_EQ(turn(out, in, nullptr, quarters), 0);
            expect_turned(page, InclusiveRect{0, 0, s[0] - 1, s[1] - 1}, quarters, out);
            EXPECT_TRUE(padding_clear(out)) << s[0] << "x" << s[1] << " by " << 90 * quarters;
            EXPECT_EQ(page.bits, before);
        }
    }
}

TEST(RightAngleTurns, RectanglesAreClippedAndMaskedAtTheirEdges) {
    const InclusiveRect rects[] = {
        {3, 0, 5, 2},       // starts and ends inside one byte
        {5, 5, 100, 100},   // reaches past the source
        {-4, -2, 12, 6},    // starts before it
        {7, 1, 8, 9},       // two pixels across a byte border
        {9, 3, 19, 3},      // one row
        {0, 0, 0, 0},
    };
    for (const auto& rect : rects) {
        for (int32_t quarters = 1; quarters <= 3; ++quarters) {
            BitPage page(20, 10, 77u + quarters, 1);
            CABitmap in, out;
            page.attach(in);
            ASSERT_EQ(turn(out, in, &rect, quarters), 0);
            InclusiveRect clipped = rect;
            in.ClipBounds(&clipped);
            expect_turned(page, clipped, quarters, out);
            EXPECT_TRUE(padding_clear(out));
        }
    }
    // (5, 5, 100, 100) on a 20 x 10 source turns the 15 x 5 pixels from (5, 5).
    BitPage page(20, 10, 5);
    CABitmap in, out;
    page.attach(in);
    const InclusiveRect past{5, 5, 100, 100};
    ASSERT_EQ(out.Rotate180(in, past), 0);
    EXPECT_EQ(out.width, 15);
    EXPECT_EQ(out.height, 5);
}

TEST(RightAngleTurns, DocumentedSmallCases) {
    BitPage page(10, 3, 1, 0);
    page.clear();
    page.set(0, 0, true);
    CABitmap in, out;
    page.attach(in);
    ASSERT_EQ(out.Rotate90(in), 0);
    EXPECT_EQ(out.width, 3);
    EXPECT_EQ(out.height, 10);
    EXPECT_EQ(out.stride, 4);
    EXPECT_TRUE(bit_of(out, 2, 0));

    BitPage row(12, 1, 1, 0);
    row.clear();
    row.set(0, 0, true);
    row.bits[1] |= 0x0F;  // padding bits after column 11
    row.attach(in);
    ASSERT_EQ(out.Rotate180(in), 0);
    EXPECT_EQ(out.data[0], 0x00);
    EXPECT_EQ(out.data[1], 0x10);
}

TEST(RightAngleTurns, ByteTablesHoldReversalsAndEdgeMasks) {
    const uint8_t reversals[][2] = {{0x00, 0x00}, {0x01, 0x80}, {0x80, 0x01}, {0x0F, 0xF0}, {0xA5, 0xA5}, {0x13, 0xC8}};
    for (const auto& r : reversals) EXPECT_EQ(bit_reverse_table[r[0]], r[1]) << int(r[0]);
    // Reversing twice gives the byte back, so this covers the entries not listed above. The
    // counter is wider than a byte, or it would never reach 256.
    for (int32_t v = 0; v < 256; ++v) EXPECT_EQ(bit_reverse_table[bit_reverse_table[v]], v);
    for (int32_t k = 0; k < 8; ++k) {
        // The first mask drops the k leftmost pixels, the second keeps pixels 0 to k: for k = 2
        // they are 0x3F and 0xE0, the low byte of 0xFF00 >> 3.
        EXPECT_EQ(keep_right_masks[k], 0xFF >> k);
        EXPECT_EQ(first_bits_masks[k], static_cast<uint8_t>(0xFF00 >> (k + 1)));
    }
}

TEST(RightAngleTurns, OtherDepthsGoPixelByPixel) {
    CABitmap in;
    ASSERT_EQ(in.Create(5, 4, 8, 0), 0);
    for (int32_t y = 0; y < 4; ++y) {
        // Each pixel gets its own value, from 1 to 35, so a swapped pixel shows and none can be
        // mistaken for a blank 0.
        for (int32_t x = 0; x < 5; ++x) in.SetPixel(x, y, 10 * y + x + 1);
    }
    const InclusiveRect rect{1, 1, 3, 2};
    for (int32_t quarters = 1; quarters <= 3; ++quarters) {
        CABitmap out;
        ASSERT_EQ(turn(out, in, &rect, quarters), 0);
        const bool swaps = quarters != 2;
        ASSERT_EQ(out.width, swaps ? 2 : 3);
        ASSERT_EQ(out.height, swaps ? 3 : 2);
        EXPECT_EQ(out.bpp, 8);
        // Rows of 3 or 2 bytes are both padded to 4.
        EXPECT_EQ(out.stride, 4);
        for (int32_t y = rect.top; y <= rect.bottom; ++y) {
            for (int32_t x = rect.left; x <= rect.right; ++x) {
                // The -1 stays in place if GetPixel writes nothing, and then fails the comparison.
                int32_t u, v, value = -1;
                turned_position(rect, quarters, x, y, &u, &v);
                out.GetPixel(u, v, &value);
                EXPECT_EQ(value, 10 * y + x + 1);
            }
        }
    }
}

TEST(RightAngleTurns, FourQuarterTurnsGiveBackThePage) {
    BitPage page(37, 23, 9, 0);
    CABitmap a, b;
    page.attach(a);
    ASSERT_EQ(b.Rotate90(a), 0);
    CABitmap c, d, e;
    ASSERT_EQ(c.Rotate90(b), 0);
    ASSERT_EQ(d.Rotate270(c), 0);
    ASSERT_EQ(e.Rotate180(d), 0);
    ASSERT_EQ(e.Rotate90(e), 0);  // onto itself
    ASSERT_EQ(e.width, 37);
    ASSERT_EQ(e.height, 23);
    for (int32_t y = 0; y < 23; ++y) {
        for (int32_t x = 0; x < 37; ++x) ASSERT_EQ(bit_of(e, x, y), page.ink(x, y)) << x << "," << y;
    }
}

TEST(RightAngleTurns, SourcesWithoutPixelsAndMissedRectanglesFail) {
    BitPage page(16, 8, 3);
    CABitmap in, empty, out;
    page.attach(in);
    ASSERT_EQ(out.Create(4, 4, 1, 0), 0);
    // Bad input must be refused before the target is released: the same block and width are still
    // there after each failure.
    uint8_t* const kept = out.data;
    const InclusiveRect left_of{-10, 0, -2, 5}, above{0, -9, 5, -1};
    for (int32_t quarters = 1; quarters <= 3; ++quarters) {
        EXPECT_EQ(turn(out, empty, nullptr, quarters), -1);
        EXPECT_EQ(turn(out, in, &left_of, quarters), -1);
        EXPECT_EQ(turn(out, in, &above, quarters), -1);
        EXPECT_EQ(out.data, kept);
        EXPECT_EQ(out.width, 4);
    }
}

TEST(RightAngleTurns, NoMemoryLeavesTheObjectEmptyAndNothingAllocated) {
    if (!test_hooks::global_memory_hooks_available()) GTEST_SKIP() << "real movable memory";
    const long before = test_hooks::live_global_blocks();
    BitPage page(16, 8, 3);
    CABitmap in, out;
    page.attach(in);
    ASSERT_EQ(out.Create(4, 4, 1, 0), 0);
    for (int32_t quarters = 1; quarters <= 3; ++quarters) {
        test_hooks::fail_global_alloc_after(0);
        EXPECT_EQ(turn(out, in, nullptr, quarters), -1);
        EXPECT_EQ(out.width, 0);
        test_hooks::fail_global_lock_after(0);
        EXPECT_EQ(turn(out, in, nullptr, quarters), -1);
        EXPECT_EQ(test_hooks::live_global_blocks(), before);
    }
    test_hooks::reset();
    BitmapDesc record{};
    BitmapDesc source = page.desc();
    test_hooks::fail_global_alloc_after(0);
    EXPECT_EQ(copy_rotated_bilevel_cw90(&record, source), nullptr);
    test_hooks::reset();
    EXPECT_EQ(test_hooks::live_global_blocks(), before);
}

// The exported call at right angles: 1-bit rows padded to 4 bytes whatever
// the source's stride, and the caller's page untouched.
TEST(RightAngleTurns, ExportTurnsOneBitPages) {
    // Angles are brought into 0 to 360 first: -90 and 630 are both 270, three quarters, and -180
    // is a half turn.
    const struct {
        float angle;
        int32_t quarters;
    } cases[] = {{90, 1}, {180, 2}, {270, 3}, {-90, 3}, {630, 3}, {-180, 2}};
    for (const auto& c : cases) {
        // 29 pixels need 4 bytes, so each 7-byte row has 3 unused bytes and 3 unused bits, all
        // filled by the pattern. They must not reach the output.
        TestPage page(29, 11, 1, 7);
        for (int32_t y = 0; y < 11; ++y) {
            for (int32_t x = 0; x < 7; ++x) page.row(y)[x] = static_cast<uint8_t>((x * 37 + y * 11) ^ 0x5C);
        }
        const std::vector<uint8_t> before = page.pixels;
        RotatedPage out;
        rotate(page.desc, c.angle, 5, out);
        ASSERT_EQ(out.status, export_ok) << c.angle;
        const bool swaps = c.quarters != 2;
        ASSERT_EQ(out.desc.width, swaps ? 11 : 29);
        ASSERT_EQ(out.desc.height, swaps ? 29 : 11);
        ASSERT_EQ(out.desc.stride, 4);
        EXPECT_EQ(out.desc.bpp, 1);
        EXPECT_EQ(out.desc.size, out.desc.height * 4);
        const InclusiveRect whole{0, 0, 28, 10};
        const auto* data = static_cast<const uint8_t*>(out.desc.data);
        for (int32_t y = 0; y < 11; ++y) {
            for (int32_t x = 0; x < 29; ++x) {
                int32_t u, v;
                turned_position(whole, c.quarters, x, y, &u, &v);
                // The turn maps the pixels one to one, so going through the source checks each
                // output pixel once; the padding is checked separately below.
                ASSERT_EQ(bit_of(data, 4, u, v), bit_of(page.pixels.data(), 7, x, y)) << c.angle;
            }
        }
        EXPECT_TRUE(padding_clear(data, out.desc.width, out.desc.height, 4));
        EXPECT_EQ(page.pixels, before);
    }
}

}  // namespace
}  // namespace qmv::testing
