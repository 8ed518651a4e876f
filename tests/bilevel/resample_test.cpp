/*
 * Checks the resampling rotation behind CABitmap::RotateResampled, from its matrix helpers up to
 * whole bitmaps. The first tests cover the 2x2 inversion and the fitting of output bounds, whose
 * spare column and row explain the sizes expected later. The others turn 1-bit and 8-bit sources,
 * whole or by rectangle, and compare pixels with the source. The last one covers turning a bitmap
 * onto itself and what the target holds after each kind of failure.
 */
#include "bilevel/resample.h"

#include <gtest/gtest.h>

#include <vector>

#include "bilevel/cabitmap.h"
#include "platform/test_hooks.h"
#include "tests/support/bit_page.h"

namespace qmv::testing {
namespace {

TEST(Resampling, MatrixInversion) {
    ResampleMatrix m{2, 1, 1, 1, 7, 8};
    // The return value is 1 for success and 0 for a singular matrix, while fit_affine_bounds
    // returns 0 for success and -1 for failure.
    EXPECT_EQ(invert_matrix_2x2(&m), 1);
    EXPECT_EQ(m.m0, 1);
    EXPECT_EQ(m.m1, -1);
    EXPECT_EQ(m.m2, -1);
    EXPECT_EQ(m.m3, 2);
    // Only the 2x2 part is inverted; the offset stays as it was.
    EXPECT_EQ(m.m4, 7);
    // The determinant is 1 * 4 - 2 * 2 = 0, and the matrix must come back unchanged.
    ResampleMatrix singular{1, 2, 2, 4, 0, 0};
    EXPECT_EQ(invert_matrix_2x2(&singular), 0);
    EXPECT_EQ(singular.m0, 1);
    EXPECT_EQ(singular.m1, 2);
    EXPECT_EQ(singular.m2, 2);
    EXPECT_EQ(singular.m3, 4);
}

TEST(Resampling, BoundsKeepASparePixel) {
    ResampleMatrix m{1, 0, 0, 1, 0, 0};
    int32_t w = 0, h = 0;
    ASSERT_EQ(fit_affine_bounds(InclusiveRect{0, 0, 99, 49}, &m, &w, &h), 0);
    // The far edge 99 is widened to 100, and columns 0 to 100 make 101.
    EXPECT_EQ(w, 101);
    EXPECT_EQ(h, 51);
    EXPECT_EQ(m.m4, 0);
    ResampleMatrix flip{-1, 0, 0, -1, 0, 0};
    ASSERT_EQ(fit_affine_bounds(InclusiveRect{0, 0, 9, 4}, &flip, &w, &h), 0);
    EXPECT_EQ(w, 11);  // -9 widened to -10, 0 stays 0
    // The offset moves the lowest mapped column, -10, to output column 0.
    EXPECT_EQ(flip.m4, 10);
    // Column 9 would map to 9e12, far outside what a 32-bit size can hold.
    ResampleMatrix huge{1e12, 0, 0, 1, 0, 0};
    EXPECT_EQ(fit_affine_bounds(InclusiveRect{0, 0, 9, 4}, &huge, &w, &h), -1);
}

TEST(Resampling, ZeroDegreesCopiesIntoALargerBitmap) {
    BitPage page(100, 50, 4, 1);
    CABitmap source, out;
    page.attach(source);
    ASSERT_EQ(out.RotateResampled(source, 0.0, 0), 0);
    ASSERT_EQ(out.width, 101);
    ASSERT_EQ(out.height, 51);
    EXPECT_EQ(out.bpp, 1);
    for (int32_t y = 0; y < 51; ++y) {
        for (int32_t x = 0; x < 101; ++x) {
            const bool expected = x < 100 && y < 50 && page.ink(x, y);
            ASSERT_EQ(bit_of(out, x, y), expected) << x << "," << y;
        }
    }
}

TEST(Resampling, QuarterTurnIsOneWiderThanTheSourceIsHigh) {
    BitPage page(30, 20, 8, 0);
    CABitmap source, out;
    page.attach(source);
    ASSERT_EQ(out.RotateResampled(source, 90.0, 0), 0);
    ASSERT_EQ(out.width, 21);
    ASSERT_EQ(out.height, 31);
    for (int32_t y = 0; y < 20; ++y) {
        // The source's rows map to columns 0 down to -19, widened to -20, so the offset is 20: row
        // 0 lands in column 20 and row 19 in column 1.
        for (int32_t x = 0; x < 30; ++x) ASSERT_EQ(bit_of(out, 20 - y, x), page.ink(x, y)) << x << "," << y;
    }
    // Column 0 would need a source row 20, which does not exist, so it stays white.
    for (int32_t v = 0; v < 31; ++v) EXPECT_FALSE(bit_of(out, 0, v));
}

TEST(Resampling, OtherDepthsAndRectanglesGoPixelByPixel) {
    CABitmap gray, out;
    ASSERT_EQ(gray.Create(6, 4, 8, 0), 0);
    for (int32_t y = 0; y < 4; ++y) {
        // The values run from 1 to 36 without repeats, so a misplaced pixel is noticed and 0 can
        // only mean background.
        for (int32_t x = 0; x < 6; ++x) gray.SetPixel(x, y, 1 + x + 10 * y);
    }
    ASSERT_EQ(out.RotateResampled(gray, 0.0, 0), 0);
    ASSERT_EQ(out.width, 7);
    ASSERT_EQ(out.height, 5);
    EXPECT_EQ(out.bpp, 8);
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 7; ++x) {
            int32_t v = -1;
            out.GetPixel(x, y, &v);
            EXPECT_EQ(v, x < 6 && y < 4 ? 1 + x + 10 * y : 0);
        }
    }

