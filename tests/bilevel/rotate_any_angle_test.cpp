#include "bilevel/rotate_any_angle.h"

#include <gtest/gtest.h>

#include <float.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "bilevel/cabitmap.h"
#include "bilevel/fixed16.h"
#include "bilevel/page_rotation.h"
#include "platform/test_hooks.h"
#include "tests/support/bit_page.h"
#include "tests/support/pages.h"

namespace qmv::testing {
namespace {

// Owns a block from rotate_bilevel.
struct Turned {
    BitmapDesc desc{};
    HGLOBAL block = nullptr;
    Turned(BitmapDesc source, double angle, int32_t frame = 0) { block = rotate_bilevel(&desc, source, angle, frame); }
    ~Turned() {
        if (block) {
            GlobalUnlock(block);
            GlobalFree(block);
        }
    }
    bool bit(int64_t x, int64_t y) const {
        return bit_of(desc.data, desc.stride, static_cast<int32_t>(x), static_cast<int32_t>(y));
    }
};

// The forward map pixel by pixel, straight from its formulas: output pixel
// of each ink pixel, and the pixel below it when the steps to the row
// neighbour (next for angles above 0, previous otherwise) and to the pixel
// below both change the output row and column. Rows: height + 1.
std::vector<uint8_t> reference_turn(const BitPage& page, double angle, int32_t out_width, int32_t out_height,
                                    int32_t stride) {
    const FixedRotation r = fixed_rotation_for(angle);
    const int64_t m00 = r.m00, m01 = r.m01, m10 = r.m10, m11 = r.m11;
    int64_t min_x = 0, min_y = 0;
    for (int64_t x : {int64_t{0}, int64_t{page.width - 1}}) {
        for (int64_t y : {int64_t{0}, int64_t{page.height - 1}}) {
            min_x = std::min(min_x, m00 * x + m01 * y);
            min_y = std::min(min_y, m10 * x + m11 * y);
        }
    }
    std::vector<uint8_t> out(static_cast<size_t>(out_height + 1) * stride, 0);
    auto set = [&](int64_t c, int64_t row) {
        EXPECT_TRUE(c >= 0 && c < out_width && row >= 0 && row <= out_height) << c << "," << row;
        out[static_cast<size_t>(row) * stride + static_cast<size_t>(c / 8)] |= static_cast<uint8_t>(0x80 >> (c % 8));
    };
    const int64_t step = angle > 0 ? 1 : -1;
    for (int32_t y = 0; y < page.height; ++y) {
        for (int32_t x = 0; x < page.width; ++x) {
            if (!page.ink(x, y)) continue;
            const int64_t X = m00 * x + m01 * y - min_x, Y = m10 * x + m11 * y - min_y;
            const int64_t Xn = X + step * m00, Yn = Y + step * m10;
            const int64_t Xb = X + m01, Yb = Y + m11;  // the source pixel below
            set(X >> 16, Y >> 16);
            if ((Y >> 16) != (Yn >> 16) && (X >> 16) != (Xb >> 16) && (Y >> 16) != (Yb >> 16) &&
                (X >> 16) != (Xn >> 16)) {
                set(X >> 16, (Y >> 16) + 1);
            }
        }
    }
    return out;
}

void expect_matches_reference(const BitPage& page, double angle) {
    BitPage copy = page;
    Turned t(copy.desc(), angle);
    ASSERT_NE(t.block, nullptr) << angle;
    const auto expected = reference_turn(page, angle, t.desc.width, t.desc.height, t.desc.stride);
    ASSERT_EQ(t.desc.size, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(std::vector<uint8_t>(t.desc.data, t.desc.data + expected.size()), expected)
        << page.width << "x" << page.height << " at " << angle;
    EXPECT_EQ(copy.bits, page.bits);  // the source is only read
}

TEST(AnyAngleTurn, DocumentedPageSize) {
    const FixedRotation r = fixed_rotation_for(10);
    // Cosine and sine of 10 degrees in 16.16: 0.98481 * 65536 = 64540 and 0.17365 * 65536 = 11380,
    // the fractions dropped.
    EXPECT_EQ(r.m00, 64540);
    EXPECT_EQ(r.m01, -11380);
    EXPECT_EQ(r.m10, 11380);
    EXPECT_EQ(r.m11, 64540);
    BitPage page(100, 50, 1, 0);
    page.clear();
    page.set(0, 0, true);
    page.set(99, 49, true);
    Turned t(page.desc(), 10);
    ASSERT_NE(t.block, nullptr);
    // X runs from -557620 to 64540 * 99 = 6389460, a span of 6947080, whose last column is 106. Y
    // reaches 11380 * 99 + 64540 * 49 = 4289080, row 65. A width of 107 bits takes four 32-bit
    // words, so 16 bytes.
    EXPECT_EQ(t.desc.width, 107);
    EXPECT_EQ(t.desc.height, 66);
    EXPECT_EQ(t.desc.stride, 16);
    EXPECT_EQ(t.desc.bpp, 1);
    EXPECT_EQ(t.desc.size, 67 * 16);  // the spare row included
    // (0, 0) -> X = offX = 557620 (column 8), Y = 0; the pixel below it maps
    // to the same column, so there is no gap pixel.
    EXPECT_TRUE(t.bit(8, 0));
    EXPECT_FALSE(t.bit(8, 1));
    // (99, 49) -> X = 6389460 (column 97), Y = 4289080 (row 65).
    EXPECT_TRUE(t.bit(97, 65));
    // Counted over height + 1 rows, so a stray pixel in the spare row would show as well.
    EXPECT_EQ(count_ink(t.desc.data, t.desc.width, t.desc.height + 1, t.desc.stride), 2);
}

// Random pages, their widths not multiples of 8 and their padding bits set,
// against the per-pixel reference: the byte walk (0 bytes skipped, 0xFF
// bytes untested, the last bits one by one) and both gap kernels.
TEST(AnyAngleTurn, MatchesPerPixelForwardMap) {
    // The sign of the angle as passed picks the neighbour for the gap test, so 359.5 and -0.2 take
    // different branches though both are turns of under a degree to the same side. 0 goes with the
    // negative angles.
    const double angles[] = {10, 0.3, 37.5, 45, 89.9, 100, 179, 200, 271, 359.5, -10, -45, -0.2, 0};
    const int32_t sizes[][2] = {{1, 1}, {13, 7}, {100, 50}, {61, 83}};
    int seed = 0;
    for (const auto& s : sizes) {
        // The seed rises for each combination, so no two of the pages are built from the same one.
        for (double angle : angles) {
            for (int density : {10, 95}) {
                expect_matches_reference(BitPage(s[0], s[1], static_cast<uint32_t>(++seed), 1, density), angle);
            }
        }
    }
}

TEST(AnyAngleTurn, EveryInkPixelLandsAndWhiteStaysWhite) {
    for (double angle : {7.0, 123.0, 250.0, -33.0}) {
        BitPage page(45, 30, 4, 2, 30);
        Turned t(page.desc(), angle);
        ASSERT_NE(t.block, nullptr);
        const FixedRotation r = fixed_rotation_for(angle);
        Turned white(BitPage(45, 30, 4, 2, 0).desc(), angle);
        ASSERT_NE(white.block, nullptr);
        for (int32_t i = 0; i < white.desc.size; ++i) ASSERT_EQ(white.desc.data[i], 0);
        int64_t min_x = std::min<int64_t>({0, r.m00 * 44, r.m01 * 29, r.m00 * 44 + r.m01 * 29});
        int64_t min_y = std::min<int64_t>({0, r.m10 * 44, r.m11 * 29, r.m10 * 44 + r.m11 * 29});
        for (int32_t y = 0; y < 30; ++y) {
            for (int32_t x = 0; x < 45; ++x) {
                if (!page.ink(x, y)) continue;
                ASSERT_TRUE(t.bit((int64_t{r.m00} * x + int64_t{r.m01} * y - min_x) >> 16,
                                  (int64_t{r.m10} * x + int64_t{r.m11} * y - min_y) >> 16));
            }
        }
    }
}

// All four conditions, and each one failing on its own, on single pixels.
TEST(AnyAngleTurn, GapPixelOnlyWhenBothStepsAreDiagonal) {
    const double angle = 37.5;
    const FixedRotation r = fixed_rotation_for(angle);
    BitPage probe(40, 40, 1, 0);
    Turned base(BitPage(40, 40, 1, 0, 0).desc(), angle);
    int with_gap = 0, without_gap = 0;
    for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            probe.clear();
            probe.set(x, y, true);
            Turned t(probe.desc(), angle);
            ASSERT_NE(t.block, nullptr);
            // Between 0 and 90 degrees the bottom left corner (0, 39) maps furthest left, so its
            // -m01 * 39 is the column offset. The top left corner is highest, so Y needs none.
            const int64_t X = int64_t{r.m00} * x + int64_t{r.m01} * y + (-int64_t{r.m01} * 39);
            const int64_t Y = int64_t{r.m10} * x + int64_t{r.m11} * y;
            // Written with two coefficients, as m01 = -m10 and m11 = m00 in a rotation: X - m10
            // and Y + m00 are the position of the pixel below, Y + m10 and X + m00 that of the
            // next one in the row.
            const bool gap = (Y >> 16) != ((Y + r.m10) >> 16) && (X >> 16) != ((X - r.m10) >> 16) &&
                             (Y >> 16) != ((Y + r.m00) >> 16) && (X >> 16) != ((X + r.m00) >> 16);
            ASSERT_TRUE(t.bit(X >> 16, Y >> 16));
            ASSERT_EQ(t.bit(X >> 16, (Y >> 16) + 1), gap);
            // With the target and the gap pixel already checked, the count proves that nothing
            // else was set.
            ASSERT_EQ(count_ink(t.desc.data, t.desc.width, t.desc.height + 1, t.desc.stride), gap ? 2 : 1);
            (gap ? with_gap : without_gap)++;
        }
    }
    // Both outcomes have to occur among the 1600 positions, or the comparison above would prove
    // only one of them.
    EXPECT_GT(with_gap, 0);
    EXPECT_GT(without_gap, 0);
}

// Output positions past 2^31 in 16.16 (32768 pixels and more), along the
// rows and down the columns: 32-bit sums would wrap there and set bits
// outside the block.
TEST(AnyAngleTurn, LargePagesMapExactlyIn64Bits) {
    BitPage wide(40000, 3, 1, 0);
    wide.clear();
    BitPage tall(3, 40000, 1, 0);
    tall.clear();
    // Indexes on both sides of 32768, where a 16.16 position reaches 2^31, and the last two of the
    // page.
    for (int32_t i : {0, 20000, 32767, 32768, 39998, 39999}) {
        wide.set(i, 0, true);
        wide.set(i, 2, true);
        tall.set(0, i, true);
        tall.set(2, i, true);
    }
    for (double angle : {1.0, -1.0, 178.0}) expect_matches_reference(wide, angle);
    // Close to a quarter turn the long side of the tall page lies along the output rows, so here
    // it is the m01 * y products that grow past 32 bits.
    for (double angle : {89.0, 91.0, -89.0}) expect_matches_reference(tall, angle);
}

TEST(AnyAngleTurn, KernelsRefuseABlockTooSmallForTheMappedPage) {
    BitPage page(20, 10, 3);
    BitmapDesc source = page.desc();
    FixedRotation r = fixed_rotation_for(30);
    BitmapDesc size{};
    ASSERT_EQ(bilevel_rotated_extent(source, &r, &size), 0);
    std::vector<uint8_t> guard(64 * 64, 0x3C);
    BitmapDesc small{};
    small.data = guard.data();
    small.bpp = 1;
    small.width = size.width - 2;
    small.height = size.height;
    small.stride = 8;
    EXPECT_EQ(rotate_bilevel_pos(&small, source, r), -1);
    small.width = size.width;
    small.height = size.height - 1;
    EXPECT_EQ(rotate_bilevel_neg(&small, source, r), -1);
    r.offX -= 65536;  // one column to the left of the block
    small.height = size.height;
    EXPECT_EQ(rotate_bilevel_pos(&small, source, r), -1);
    EXPECT_EQ(guard, std::vector<uint8_t>(64 * 64, 0x3C));
}

TEST(AnyAngleTurn, BadSourcesAndNoMemoryGiveNoBlock) {
    const long before = test_hooks::live_global_blocks();
    BitPage page(30, 20, 2);
    BitmapDesc gray = page.desc();
    gray.bpp = 8;
    BitmapDesc out{};
    out.width = 77;
    EXPECT_EQ(rotate_bilevel(&out, gray, 10, 0), nullptr);
    BitmapDesc empty = page.desc();
    empty.height = 0;
    EXPECT_EQ(rotate_bilevel(&out, empty, 10, 0), nullptr);
    BitmapDesc short_rows = page.desc();
    short_rows.stride = 3;
    EXPECT_EQ(rotate_bilevel(&out, short_rows, 10, 0), nullptr);
    BitmapDesc source = page.desc();
    // Not finite, or so large that its radians are not (their matrix has no
    // sine and cosine).
    for (double angle : {nan(""), HUGE_VAL, -HUGE_VAL, DBL_MAX, -1e308}) {
        EXPECT_EQ(rotate_bilevel(&out, source, angle, 0), nullptr) << angle;
    }
    EXPECT_EQ(out.width, 77);

    CABitmap src, turned;
    page.attach(src);
    ASSERT_EQ(turned.RotateArbitrary(src, 25, 0), 0);
    EXPECT_EQ(turned.owns, 1);
    EXPECT_EQ(turned.width, Turned(page.desc(), 25).desc.width);
    ASSERT_EQ(turned.RotateArbitrary(turned, -25, 0), 0);  // onto itself
    CABitmap gray_bitmap;
    ASSERT_EQ(gray_bitmap.Create(8, 8, 8, 0), 0);
    EXPECT_EQ(turned.RotateArbitrary(gray_bitmap, 25, 0), -1);
    EXPECT_EQ(turned.width, 0);
    EXPECT_EQ(turned.owns, 0);
    EXPECT_EQ(turned.RotateArbitrary(src, DBL_MAX, 1), -1);
    EXPECT_EQ(turned.width, 0);
    gray_bitmap.Release();

    if (!test_hooks::global_memory_hooks_available()) GTEST_SKIP() << "real movable memory";
    test_hooks::fail_global_alloc_after(0);
    EXPECT_EQ(rotate_bilevel(&out, source, 10, 0), nullptr);
    test_hooks::fail_global_lock_after(0);
    EXPECT_EQ(turned.RotateArbitrary(src, 10, 1), -1);
    test_hooks::reset();
    EXPECT_EQ(out.width, 77);
    EXPECT_EQ(test_hooks::live_global_blocks(), before);
}

TEST(Fixed16Arithmetic, OperationsAndWrapping) {
    // 65535 * 65535 = 4294836225 does not fit in a signed 32-bit product; divided by 65536 and
    // floored it is 65534.
    EXPECT_EQ(Fixed16(65535).Mul(65535).value, 65534);
    const int32_t values[] = {0, 1, -1, 65536, -65536, 98304, -98304, 123456789, -987654321, INT32_MAX, INT32_MIN};
    for (int32_t a : values) {
        for (int32_t b : values) {
            // floor(a * b / 65536) modulo 2^32
            const int64_t p = static_cast<int64_t>(a) * b;
            // Integer division truncates towards zero, so negative products are rounded away from
            // it by hand: p = -1 gives -(65536 / 65536) = -1, the floor, where plain division
            // would give 0.
            const int64_t q = p >= 0 ? p / 65536 : -((-p + 65535) / 65536);
            EXPECT_EQ(Fixed16(a).Mul(b).value, static_cast<int32_t>(static_cast<uint32_t>(q))) << a << "*" << b;
            // The expected sum is formed unsigned because signed overflow is undefined: INT32_MAX
            // plus 1 has to come out as INT32_MIN.
            EXPECT_EQ(Fixed16(a).Add(b).value,
                      static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)));
            EXPECT_EQ(Fixed16(a).Sub(b).value,
                      static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)));
        }
    }
    EXPECT_EQ(Fixed16::FromDouble(1.5).value, 98304);
    // -0.99999 * 65536 = -65535.34 loses its fraction towards zero; a floor, as in Mul, would give
    // -65536.
    EXPECT_EQ(Fixed16::FromDouble(-0.99999).value, -65535);
    EXPECT_EQ(Fixed16(-98304).ToDouble(), -1.5);
    EXPECT_EQ(Fixed16(3 << 16).Div(Fixed16(4 << 16)).value, 49152);
    // -65536 / 3 = -21845.33 is cut towards zero as well.
    EXPECT_EQ(Fixed16(-(1 << 16)).Div(Fixed16(3 << 16)).value, -21845);
    // Division by zero gives INT32_MIN instead of trapping, even for a positive dividend.
    EXPECT_EQ(Fixed16(5).Div(Fixed16(0)).value, INT32_MIN);
    Fixed16 f;
    // An assigned integer is the raw 16.16 value and is not shifted: 77 means 77 / 65536.
    EXPECT_EQ((f = 77).value, 77);
    // Lines through 16.16 points.
    EXPECT_EQ(segment_y_at(5, 0, 0, 10 << 16, 5 << 16), 2);
    EXPECT_EQ(segment_y_at(4, 0, 0, 10 << 16, 5 << 16), 1);  // t = 0.4 truncates to 26214 / 65536
    // From (1, 7) to (5, -1), x = 3 is halfway, so y = 7 - 4 = 3.
    EXPECT_EQ(segment_y_at(3, 1 << 16, 7 << 16, 5 << 16, -65536), 3);
    EXPECT_EQ(segment_x_at(6, 2 << 16, 0, 2 << 16, 9 << 16), 2);
}

