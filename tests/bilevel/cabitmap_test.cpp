/*
 * Tests the CABitmap class from allocation to drawing: row sizes, ownership of the pixel block,
 * copying, pixel access per depth, lines and rectangle clipping. A bitmap either owns a locked
 * global memory block, made by Create or a copy, or refers to pixels attached from outside, which
 * it must not free; owns and handle tell the two apart. Tests that count live blocks or inject
 * failures need the memory hooks and are skipped without them. The clipping tests pin down results
 * for rectangles outside the image, including negative extents.
 */
#include "bilevel/cabitmap.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "platform/test_hooks.h"

namespace qmv {
namespace {

struct AllocCase {
    int32_t width, bpp, stride;
};

TEST(CABitmapAlloc, DefaultRowsArePaddedToFourBytesPerDepth) {
    // Width, depth and expected row bytes. Rows round up to whole 32-bit units: 33 one-bit pixels
    // need 8 bytes, 32 need 4, and five 24-bit pixels take 15, rounded to 16.
    const AllocCase cases[] = {{33, 1, 8}, {32, 1, 4}, {1, 1, 4}, {9, 4, 8}, {8, 4, 4},
                               {5, 8, 8}, {4, 8, 4}, {3, 16, 8}, {5, 24, 16}, {4, 24, 12}};
    for (const auto& c : cases) {
        BitmapDesc out{};
        // A stride of 0 asks for the default row size. The block comes back locked, so it is
        // unlocked before being freed.
        HGLOBAL block = CABitmap::AllocImage(&out, c.width, 3, c.bpp, 0);
        ASSERT_NE(block, nullptr) << c.width << "x" << c.bpp;
        EXPECT_EQ(out.stride, c.stride) << c.width << "x" << c.bpp;
        EXPECT_EQ(out.size, 3 * c.stride);
        EXPECT_EQ(out.width, c.width);
        EXPECT_EQ(out.height, 3);
        EXPECT_EQ(out.bpp, c.bpp);
        for (int32_t i = 0; i < out.size; ++i) ASSERT_EQ(out.data[i], 0);
        GlobalUnlock(block);
        GlobalFree(block);
    }
}

TEST(CABitmapAlloc, RefusesBadDepthsAndSizes) {
    BitmapDesc out;
    memset(&out, 0x5A, sizeof out);
    const BitmapDesc before = out;
    EXPECT_EQ(CABitmap::AllocImage(&out, 10, 10, 2, 0), nullptr);
    EXPECT_EQ(CABitmap::AllocImage(&out, 10, 10, 32, 0), nullptr);
    // With the default stride, zero width would mean rows of no bytes and is refused; a zero width
    // with an explicit stride is accepted in the next test.
    EXPECT_EQ(CABitmap::AllocImage(&out, 0, 10, 8, 0), nullptr);
    EXPECT_EQ(CABitmap::AllocImage(&out, 10, 0, 8, 0), nullptr);
    EXPECT_EQ(CABitmap::AllocImage(&out, 10, 10, 8, -4), nullptr);
    EXPECT_EQ(CABitmap::AllocImage(&out, 10, 10, 8, 9), nullptr);  // row shorter than its pixels
    EXPECT_EQ(CABitmap::AllocImage(&out, 70000, 70000, 8, 0), nullptr);  // over 2^31 bytes
    // None of the refusals touched the record, which still holds its fill pattern.
    EXPECT_EQ(memcmp(&out, &before, sizeof out), 0);
}

TEST(CABitmapAlloc, ExplicitStrideIsKept) {
    CABitmap b;
    ASSERT_EQ(b.Create(10, 2, 8, 24), 0);
    EXPECT_EQ(b.stride, 24);
    EXPECT_EQ(b.size, 48);
    EXPECT_EQ(b.owns, 1);
    // Rows of no pixels still get the bytes asked for.
    ASSERT_EQ(b.Create(0, 3, 1, 4), 0);
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.size, 12);
    EXPECT_NE(b.data, nullptr);
    EXPECT_EQ(CABitmap::AllocImage(nullptr, -1, 3, 8, 4), nullptr);
}

TEST(CABitmapAlloc, FailuresLeaveNothingAllocated) {
    if (!test_hooks::global_memory_hooks_available()) GTEST_SKIP() << "real movable memory";
    const long before = test_hooks::live_global_blocks();
    BitmapDesc out{};
    test_hooks::fail_global_alloc_after(0);
    EXPECT_EQ(CABitmap::AllocImage(&out, 8, 8, 1, 0), nullptr);
    test_hooks::fail_global_lock_after(0);
    EXPECT_EQ(CABitmap::AllocImage(&out, 8, 8, 1, 0), nullptr);
    EXPECT_EQ(test_hooks::live_global_blocks(), before);

    CABitmap b;
    ASSERT_EQ(b.Create(4, 4, 8, 0), 0);
    test_hooks::fail_global_alloc_after(0);
    // A failed Create does not bring back the old 4 x 4 image: the bitmap ends up empty and owns
    // nothing.
    EXPECT_EQ(b.Create(8, 8, 8, 0), -1);
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.owns, 0);
    EXPECT_EQ(b.handle, nullptr);
    CABitmap c;
    ASSERT_EQ(c.Create(4, 4, 8, 0), 0);
    // The armed failure is not used up by the self copy, since that allocates nothing; it strikes
    // in the copy to d below.
    test_hooks::fail_global_alloc_after(0);
    EXPECT_EQ(c.CopyFrom(c), 0);  // nothing to allocate for a copy onto itself
    CABitmap d;
    EXPECT_EQ(d.CopyFrom(c), -1);
    EXPECT_EQ(d.width, 0);
    test_hooks::reset();
    // c is the last bitmap still holding a block, so it is released before counting; b and d are
    // empty after their failures.
    c.Release();
    EXPECT_EQ(test_hooks::live_global_blocks(), before);
}

