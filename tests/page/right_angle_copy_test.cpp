// Right-angle copies of gray and colour pages through qmv_rotate_f, and the
// row packing that the settings file decides.
#include <gtest/gtest.h>

#include <string.h>

#include <limits>
#include <memory>

#include "page/rotate_driver.h"
#include "platform/test_hooks.h"
#include "tests/support/fixtures.h"
#include "tests/support/pages.h"
#include "tests/support/settings_file.h"

namespace qmv::testing {
namespace {

// The sum wraps modulo 256 in the cast: pixel (1, 2), byte 1 gives 1 + 11 + 74 + 101 = 187. That
// tells neighbours apart on small pages, but (x + 113, y + 1) has the same byte as (x, y), since
// 113 * 11 + 37 = 1280 = 5 * 256, so large pages use scattered() instead.
uint8_t sample(int32_t x, int32_t y, int32_t k) { return static_cast<uint8_t>(1 + x * 11 + y * 37 + k * 101); }

// Where source pixel (x, y) of a w x h page lands after a clockwise turn.
void turned_position(int32_t turn, int32_t w, int32_t h, int32_t x, int32_t y, int32_t& ox, int32_t& oy) {
    // w and h are the source's sides, not the copy's. On a 3 x 2 page turned by 90, pixel (0, 1)
    // goes to (2 - 1 - 1, 0) = (0, 0), the new top-left corner. The default branch is the 270 turn
    // and also takes a value that is no right angle, so callers pass only 0, 90, 180 or 270.
    switch (turn) {
        case 0: ox = x, oy = y; break;
        case 90: ox = h - 1 - y, oy = x; break;
        case 180: ox = w - 1 - x, oy = h - 1 - y; break;
        default: ox = y, oy = w - 1 - x; break;
    }
}

struct TurnCase {
    float angle;
    int32_t turn;  // the copy the angle comes down to
};

TEST(RightAngleCopy, EveryPixelLandsWhereTheTurnPutsIt) {
    // Needed for the 0 degree cases: without the key an upright gray row is packed, and the
    // rounded-up stride expected below would not hold for width 5.
    SettingsFile settings("[Harvelin]\nALINE_4=1\n");
    // Each turn is reached from inside and outside 0 to 360: -270 + 360 and 450 - 360 both come
    // down to 90.
    const TurnCase turns[] = {{0, 0},     {360, 0},    {-360, 0}, {720, 0},   {90, 90},  {-270, 90}, {450, 90},
                              {180, 180}, {-180, 180}, {540, 180}, {270, 270}, {-90, 270}, {630, 270}};
    struct Size {
        int32_t width, height;
    };
    for (int32_t bpp : {8, 24}) {
        for (const Size& size : {Size{1, 1}, Size{2, 3}, Size{5, 1}, Size{7, 4}, Size{13, 2}, Size{1, 6}}) {
            const int32_t width = size.width, height = size.height;
            // The 0xEE padding differs from zero, so the padding check below can tell a copied
            // source row from a freshly padded one.
            TestPage page(width, height, bpp, 0, 0xEE);
            page.fill(sample);
            // Taken before the first turn and compared after the last, so a copy that writes into
            // its source shows up.
            const auto original = page.pixels;
            for (const TurnCase& c : turns) {
                SCOPED_TRACE(::testing::Message() << "bpp " << bpp << " width " << width << " angle " << c.angle);
                RotatedPage out;
                rotate(page.desc, c.angle, 5, out);
                ASSERT_EQ(out.status, export_ok);
                const bool sideways = c.turn == 90 || c.turn == 270;
                ASSERT_EQ(out.desc.width, sideways ? height : width);
                ASSERT_EQ(out.desc.height, sideways ? width : height);
                const int32_t bytes = bpp / 8;
                // Rounds the row up to a multiple of four bytes: 13 gray pixels give 16, and 7
                // colour pixels take 21 bytes and give 24.
                EXPECT_EQ(out.desc.stride, ((out.desc.width * bytes + 3) / 4) * 4);
                for (int32_t y = 0; y < height; ++y) {
                    for (int32_t x = 0; x < width; ++x) {
                        int32_t ox, oy;
                        turned_position(c.turn, width, height, x, y, ox, oy);
                        for (int32_t k = 0; k < bytes; ++k) {
                            ASSERT_EQ(out.row(oy)[ox * bytes + k], sample(x, y, k)) << x << "," << y;
                        }
                    }
                }
                // Turned rows get zero padding; the upright copy takes the
                // source's row bytes as they are.
                for (int32_t y = 0; y < out.desc.height; ++y) {
                    for (int32_t i = out.desc.width * bytes; i < out.desc.stride; ++i) {
                        ASSERT_EQ(out.row(y)[i], c.turn == 0 ? page.row(y)[i] : 0);
                    }
                }
            }
            EXPECT_EQ(page.pixels, original);
        }
    }
}

// A byte of pixel (x, y) that differs from its neighbours' in every
// direction, so that a pixel moved to another place shows.
uint8_t scattered(int32_t x, int32_t y, int32_t k) {
    // Unsigned arithmetic makes the overflow of these products well defined, so the bytes are the
    // same on every platform. Multiplication binds tighter than ^, so the three products are mixed
    // last.
    uint32_t v = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u ^
                 static_cast<uint32_t>(k) * 0xC2B2AE3Du;
    // A product carries only upwards, so the high bits are folded down first. The top byte
    // returned at the end then depends on high and low bits alike.
    v ^= v >> 15;
    v *= 0x2C1B3C6Du;
    return static_cast<uint8_t>(v >> 24);
}

// Pages wider and taller than the copies' squares and tiles, with odd
// sides, at every processor level, into blocks that start full of 0xC3
// where the memory hooks allow: every pixel lands in its place and every
// padding byte is written zero.
class TurnedPageAtEveryLevel : public PerLevel {
protected:
    // The fill byte set by the test outlives its body. Resetting it here also covers a failed
    // ASSERT, which returns from the body early, and keeps later tests from getting 0xC3 blocks.
    void TearDown() override {
        test_hooks::reset();
        PerLevel::TearDown();
    }
};
QMV_INSTANTIATE_PER_LEVEL(TurnedPageAtEveryLevel);

TEST_P(TurnedPageAtEveryLevel, EveryPixelInPlaceAndPaddingZero) {
    struct Size {
        int32_t width, height;
    };
    // Apart from 16 x 16 and 3 x 2, each shape comes with its transpose, so the long side is once
    // the width and once the height. 17 and 33 lie one past 16 and 32, and leave a remainder after
    // whole groups of 16.
    const Size sizes[] = {{17, 33}, {33, 17}, {16, 16}, {64, 5}, {5, 64}, {37, 1030}, {1030, 37}, {3, 2}};
    // Without the hooks the test still runs, but padding that was never written could pass by
    // happening to be zero.
    if (test_hooks::global_memory_hooks_available()) test_hooks::fill_unzeroed_global_blocks(0xC3);
    for (int32_t bpp : {8, 24}) {
        for (const Size& size : sizes) {
            // Source rows 6 bytes longer than padded: the copies must not take them along.
            const int32_t bytes = bpp / 8;
            // 17 gray pixels give 20 + 6 = 26 bytes a row, a stride that is no multiple of four.
            // Padding copied from the source would show as 0xA5.
            TestPage page(size.width, size.height, bpp, ((size.width * bytes + 3) / 4) * 4 + 6, 0xA5);
            page.fill(scattered);
            // Zero degrees is left out because an upright copy keeps the source's padding bytes
            // and its stride follows the settings file; the turned copies do neither.
            for (int32_t turn : {90, 180, 270}) {
                SCOPED_TRACE(::testing::Message() << "bpp " << bpp << ", " << size.width << " x " << size.height
                                                  << ", turn " << turn);
                RotatedPage out;
                rotate(page.desc, static_cast<float>(turn), 5, out);
                ASSERT_EQ(out.status, export_ok);
                const bool sideways = turn != 180;
                ASSERT_EQ(out.desc.width, sideways ? size.height : size.width);
                ASSERT_EQ(out.desc.height, sideways ? size.width : size.height);
                ASSERT_EQ(out.desc.stride, ((out.desc.width * bytes + 3) / 4) * 4);
                for (int32_t y = 0; y < size.height; ++y) {
                    for (int32_t x = 0; x < size.width; ++x) {
                        int32_t ox, oy;
                        turned_position(turn, size.width, size.height, x, y, ox, oy);
                        for (int32_t k = 0; k < bytes; ++k) {
                            ASSERT_EQ(out.row(oy)[ox * bytes + k], scattered(x, y, k)) << x << "," << y;
                        }
                    }
                }
                for (int32_t y = 0; y < out.desc.height; ++y) {
                    for (int32_t i = out.desc.width * bytes; i < out.desc.stride; ++i) {
                        ASSERT_EQ(out.row(y)[i], 0) << "row " << y << ", byte " << i;
                    }
                }
            }
        }
    }
}

TEST(RightAngleCopy, ColourPageTurnedClockwise) {
    TestPage page(3, 2, 24);
    page.fill(sample);
    RotatedPage out;
    rotate(page.desc, 90.0f, 5, out);
    ASSERT_EQ(out.status, export_ok);
    EXPECT_EQ(out.desc.width, 2);
    EXPECT_EQ(out.desc.height, 3);
    // Two pixels take 6 bytes, rounded up to 8, which leaves bytes 6 and 7 as the padding checked
    // below.
    EXPECT_EQ(out.desc.stride, 8);
    // Top row: the source's bottom-left pixel, then its top-left pixel.
    EXPECT_EQ(memcmp(out.row(0), page.row(1), 3), 0);
    EXPECT_EQ(memcmp(out.row(0) + 3, page.row(0), 3), 0);
    EXPECT_EQ(out.row(0)[6], 0);
    EXPECT_EQ(out.row(0)[7], 0);
}

TEST(RightAngleCopy, GrayPageTurnedHalfway) {
    TestPage page(5, 3, 8);
    page.fill(sample);
    RotatedPage out;
    rotate(page.desc, 180.0f, 5, out);
    ASSERT_EQ(out.status, export_ok);
    EXPECT_EQ(out.desc.stride, 8);
    // A half turn brings the last pixel, (4, 2), to the front.
    EXPECT_EQ(out.row(0)[0], page.row(2)[4]);
    for (int32_t i = 5; i < 8; ++i) EXPECT_EQ(out.row(0)[i], 0);
}

TEST(UprightCopy, BilevelRowsArePaddedToFourBytes) {
    // Zero turns padding off for gray rows, yet the 1-bit rows here must still come out at 8
    // bytes: 33 pixels need 5, rounded up to 8.
    SettingsFile settings("[Harvelin]\nALINE_4=0\n");
    TestPage page(33, 4, 1, 5);
    // Rows hold 0x80 to 0x83, so a row copied to the wrong place shows.
    for (int32_t y = 0; y < 4; ++y) memset(page.row(y), 0x80 | y, 5);
    RotatedPage out;
    rotate(page.desc, 0.0f, 5, out);
    ASSERT_EQ(out.status, export_ok);
    EXPECT_EQ(out.desc.stride, 8);
    for (int32_t y = 0; y < 4; ++y) {
        EXPECT_EQ(memcmp(out.row(y), page.row(y), 5), 0);
        for (int32_t i = 5; i < 8; ++i) EXPECT_EQ(out.row(y)[i], 0);  // source stride shorter than the row
    }
}

TEST(UprightCopy, SourceStrideLongerThanTheRowIsCut) {
    SettingsFile settings("[Harvelin]\nALINE_4=1\n");
    TestPage page(6, 3, 8, 16, 0x77);
    page.fill(sample);
    RotatedPage out;
    rotate(page.desc, 0.0f, 5, out);
    ASSERT_EQ(out.status, export_ok);
    EXPECT_EQ(out.desc.stride, 8);
    // Compares 8 bytes, not 6: the two after the pixels are the source's 0x77 padding, carried
    // over with the row.
    for (int32_t y = 0; y < 3; ++y) EXPECT_EQ(memcmp(out.row(y), page.row(y), 8), 0);
}

struct PaddingCase {
    const char* what;
    const char* settings;  // null: no settings file
    int32_t stride;        // of a gray page 101 pixels wide at 0 degrees
};

TEST(RowPaddingSetting, DecidesWhetherUprightRowsArePacked) {
    // A nonzero number, even a negative one, turns padding on; a missing or empty value counts as
    // zero. Names match in either case, blanks around the equals sign are allowed, and the key
    // counts only inside its own section.
    const PaddingCase cases[] = {
        {"no file", nullptr, 101},
        {"no section", "[Other]\nALINE_4=1\n", 101},
        {"no key", "[Harvelin]\nALIGN=1\n", 101},
        {"zero", "[Harvelin]\nALINE_4=0\n", 101},
        {"one", "[Harvelin]\nALINE_4=1\n", 104},
        {"minus one", "[Harvelin]\nALINE_4=-1\n", 104},
        {"names in other case", "[harvelin]\naline_4 = 7\n", 104},
        {"empty value", "[Harvelin]\nALINE_4=\n", 101},
        {"other sections around", "[A]\nALINE_4=0\n[Harvelin]\nX=2\nALINE_4=1\n[B]\nALINE_4=0\n", 104},
    };
    TestPage page(101, 4, 8);
    page.fill(sample);
    for (const PaddingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop, so one case's settings object is destroyed before the next
        // case creates its own.
        auto settings = c.settings ? std::make_unique<SettingsFile>(c.settings) : std::make_unique<SettingsFile>();
        RotatedPage out;
        rotate(page.desc, 0.0f, 1, out);
        ASSERT_EQ(out.status, export_ok);
        EXPECT_EQ(out.desc.stride, c.stride);
        // The reported size follows the stride, 4 * 101 = 404 when packed, while the block keeps
        // its 416 bytes. Row 1 then starts at byte 101 instead of 104, so readers must step by the
        // reported stride.
        EXPECT_EQ(out.desc.size, 4 * c.stride);
        EXPECT_EQ(GlobalSize(out.result.handle), 4u * 104u);  // packed in place in the padded block
        for (int32_t y = 0; y < 4; ++y) EXPECT_EQ(memcmp(out.row(y), page.row(y), 101), 0);
    }
}

TEST(RowPaddingSetting, RightAngleTurnsAreAlwaysPadded) {
    SettingsFile settings("[Harvelin]\nALINE_4=0\n");
    TestPage page(3, 101, 24);
    page.fill(sample);
    RotatedPage out;
    rotate(page.desc, 90.0f, 5, out);
    ASSERT_EQ(out.status, export_ok);
    // 101 colour pixels take 303 bytes; the 304 shows the padding despite the zero setting.
    EXPECT_EQ(out.desc.stride, 304);
}

TEST(AngleNormalization, MatchesTheTwoLoopsAndRefusesNonFinite) {
    struct {
        // Results are compared exactly. The -725.3 case therefore repeats the additions one by one
        // to get the same rounding. -1e-20 + 360 rounds to 360 itself and must still come down to
        // 0. 1e15 leaves 280 modulo 360, so 1e15 + 90 gives 370 and then 10, where single steps of
        // 360 would number in the trillions.
        double in, out;
    } cases[] = {{-90, 270}, {630, 270}, {-360, 0}, {360, 0}, {359.5, 359.5}, {-0.5, 359.5},
                 {725.25, 5.25}, {-725.3, -725.3 + 360 + 360 + 360}, {-1e-20, 0}, {1e15 + 90, 10}};
    for (const auto& c : cases) {
        double a = c.in;
        ASSERT_TRUE(normalize_angle(&a)) << c.in;
        EXPECT_EQ(a, c.out) << c.in;
    }
    // Neither can be brought into range by adding or subtracting 360: infinity stays infinite and
    // NaN stays NaN. The false return is how a caller learns of it.
    double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(normalize_angle(&nan));
    EXPECT_FALSE(normalize_angle(&inf));
}

}  // namespace
}  // namespace qmv::testing
