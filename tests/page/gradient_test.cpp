#include <gtest/gtest.h>

#include <vector>

#include "page/gradient.h"
#include "tests/support/pages.h"

namespace qmv::testing {
namespace {

TEST(InterquartileMean, TakesWholeBinsFromTheFirstQuarterToPastHalf) {
    std::vector<int32_t> h(256, 0);
    EXPECT_EQ(interquartile_mean(h.data(), 0), 0);
    h[77] = 40;
    EXPECT_EQ(interquartile_mean(h.data(), 40), 77);
    h.assign(256, 0);
    h[10] = 50;
    h[200] = 50;
    EXPECT_EQ(interquartile_mean(h.data(), 100), 105);
    h.assign(256, 0);
    h[0] = 1, h[1] = 1, h[2] = 1, h[3] = 1, h[250] = 4;
    // quarter 2, half 4: bins 2, 3 and 250 are taken (count 6), (2+3+1000)/6.
    EXPECT_EQ(interquartile_mean(h.data(), 8), 167);
}

BitmapDesc view(TestPage& page) {
    BitmapDesc d{};
    to_bitmap_desc(&page.desc, &d);
    return d;
}

TEST(VerticalGradient, RunsFromTheTopColourTowardTheBottomColour) {
    TestPage source(4, 3, 24);
    source.fill([](int32_t, int32_t y, int32_t k) { return static_cast<uint8_t>(y == 0 ? 10 * (k + 1) : y == 2 ? 200 + k : 0); });
    TestPage out(5, 4, 24, 0, 0x99);
    BitmapDesc src = view(source), dst = view(out);
    EXPECT_EQ(fill_vertical_gradient(&src, &dst), 0);
    const int32_t top[3] = {10, 20, 30}, bottom[3] = {200, 201, 202};
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
            for (int32_t k = 0; k < 3; ++k) {
                ASSERT_EQ(out.row(y)[3 * x + k], (top[k] * (4 - y) + bottom[k] * y) / 4) << y;
            }
        }
        EXPECT_EQ(out.row(y)[15], 0x99);  // padding kept
    }
}

TEST(VerticalGradient, EachBytePositionHasItsOwnTypicalValue) {
    // Top row: byte 0 runs 0,0,10,10,20,20,250,250 (quarter 2, half 4: bins
    // 10, 20 and 250 whole, 560 / 6 = 93); byte 1 is 40 throughout; byte 2
    // takes 7 once and 9 seven times (bin 9 alone). The bottom row repeats the
    // top row, so every destination row has the same colour.
    const uint8_t byte0[8] = {250, 0, 20, 10, 250, 0, 20, 10};
    TestPage source(8, 5, 24);
    source.fill([&byte0](int32_t x, int32_t y, int32_t k) {
        if (y != 0 && y != 4) return uint8_t{0};
        return static_cast<uint8_t>(k == 0 ? byte0[x] : k == 1 ? 40 : x == 3 ? 7 : 9);
    });
    TestPage out(3, 6, 24);
    BitmapDesc src = view(source), dst = view(out);
    fill_vertical_gradient(&src, &dst);
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(out.row(y)[3 * x], 93);
            EXPECT_EQ(out.row(y)[3 * x + 1], 40);
            EXPECT_EQ(out.row(y)[3 * x + 2], 9);
        }
    }
}

TEST(VerticalGradient, OneRowIsTheTopColour) {
    TestPage source(2, 2, 24);
    source.fill([](int32_t, int32_t y, int32_t) { return static_cast<uint8_t>(y ? 250 : 5); });
    TestPage out(3, 1, 24);
    BitmapDesc src = view(source), dst = view(out);
    fill_vertical_gradient(&src, &dst);
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(out.row(0)[i], 5);
}

// Mode 4 through the export: the corners of the enlarged page, which the
// turned page does not reach, keep the gradient on a colour page and white
// on a gray page.
TEST(GradientMode, CornersOfAColourPageKeepTheGradientAndGrayPagesStayWhite) {
    for (int32_t bpp : {8, 24}) {
        SCOPED_TRACE(bpp);
        TestPage page(40, 20, bpp);
        page.fill([](int32_t, int32_t y, int32_t k) {
            return static_cast<uint8_t>(y == 0 ? 60 + k : y == 19 ? 180 - k : 120);
        });
        RotatedPage out;
        rotate(page.desc, 30.0f, 4, out);
        ASSERT_EQ(out.status, export_ok);
        const int32_t w = out.desc.width, h = out.desc.height, bytes = bpp / 8;
        for (int32_t k = 0; k < bytes; ++k) {
            const int32_t top = 60 + k, bottom = 180 - k;
            const int32_t last = bpp == 24 ? (top + bottom * (h - 1)) / h : 255;
            EXPECT_EQ(out.row(0)[k], bpp == 24 ? top : 255);
            EXPECT_EQ(out.row(0)[(w - 1) * bytes + k], bpp == 24 ? top : 255);
            EXPECT_EQ(out.row(h - 1)[k], last);
            EXPECT_EQ(out.row(h - 1)[(w - 1) * bytes + k], last);
        }
    }
}

}  // namespace
}  // namespace qmv::testing