TEST(CABitmapLifeCycle, ReleaseClearsGeometryButKeepsPalette) {
    uint8_t entries[8] = {};
    CABitmap b;
    ASSERT_EQ(b.Create(7, 3, 8, 0), 0);
    // The palette is a borrowed pointer, here to a local array. Release clears geometry and
    // resolution but leaves this pointer alone.
    b.palette = entries;
    b.xres = 11811;
    b.Release();
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.height, 0);
    EXPECT_EQ(b.stride, 0);
    EXPECT_EQ(b.size, 0);
    EXPECT_EQ(b.bpp, 0);
    EXPECT_EQ(b.xres, 0);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.handle, nullptr);
    EXPECT_EQ(b.palette, entries);
}

TEST(CABitmapLifeCycle, AttachedPixelsAreNeverFreedOrCopied) {
    std::vector<uint8_t> pixels(36, 0x3C);
    {
        // Both bitmaps go out of scope before the vector is read again, so their destructors run
        // while the vector still owns the memory.
        CABitmap b;
        b.Attach(10, 3, 8, 12, pixels.data());
        EXPECT_EQ(b.data, pixels.data());
        EXPECT_EQ(b.size, 36);
        EXPECT_EQ(b.owns, 0);
        BitmapDesc record{};
        // The record passes on the same pixel pointer, so the bitmap attached from it shares the
        // vector's bytes with b.
        b.ExportRecord(&record);
        EXPECT_EQ(record.data, pixels.data());
        EXPECT_EQ(record.size, 36);
        EXPECT_EQ(record.stride, 12);
        EXPECT_EQ(record.bpp, 8);
        CABitmap from_record;
        from_record.Attach(record);
        EXPECT_EQ(from_record.data, pixels.data());
        EXPECT_EQ(from_record.width, 10);
        EXPECT_EQ(from_record.size, 36);
        EXPECT_EQ(from_record.owns, 0);
    }
    EXPECT_EQ(pixels[0], 0x3C);
}

TEST(CABitmapLifeCycle, AttachReleasesAnOwnedBlock) {
    if (!test_hooks::global_memory_hooks_available()) GTEST_SKIP() << "real movable memory";
    const long before = test_hooks::live_global_blocks();
    uint8_t pixels[4] = {};
    CABitmap b;
    ASSERT_EQ(b.Create(8, 8, 8, 0), 0);
    EXPECT_EQ(test_hooks::live_global_blocks(), before + 1);
    // The owned block is freed as part of attaching; otherwise its handle would be lost when the
    // new pixels take its place.
    b.Attach(4, 1, 8, 4, pixels);
    EXPECT_EQ(test_hooks::live_global_blocks(), before);
    EXPECT_EQ(b.owns, 0);
    EXPECT_EQ(b.handle, nullptr);
}