    // A rectangle of a 1-bit source: the corners (3, 2) and (9, 7) give an
    // offset of (-3, -2) and a size of 8 x 7; nothing outside the rectangle
    // reaches the output.
    BitPage page(20, 12, 2, 1);
    CABitmap source;
    page.attach(source);
    const InclusiveRect rect{3, 2, 9, 7};
    ASSERT_EQ(out.RotateResampled(source, rect, 0.0, 0), 0);
    ASSERT_EQ(out.width, 8);
    ASSERT_EQ(out.height, 7);
    for (int32_t v = 0; v < out.height; ++v) {
        for (int32_t u = 0; u < out.width; ++u) {
            // The rectangle is inclusive: columns 3 to 9 fill output columns 0 to 6, and column 7
            // is the spare one. Rows 2 to 7 likewise fill 0 to 5.
            const bool expected = u <= 6 && v <= 5 && page.ink(u + 3, v + 2);
            ASSERT_EQ(bit_of(out, u, v), expected) << u << "," << v;
        }
    }
}

TEST(Resampling, SelfAndFailures) {
    BitPage page(16, 9, 3);
    CABitmap a;
    page.attach(a);
    CABitmap b(a);
    ASSERT_EQ(b.RotateResampled(b, 0.0, 0), 0);
    EXPECT_EQ(b.width, 17);
    for (int32_t y = 0; y < 9; ++y) {
        for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(bit_of(b, x, y), page.ink(x, y));
    }
    // A source without a depth cannot be created like: Create's -1, and b
    // is left empty.
    CABitmap empty;
    EXPECT_EQ(b.RotateResampled(empty, 10.0, 0), -1);
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.data, nullptr);

    // Rectangles that clip to nothing are turned all the same and take no
    // source pixel. Left of the source, (0, 0, -3, 3) at 10 degrees maps to
    // x in [-3.48, 0] and y in [-0.52, 2.95]: 5 x 4 pixels.
    struct Missed {
        InclusiveRect rect;
        double angle;
        int32_t width, height;
    };
    const Missed missed[] = {
        {{-9, 0, -3, 3}, 10.0, 5, 4},
        {{0, -7, 3, -2}, 0.0, 5, 4},  // above: (0, 0, 3, -2)
    };
    for (const Missed& c : missed) {
        SCOPED_TRACE(c.rect.left);
        ASSERT_EQ(b.RotateResampled(a, c.rect, c.angle, 0), 0);
        EXPECT_EQ(b.width, c.width);
        EXPECT_EQ(b.height, c.height);
        EXPECT_EQ(b.bpp, 1);
        for (int32_t i = 0; i < b.height * b.stride; ++i) ASSERT_EQ(b.data[i], 0) << i;
    }
    CABitmap no_block;
    // This source has a size and a depth but no pixels. The call fails, yet b is left with the
    // source's width of 5, not emptied as with the source without a depth.
    no_block.Attach(5, 5, 1, 4, nullptr);
    EXPECT_EQ(b.RotateResampled(no_block, 0.0, 0), -1);
    EXPECT_EQ(b.width, 5);

    if (!test_hooks::global_memory_hooks_available()) GTEST_SKIP() << "real movable memory";
    // The count includes the block b still holds. The failing call releases it and gets no new
    // one, so the count must drop and b's earlier image is lost.
    const long before = test_hooks::live_global_blocks();
    test_hooks::fail_global_alloc_after(0);
    EXPECT_EQ(b.RotateResampled(a, 30.0, 0), -1);
    test_hooks::reset();
    EXPECT_EQ(b.width, 0);
    EXPECT_LT(test_hooks::live_global_blocks(), before);  // b's old block went
}

}  // namespace
}  // namespace qmv::testing