// Output pixel (u, v) mapped back into the source; which side of the page
// it lies on, with a margin of two pixels for the rounding of both ways.
int page_side(const FixedRotation& r, int32_t w, int32_t h, int32_t u, int32_t v) {
    const double c = r.m00 / 65536.0, s = r.m10 / 65536.0;
    const double X = (u + 0.5) * 65536.0 - static_cast<double>(r.offX);
    const double Y = (v + 0.5) * 65536.0 - static_cast<double>(r.offY);
    // The inverse of a rotation is its transpose. The rounded coefficients are not exactly of unit
    // length, hence the division by c * c + s * s.
    const double x = (c * X + s * Y) / 65536.0 / (c * c + s * s);
    const double y = (-s * X + c * Y) / 65536.0 / (c * c + s * s);
    if (x > 2 && x < w - 3 && y > 2 && y < h - 3) return 1;      // well inside
    if (x < -2 || x > w + 1 || y < -2 || y > h + 1) return -1;   // well outside
    return 0;
}

TEST(AnyAngleFrame, PaintsOutsideThePageAtEveryAngle) {
    const double angles[] = {10, 45, 80, 90, 90.5, 135, 180, 181, 260, 270, 300, 359, -20, -100};
    for (double angle : angles) {
        for (int density : {0, 100}) {
            BitPage page(40, 25, 3, 1, density);
            Turned plain(page.desc(), angle, 0);
            Turned framed(page.desc(), angle, 1);
            ASSERT_NE(framed.block, nullptr);
            FixedRotation r = fixed_rotation_for(angle);
            BitmapDesc size{};
            BitmapDesc src = page.desc();
            bilevel_rotated_extent(src, &r, &size);
            const int32_t w = framed.desc.width, h = framed.desc.height;
            for (int32_t v = 0; v < h; ++v) {
                for (int32_t u = 0; u < w; ++u) {
                    if (plain.bit(u, v)) {
                        ASSERT_TRUE(framed.bit(u, v));  // the kernel's pixels stay
                    }
                    const int side = page_side(r, 40, 25, u, v);
                    if (side == 1) {
                        ASSERT_EQ(framed.bit(u, v), plain.bit(u, v)) << angle << " at " << u << "," << v;
                    }
                    if (side == -1) {
                        ASSERT_TRUE(framed.bit(u, v)) << angle << " at " << u << "," << v;
                    }
                }
            }
            EXPECT_TRUE(padding_clear(framed.desc.data, w, h, framed.desc.stride));
            // The spare row is only for gap pixels: the frame stays out of it.
            EXPECT_EQ(std::vector<uint8_t>(framed.desc.data + static_cast<size_t>(h) * framed.desc.stride,
                                           framed.desc.data + framed.desc.size),
                      std::vector<uint8_t>(plain.desc.data + static_cast<size_t>(h) * plain.desc.stride,
                                           plain.desc.data + plain.desc.size));
        }
    }
}