TEST(CABitmapLifeCycle, DetachedBlockOutlivesTheObjectLocked) {
    HGLOBAL block;
    uint8_t* pixels;
    {
        CABitmap b;
        ASSERT_EQ(b.Create(16, 2, 1, 0), 0);
        pixels = b.data;
        pixels[0] = 0x81;
        // Detach hands the block to the caller. The object keeps its data pointer but gives up
        // ownership, so its destructor leaves the block allocated and locked.
        block = b.Detach();
        EXPECT_EQ(b.owns, 0);
        EXPECT_EQ(b.handle, nullptr);
        EXPECT_EQ(b.data, pixels);
    }
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(pixels[0], 0x81);
    // Still locked once: one unlock takes the count to zero.
    EXPECT_EQ(GlobalUnlock(block), 0);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(CABitmapLifeCycle, CopiesAreDeepAndSelfCopiesChangeNothing) {
    CABitmap a;
    ASSERT_EQ(a.Create(20, 3, 8, 0), 0);
    for (int32_t i = 0; i < a.size; ++i) a.data[i] = static_cast<uint8_t>(i * 7);
    CABitmap b(a);
    // The copy has a block of its own with the same geometry and bytes.
    ASSERT_NE(b.data, a.data);
    EXPECT_EQ(b.width, 20);
    EXPECT_EQ(b.stride, a.stride);
    EXPECT_EQ(memcmp(a.data, b.data, static_cast<size_t>(a.size)), 0);

    uint8_t* const pixels = a.data;
    HGLOBAL const block = a.handle;
    CABitmap& same = a;
    // Assigning a bitmap to itself must not release the block it is about to read; address, handle
    // and contents all stay.
    a = same;
    EXPECT_EQ(a.CopyFrom(a), 0);
    EXPECT_EQ(a.data, pixels);
    EXPECT_EQ(a.handle, block);
    EXPECT_EQ(a.width, 20);
    for (int32_t i = 0; i < a.size; ++i) ASSERT_EQ(a.data[i], static_cast<uint8_t>(i * 7));

    CABitmap c;
    c = b;
    EXPECT_EQ(memcmp(c.data, b.data, static_cast<size_t>(b.size)), 0);
}

TEST(CABitmapPixels, PixelPositionsPerDepth) {
    CABitmap b;
    ASSERT_EQ(b.Create(12, 2, 1, 0), 0);
    // Column 10 is byte 1 of the row, mask 0x80 >> 2 = 0x20. Any non-zero value sets the bit.
    b.SetPixel(10, 1, 5);
    EXPECT_EQ(b.data[b.stride + 1], 0x20);
    int32_t v = -1;
    EXPECT_EQ(b.GetPixel(10, 1, &v), 0);
    // At 1 bit, GetPixel returns the masked bit in its place, 0x20, not 1, so callers should test
    // for non-zero.
    EXPECT_EQ(v, 0x20);
    b.SetPixel(10, 1, 0);
    EXPECT_EQ(b.data[b.stride + 1], 0);

    ASSERT_EQ(b.Create(6, 1, 4, 0), 0);
    b.data[1] = 0x55;
    // Two pixels share a byte, the even column in the high half. Column 3 replaces the low half of
    // 0x55 with the low four bits of 0x1A, giving 0x5A; column 2 then turns it into 0xCA.
    b.SetPixel(3, 0, 0x1A);
    EXPECT_EQ(b.data[1], 0x5A);
    b.SetPixel(2, 0, 0x1C);
    EXPECT_EQ(b.data[1], 0xCA);
    EXPECT_EQ(b.GetPixel(2, 0, &v), 0);
    EXPECT_EQ(v, 0xC);
    EXPECT_EQ(b.GetPixel(3, 0, &v), 0);
    EXPECT_EQ(v, 0xA);

    ASSERT_EQ(b.Create(3, 2, 16, 0), 0);
    // Values are cut to 16 bits and stored low byte first, so 0x12345 becomes the bytes 0x45, 0x23
    // and reads back as 0x2345.
    b.SetPixel(1, 1, 0x12345);
    EXPECT_EQ(b.data[b.stride + 2], 0x45);
    EXPECT_EQ(b.data[b.stride + 3], 0x23);
    EXPECT_EQ(b.GetPixel(1, 1, &v), 0);
    EXPECT_EQ(v, 0x2345);

    ASSERT_EQ(b.Create(3, 1, 24, 0), 0);
    // At 24 bits the highest byte of the value goes first, the reverse of the 16-bit order. Column
    // 2 starts at byte 6.
    b.SetPixel(2, 0, 0x7A1B2C);
    EXPECT_EQ(b.data[6], 0x7A);
    EXPECT_EQ(b.data[7], 0x1B);
    EXPECT_EQ(b.data[8], 0x2C);
    EXPECT_EQ(b.GetPixel(2, 0, &v), 0);
    EXPECT_EQ(v, 0x7A1B2C);
    uint8_t r = 0, g = 0, bl = 0;
    // The bytes in memory are blue, green, red, so red is the lowest byte of the packed value.
    EXPECT_EQ(b.GetRGB(2, 0, &r, &g, &bl), 0);
    EXPECT_EQ(r, 0x2C);
    EXPECT_EQ(g, 0x1B);
    EXPECT_EQ(bl, 0x7A);
    b.SetRGB(0, 0, 1, 2, 3);
    EXPECT_EQ(b.data[0], 3);
    EXPECT_EQ(b.data[1], 2);
    EXPECT_EQ(b.data[2], 1);
}

TEST(CABitmapPixels, OutsideReadsFailAndWritesDoNothing) {
    CABitmap b;
    ASSERT_EQ(b.Create(5, 4, 8, 0), 0);
    int32_t v = 99;
    // The image is 5 x 4, so 5 and 4 are the first positions past its edges. INT32_MIN is the
    // extreme case for offset arithmetic.
    const int32_t points[][2] = {{-1, 0}, {0, -1}, {5, 0}, {0, 4}, {INT32_MIN, 0}};
    for (const auto& p : points) {
        EXPECT_EQ(b.GetPixel(p[0], p[1], &v), -1);
        b.SetPixel(p[0], p[1], 0xFF);
    }
    // A failed read leaves the output variable untouched.
    EXPECT_EQ(v, 99);
    for (int32_t i = 0; i < b.size; ++i) EXPECT_EQ(b.data[i], 0);
    // Neither 1e300 nor NaN has an int32_t value, so these coordinates must be rejected before any
    // conversion.
    b.SetPixel(1e300, 0.0, 1);
    b.SetPixel(0.0, nan(""), 1);
    for (int32_t i = 0; i < b.size; ++i) EXPECT_EQ(b.data[i], 0);
}

TEST(CABitmapPixels, RgbAccessNeedsTwentyFourBits) {
    // An 8-bit row of 4 bytes: three bytes at column 3 would leave the row.
    std::vector<uint8_t> pixels(4, 0x11);
    CABitmap b;
    b.Attach(4, 1, 8, 4, pixels.data());
    uint8_t r = 7, g = 7, bl = 7;
    EXPECT_EQ(b.GetRGB(3, 0, &r, &g, &bl), -1);
    EXPECT_EQ(r, 7);
    b.SetRGB(3, 0, 1, 2, 3);
    // SetRGB reports nothing at the wrong depth; the unchanged bytes are the evidence.
    EXPECT_EQ(pixels, std::vector<uint8_t>(4, 0x11));
}

TEST(CABitmapPixels, DoubleSetPixelRoundsHalvesUp) {
    CABitmap b;
    ASSERT_EQ(b.Create(4, 4, 8, 0), 0);
    // Half is added and the fraction cut off: 1.5 becomes column 2, and 0.49 becomes row 0.
    b.SetPixel(1.5, 0.49, 9);
    int32_t v = 0;
    b.GetPixel(2, 0, &v);
    EXPECT_EQ(v, 9);
    b.SetPixel(-0.6, 1.0, 8);  // trunc(-0.1) is column 0
    b.GetPixel(0, 1, &v);
    EXPECT_EQ(v, 8);
}

std::vector<std::pair<int32_t, int32_t>> drawn_pixels(const CABitmap& b) {
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int32_t y = 0; y < b.height; ++y) {
        for (int32_t x = 0; x < b.width; ++x) {
            int32_t v = 0;
            b.GetPixel(x, y, &v);
            // Pixels are collected row by row, so the list does not depend on the order in which a
            // line was drawn. Testing for non-zero suits the masked values of 1-bit images.
            if (v) points.emplace_back(x, y);
        }
    }
    return points;
}