// The frame's sweeps as they stand for a turn of less than a quarter either
// way: from the mapped top edge (0, 0)-(W-1, 0) and bottom edge
// (W-1, H-1)-(0, H-1) to the border by columns, from the right edge
// (W-1, 0)-(W-1, H-1) and left edge (0, H-1)-(0, 0) by rows.
void literal_frame(const BitmapDesc& source, const FixedRotation& m, BitmapDesc* out) {
    // Here w and h are the last column and row, not the sizes. Corners a, b, c and d are (0, 0),
    // (w, 0), (w, h) and (0, h) after the map, in 16.16.
    const int32_t w = source.width - 1, h = source.height - 1;
    const int32_t ax = static_cast<int32_t>(m.offX), ay = static_cast<int32_t>(m.offY);
    const int32_t bx = ax + m.m00 * w, by = ay + m.m10 * w;
    const int32_t cx = bx + m.m01 * h, cy = by + m.m11 * h;
    const int32_t dx = ax + m.m01 * h, dy = ay + m.m11 * h;
    CABitmap b;
    // Attached to the caller's block, so the lines are drawn straight into the unframed turn that
    // is compared afterwards.
    b.Attach(*out);
    for (int32_t x = 0; x < out->width; ++x) {
        // The sweep covers the full output width, so outside the edge's own columns its line is
        // extended to both sides. Each edge thus fills up to the border on its own, and the sweeps
        // overlap in the corners.
        b.DrawLine(x, segment_y_at(x, ax, ay, bx, by), x, 0, 1);
        b.DrawLine(x, segment_y_at(x, cx, cy, dx, dy), x, out->height - 1, 1);
    }
    for (int32_t y = 0; y < out->height; ++y) {
        b.DrawLine(segment_x_at(y, bx, by, cx, cy), y, out->width - 1, y, 1);
        b.DrawLine(segment_x_at(y, dx, dy, ax, ay), y, 0, y, 1);
    }
}

TEST(AnyAngleFrame, UnderAQuarterEitherWayTheEdgesKeepTheirSweeps) {
    for (double angle : {0.5, 10.0, 45.0, 80.0, 89.5, 271.0, 300.0, 359.5, -0.5, -20.0, -60.0, -89.5}) {
        BitPage page(40, 25, 7, 1, 50);
        Turned framed(page.desc(), angle, 1);
        Turned expected(page.desc(), angle, 0);
        ASSERT_NE(framed.block, nullptr);
        ASSERT_NE(expected.block, nullptr);
        FixedRotation m = fixed_rotation_for(angle);
        BitmapDesc size{};
        BitmapDesc source = page.desc();
        ASSERT_EQ(bilevel_rotated_extent(source, &m, &size), 0);
        literal_frame(source, m, &expected.desc);
        EXPECT_EQ(std::vector<uint8_t>(framed.desc.data, framed.desc.data + framed.desc.size),
                  std::vector<uint8_t>(expected.desc.data, expected.desc.data + expected.desc.size))
            << angle;
    }
}

// Near a quarter turn the edges swept across their short extent are steep:
// far from such an edge its line leaves the 16.16 range, which must read as
// far off the page, not as a wrapped position on it.
TEST(AnyAngleFrame, SteepEdgesOfLargePagesStayOffThePage) {
    for (double angle : {89.0, 179.0, 271.0}) {
        BitPage page(1400, 600, 5, 0, 0);
        Turned framed(page.desc(), angle, 1);
        ASSERT_NE(framed.block, nullptr);
        FixedRotation r = fixed_rotation_for(angle);
        BitmapDesc size{};
        BitmapDesc src = page.desc();
        ASSERT_EQ(bilevel_rotated_extent(src, &r, &size), 0);
        int64_t inside_painted = 0, outside_left = 0;
        for (int32_t v = 0; v < framed.desc.height; ++v) {
            for (int32_t u = 0; u < framed.desc.width; ++u) {
                const int side = page_side(r, 1400, 600, u, v);
                if (side == 1 && framed.bit(u, v)) ++inside_painted;
                if (side == -1 && !framed.bit(u, v)) ++outside_left;
            }
        }
        EXPECT_EQ(inside_painted, 0) << angle;
        EXPECT_EQ(outside_left, 0) << angle;
    }
    // The lines themselves: exact, clamped into 32 bits.
    EXPECT_EQ(segment_y_at(600, 0, 0, 1 << 16, 2000 << 16), 1200000);
    EXPECT_EQ(segment_y_at(600, 0, 0, 1 << 16, -(2000 << 16)), -1200000);
    EXPECT_EQ(segment_x_at(600, 0, 0, -(2000 << 16), 1 << 16), -1200000);
    EXPECT_EQ(segment_y_at(30000, 0, 0, 1, 1 << 20), INT32_MAX);
    EXPECT_EQ(segment_y_at(30000, 0, 0, 1, -(1 << 20)), INT32_MIN);
}