TEST(CABitmapPixels, DrawLineFollowsBresenham) {
    using P = std::vector<std::pair<int32_t, int32_t>>;
    // A line and its reverse must cover the same pixels. From (0, 0) to (3, 1) the exact heights
    // are 0, 0.33, 0.67 and 1, giving rows 0, 0, 1, 1. The other cases are a single point, a steep
    // line, a horizontal one, and one starting left of the image.
    struct Case {
        double x0, y0, x1, y1;
        P expected;
    } cases[] = {
        {0, 0, 3, 1, P{{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {3, 1, 0, 0, P{{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {2, 2, 2, 2, P{{2, 2}}},
        {1, 0, 0, 3, P{{1, 0}, {1, 1}, {0, 2}, {0, 3}}},
        {0, 3, 2, 3, P{{0, 3}, {1, 3}, {2, 3}}},
        {-2, 1, 1, 1, P{{0, 1}, {1, 1}}},
    };
    for (const auto& c : cases) {
        CABitmap b;
        ASSERT_EQ(b.Create(5, 5, 1, 0), 0);
        b.DrawLine(c.x0, c.y0, c.x1, c.y1, 1);
        EXPECT_EQ(drawn_pixels(b), c.expected) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

TEST(CABitmapRects, ClipRectExamples) {
    CABitmap b;
    ASSERT_EQ(b.Create(10, 10, 1, 0), 0);
    struct Case {
        // Origins left of the image move to 0 and the size shrinks by the same amount: -5 with
        // width 20 leaves 15, then cut to 10. With -8 and width 5 the result is -3, so a width of
        // zero or less means nothing is left. A start on or past the right or bottom edge gives
        // all zeros.
        OriginSizeRect in, out;
    } cases[] = {
        {{-5, -5, 20, 20}, {0, 0, 10, 10}},
        {{10, 0, 5, 5}, {0, 0, 0, 0}},
        {{0, 10, 5, 5}, {0, 0, 0, 0}},
        {{-8, 0, 5, 5}, {0, 0, -3, 5}},
        {{2, 3, 4, 5}, {2, 3, 4, 5}},
        {{8, 8, 5, 5}, {8, 8, 2, 2}},
    };
    for (const auto& c : cases) {
        OriginSizeRect copy{};
        b.ClipRect(c.in, &copy);
        EXPECT_EQ(copy.x, c.out.x);
        EXPECT_EQ(copy.y, c.out.y);
        EXPECT_EQ(copy.width, c.out.width);
        EXPECT_EQ(copy.height, c.out.height);
    }
}

TEST(CABitmapRects, ClipBoundsExamples) {
    CABitmap b;
    ASSERT_EQ(b.Create(20, 10, 1, 0), 0);
    struct Case {
        // Right and bottom are part of the rectangle, so a 20 x 10 image ends at 19 and 9. Left
        // and top are raised to 0 but a negative right stays: {-9, 0, -5, 3} comes back with right
        // below left, which callers must read as empty.
        InclusiveRect in, out;
    } cases[] = {
        {{5, 5, 100, 100}, {5, 5, 19, 9}},
        {{-3, -4, 2, 3}, {0, 0, 2, 3}},
        {{20, 0, 25, 5}, {0, 0, 0, 0}},
        {{0, 10, 5, 12}, {0, 0, 0, 0}},
        {{-9, 0, -5, 3}, {0, 0, -5, 3}},
    };
    for (const auto& c : cases) {
        InclusiveRect r = c.in;
        // The rectangle is clipped in place, and the same pointer is returned.
        EXPECT_EQ(b.ClipBounds(&r), &r);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.right, c.out.right);
        EXPECT_EQ(r.bottom, c.out.bottom);
    }
    InclusiveRect r{};
    // Set returns the rectangle, so calls can be chained. Both ends count: 11 - 2 + 1 = 10 columns
    // and 5 - 3 + 1 = 3 rows.
    EXPECT_EQ(r.Set(2, 3, 11, 5).Width(), 10);
    EXPECT_EQ(r.Height(), 3);
    EXPECT_EQ(r.Self(), &r);
}

}  // namespace
}  // namespace qmv