// With a width or height of 1 two corners coincide, so that edge is a point without a direction to
// extend; the framed result must equal the plain one byte for byte.
TEST(AnyAngleFrame, PagesOnePixelWideOrHighAreLeftAsMapped) {
    for (const auto& s : {std::pair<int32_t, int32_t>{1, 30}, {30, 1}, {1, 1}}) {
        BitPage page(s.first, s.second, 1, 0, 50);
        Turned plain(page.desc(), 20, 0);
        Turned framed(page.desc(), 20, 1);
        ASSERT_NE(framed.block, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(framed.desc.data, framed.desc.data + framed.desc.size),
                  std::vector<uint8_t>(plain.desc.data, plain.desc.data + plain.desc.size));
    }
}

// Through the export: 1-bit pages at angles other than right angles are
// always enlarged, rows padded to 4 bytes, whatever the mode; the caller's
// page (padding bits set) is untouched.
TEST(AnyAngleTurn, ExportRotatesOneBitPages) {
    const struct {
        float angle;
        double normalized;
        int32_t mode;
    } cases[] = {{10, 10, 5}, {10, 10, 1}, {-20, 340, 4}, {190, 190, 0}, {359.5f, 359.5, 5}, {725, 5, 5}};
    for (const auto& c : cases) {
        TestPage page(100, 50, 1, 14);
        for (int32_t y = 0; y < 50; ++y) {
            for (int32_t x = 0; x < 14; ++x) page.row(y)[x] = static_cast<uint8_t>((x * 29 + y * 7) ^ (y << 2));
        }
        const std::vector<uint8_t> before = page.pixels;
        BitPage same(100, 50, 1, 1);
        same.bits = page.pixels;
        RotatedPage out;
        rotate(page.desc, c.angle, c.mode, out);
        ASSERT_EQ(out.status, export_ok) << c.angle;
        Turned expected(same.desc(), c.normalized);
        ASSERT_NE(expected.block, nullptr);
        ASSERT_EQ(out.desc.width, expected.desc.width);
        ASSERT_EQ(out.desc.height, expected.desc.height);
        ASSERT_EQ(out.desc.stride, expected.desc.stride);
        EXPECT_EQ(out.desc.stride, ((out.desc.width + 31) / 32) * 4);
        EXPECT_EQ(out.desc.bpp, 1);
        EXPECT_EQ(out.desc.size, out.desc.height * out.desc.stride);
        const auto* data = static_cast<const uint8_t*>(out.desc.data);
        EXPECT_EQ(std::vector<uint8_t>(data, data + out.desc.size),
                  std::vector<uint8_t>(expected.desc.data, expected.desc.data + out.desc.size));
        EXPECT_EQ(page.pixels, before);
    }
    TestPage page(100, 50, 1);
    RotatedPage ten;
    rotate(page.desc, 10, 5, ten);
    ASSERT_EQ(ten.status, export_ok);
    EXPECT_EQ(ten.desc.width, 107);
    EXPECT_EQ(ten.desc.height, 66);
    EXPECT_EQ(ten.desc.stride, 16);
}

}  // namespace
}  // namespace qmv::testing
