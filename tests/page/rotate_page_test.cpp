// Gray and colour pages turned by angles that are not right angles, end to
// end: qmv_rotate_f, the page driver, the level-indexed dispatch, the
// rotation entry and the forward warp engine. Every test program has a
// module directory of its own, so the settings file written beside the
// module is seen by no other test program.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "page/settings.h"
#include "platform/test_hooks.h"
#include "tests/support/fixtures.h"
#include "tests/support/pages.h"
#include "tests/support/settings_file.h"
#include "warp/dispatch/cpu_level.h"
#include "warp/contract.h"

namespace qmv {
namespace {

using testing::RotatedPage;
using testing::TestPage;

// Turns generated gray and colour pages and checks the size, row stride, colours, direction and
// cleanup of what comes back. Most tests build a TestPage, pass its descriptor to testing::rotate
// with an angle and a mode, and read the RotatedPage only after its status is export_ok. source_of
// and dark_centre give the geometric checks an expected position, while pixel_bytes lets whole
// pages be compared without their padding. The last test calls the rotation entry of each build
// directly, below the page driver.
constexpr int32_t kModePlain = 1;
// Modes 4 and 5 both enlarge the output to hold the turned page; mode 1, like the unnamed mode 0,
// keeps the source size.
constexpr int32_t kModeGradient = 4;
constexpr int32_t kModeEnlarged = 5;
constexpr double kPi = 3.141592653589793;

// Settings that set ALINE_4 to `value`.
std::string row_padding_settings(int value) {
    return std::string("[") + kSettingsSection + "]\n" + kRowPaddingKey + "=" + std::to_string(value) + "\n";
}

TestPage uniform_page(int32_t width, int32_t height, int32_t bpp, uint8_t value) {
    TestPage page(width, height, bpp);
    page.fill([value](int32_t, int32_t, int32_t) { return value; });
    return page;
}

TestPage random_page(int32_t width, int32_t height, int32_t bpp, uint32_t seed) {
    TestPage page(width, height, bpp);
    std::mt19937 random(seed);
    // The generator is captured by reference, so every sample takes the next value even if the
    // callable is copied. The same seed starts the same sequence again.
    page.fill([&random](int32_t, int32_t, int32_t) { return static_cast<uint8_t>(random()); });
    return page;
}

// The source position of output pixel (X, Y): the primitives' map turned
// around, about the two centres, for the page angle `angle` (clockwise).
void source_of(const ImageDesc& source, const ImageDesc& out, double angle, double X, double Y, double* x,
               double* y) {
    // With y growing downwards a positive rotation is clockwise, so going back from output to
    // source takes the negative angle. At 90 degrees an output point 30 below the centre comes
    // from the source point 30 to the right of it.
    const double p = -angle / 180 * kPi;
    const double dx = X - out.width * 0.5, dy = Y - out.height * 0.5;
    *x = source.width * 0.5 + cos(p) * dx - sin(p) * dy;
    *y = source.height * 0.5 + sin(p) * dx + cos(p) * dy;
}

// Joins the rows without their padding, so pages with equal pixels compare equal whatever their
// strides.
std::vector<uint8_t> pixel_bytes(const RotatedPage& page) {
    const int32_t row_bytes = page.desc.width * page.desc.bpp / 8;
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < page.desc.height; ++y) bytes.insert(bytes.end(), page.row(y), page.row(y) + row_bytes);
    return bytes;
}

TEST(RotatePage, OutputSizeFollowsTheMode) {
    for (int32_t bpp : {8, 24}) {
        SCOPED_TRACE(bpp);
        const TestPage page = uniform_page(100, 50, bpp, 90);
        struct Case {
            int32_t mode, width, height;
        };
        // At 30 degrees the enlarged width is 100 * 0.866 + 50 * 0.5 = 111.6 and the height 50 *
        // 0.866 + 100 * 0.5 = 93.3, both cut down to whole pixels.
        for (const Case& c : {Case{kModeEnlarged, 111, 93}, Case{kModeGradient, 111, 93}, Case{kModePlain, 100, 50},
                              Case{0, 100, 50}}) {
            RotatedPage out;
            testing::rotate(page.desc, 30.0f, c.mode, out);
            ASSERT_EQ(out.status, export_ok) << c.mode;
            EXPECT_EQ(out.desc.width, c.width);
            EXPECT_EQ(out.desc.height, c.height);
            EXPECT_EQ(out.desc.bpp, bpp);
            EXPECT_NE(out.result.handle, nullptr);
        }
    }
}

TEST(RotatePage, RowsArePackedUnlessTheSettingKeepsThePadding) {
    const TestPage gray = uniform_page(101, 40, 8, 60);
    const TestPage colour = uniform_page(100, 50, 24, 60);
    struct Case {
        int setting;  // -1: no settings file
        int32_t gray_stride, colour_stride;
    };
    // Packed rows are 101 bytes for gray and 111 * 3 = 333 for colour; padding to 4 bytes makes
    // them 104 and 336. The value 7 has to act like 1, and 0 like no file.
    for (const Case& c : {Case{-1, 101, 333}, Case{0, 101, 333}, Case{1, 104, 336}, Case{7, 104, 336}}) {
        SCOPED_TRACE(c.setting);
        // Declared inside the loop so that the settings last through both rotations of this pass
        // and are gone before the next; it stays empty for -1.
        std::optional<testing::SettingsFile> setting;
        if (c.setting >= 0) {
            setting.emplace(row_padding_settings(c.setting));
            ASSERT_TRUE(setting->written());
        }
        RotatedPage gray_out, colour_out;
        testing::rotate(gray.desc, 10.0f, kModePlain, gray_out);
        testing::rotate(colour.desc, 30.0f, kModeEnlarged, colour_out);
        ASSERT_EQ(gray_out.status, export_ok);
        ASSERT_EQ(colour_out.status, export_ok);
        EXPECT_EQ(gray_out.desc.stride, c.gray_stride);
        EXPECT_EQ(colour_out.desc.width, 111);
        EXPECT_EQ(colour_out.desc.stride, c.colour_stride);
    }
}

TEST(RotatePage, EnlargedPageHasWhiteCornersAndStaysUniformInside) {
    for (int32_t bpp : {8, 24}) {
        SCOPED_TRACE(bpp);
        const TestPage page = uniform_page(100, 50, bpp, 90);
        RotatedPage out;
        testing::rotate(page.desc, 30.0f, kModeEnlarged, out);
        ASSERT_EQ(out.status, export_ok);
        const int32_t bytes = bpp / 8;
        const int32_t w = out.desc.width, h = out.desc.height;
        for (auto corner : {std::pair<int32_t, int32_t>{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
            for (int32_t k = 0; k < bytes; ++k) EXPECT_EQ(out.row(corner.second)[corner.first * bytes + k], 255);
        }
        int32_t inside = 0;
        for (int32_t Y = 0; Y < h; ++Y) {
            for (int32_t X = 0; X < w; ++X) {
                double x, y;
                source_of(page.desc, out.desc, 30, X, Y, &x, &y);
                // Only pixels whose source lies at least 2 pixels inside the page are held to 90.
                // Nearer the border the white may be mixed in.
                if (x < 2 || y < 2 || x > page.desc.width - 3 || y > page.desc.height - 3) continue;
                ++inside;
                for (int32_t k = 0; k < bytes; ++k) ASSERT_EQ(out.row(Y)[X * bytes + k], 90) << X << "," << Y;
            }
        }
        // Keeps the loop above from passing with nothing checked. The inner area is about 95 x 45
        // = 4275 pixels, so 3000 leaves room for rounding.
        EXPECT_GT(inside, 3000);
    }
}

// The darkness-weighted centre of the pixels darker than the paper.
void dark_centre(const RotatedPage& out, double* cx, double* cy) {
    double sum = 0, sx = 0, sy = 0;
    for (int32_t y = 0; y < out.desc.height; ++y) {
        for (int32_t x = 0; x < out.desc.width; ++x) {
            // One byte is read per pixel, so this suits gray pages only. Blended edge pixels count
            // by their share: black weighs 255, a value of 155 weighs 100.
            const double ink = 255.0 - out.row(y)[x];
            if (ink <= 0) continue;
            sum += ink, sx += ink * x, sy += ink * y;
        }
    }
    // Guards the division below: a page without any ink fails here.
    ASSERT_GT(sum, 0);
    *cx = sx / sum, *cy = sy / sum;
}

TEST(RotatePage, PositiveAnglesTurnClockwise) {
    // A black 3 x 3 marker 30 pixels right of the centre of a white page.
    TestPage page = uniform_page(101, 61, 8, 255);
    for (int32_t y = 29; y <= 31; ++y) {
        for (int32_t x = 79; x <= 81; ++x) page.row(y)[x] = 0;
    }
    RotatedPage out;
    testing::rotate(page.desc, 20.0f, kModeEnlarged, out);
    ASSERT_EQ(out.status, export_ok);
    double cx, cy;
    dark_centre(out, &cx, &cy);
    // The marker's centre (80.5, 30.5) lies (30, 0) from the page centre (50.5, 30.5).
    const double r = 20 / 180.0 * kPi;
    // The marker should land 30 * cos(20) = 28.2 right of the centre and 30 * sin(20) = 10.3 below
    // it, which is clockwise. dark_centre averages pixel indices, half a pixel less than the
    // centres named above, and the tolerance of 1 covers that.
    EXPECT_NEAR(cx, out.desc.width * 0.5 + 30 * cos(r), 1.0);
    EXPECT_NEAR(cy, out.desc.height * 0.5 + 30 * sin(r), 1.0);
}

TEST(RotatePage, AngleJustBelowAFullTurnIsAHalfDegreeBack) {
    TestPage page = uniform_page(201, 41, 8, 255);
    for (int32_t y = 19; y <= 21; ++y) {
        for (int32_t x = 189; x <= 191; ++x) page.row(y)[x] = 0;
    }
    RotatedPage back, minus, forth;
    testing::rotate(page.desc, 359.5f, kModeEnlarged, back);
    testing::rotate(page.desc, -0.5f, kModeEnlarged, minus);
    testing::rotate(page.desc, 0.5f, kModeEnlarged, forth);
    ASSERT_EQ(back.status, export_ok);
    ASSERT_EQ(minus.status, export_ok);
    ASSERT_EQ(forth.status, export_ok);
    // Both angles are exact as floats, so bringing them into one turn loses nothing and the pages
    // must match byte for byte, not just closely.
    EXPECT_EQ(pixel_bytes(back), pixel_bytes(minus));
    double bx, by, fx, fy;
    dark_centre(back, &bx, &by);
    dark_centre(forth, &fx, &fy);
    // The marker right of the centre goes up by about 90 * sin(0.5 deg) in
    // one, down in the other.
    EXPECT_LT(by, fy - 1.0);
    // The expected distance is 180 * 0.0087 = 1.57 pixels. Taking the difference of the two
    // centres cancels any offset that both pages share.
    EXPECT_NEAR(fy - by, 2 * 90 * sin(0.5 / 180 * kPi), 0.2);
}

// At every level a code pins, the page comes out as at level 0 (the SSE2
// build), and every mode succeeds.
class RotatePageAtLevel : public testing::PerLevel {};
QMV_INSTANTIATE_PER_LEVEL(RotatePageAtLevel);

TEST_P(RotatePageAtLevel, GivesTheBytesOfLevelZero) {
    const TestPage pages[] = {random_page(123, 77, 8, 5), random_page(123, 77, 24, 5)};
    // Filled at the level under test, before level 0 is pinned below. Index 0 is the gray page,
    // index 1 the colour one.
    std::vector<uint8_t> enlarged[2];
    for (int i = 0; i < 2; ++i) {
        for (int32_t mode : {kModeEnlarged, kModeGradient, kModePlain}) {
            RotatedPage out;
            testing::rotate(pages[i].desc, 3.5f, mode, out);
            ASSERT_EQ(out.status, export_ok) << pages[i].desc.bpp << " bits, mode " << mode;
            // The other two modes only have to succeed; their bytes are not compared.
            if (mode == kModeEnlarged) enlarged[i] = pixel_bytes(out);
        }
    }
    // Level 0 last: leaving its scope chooses this processor's own level again.
    testing::PinnedLevel level0(testing::kPinnedLevels[0].code);
    ASSERT_EQ(level0.status(), status_ok);
    for (int i = 0; i < 2; ++i) {
        RotatedPage reference;
        testing::rotate(pages[i].desc, 3.5f, kModeEnlarged, reference);
        ASSERT_EQ(reference.status, export_ok);
        EXPECT_EQ(enlarged[i], pixel_bytes(reference)) << pages[i].desc.bpp << " bits";
    }
}

TEST(RotatePage, FailedPrimitivesFreeTheBlock) {
    const TestPage page = uniform_page(100, 50, 24, 90);
    // Counted after the source page exists, so its own memory does not enter the comparison.
    const long global_before = test_hooks::live_global_blocks();
    const long heap_before = test_hooks::live_heap_blocks();
    // The first heap block of the rotation is the engine's span array.
    test_hooks::fail_heap_alloc_after(0);
    RotatedPage out;
    testing::rotate(page.desc, 30.0f, kModeEnlarged, out);
    // Ends the forced failure before the checks, so that nothing after the rotation runs into it.
    test_hooks::reset();
    EXPECT_EQ(out.status, export_failed);
    EXPECT_EQ(out.result.handle, nullptr);
    EXPECT_EQ(out.desc.data, nullptr);
    EXPECT_EQ(test_hooks::live_heap_blocks(), heap_before);
    // The skip leaves the test, so it comes after the checks that hold on every build; only the
    // count of movable blocks depends on the hooks.
    if (!test_hooks::global_memory_hooks_available()) GTEST_SKIP() << "movable blocks are not counted here";
    EXPECT_EQ(test_hooks::live_global_blocks(), global_before);
}

class RotationEntry : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(RotationEntry);

TEST_P(RotationEntry, AngleZeroWithAWholeShiftIsATranslationThroughTheEngine) {
    const TestPage page = random_page(20, 12, 24, 9);
    const auto rotate = QMV_PER_BUILD(rotate_region);
    // The output has 20 rows of 30 colour pixels, 90 bytes each, and starts from 0xEE so that
    // untouched pixels can be told apart.
    std::vector<uint8_t> out(30 * 3 * 20, 0xEE);
    ASSERT_EQ(rotate[build.index](page.desc.data, 20, 12, page.desc.stride, 0, 0, 20, 12, out.data(), 90, 0, 0, 30,
                                  20, make_pixel_format(type_u8, layout_3ch), 360.0, 2, 1,
                                  static_cast<int32_t>(smooth_edges | linear)),
              status_ok);
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 30; ++x) {
            // The shift of (2, 1) puts source pixel (0, 0) at output (2, 1), so the 20 x 12 page
            // covers columns 2 to 21 and rows 1 to 12. Exact equality there means that neither
            // interpolation nor edge smoothing may alter a whole-pixel shift, and outside it
            // nothing may be written.
            const bool covered = x >= 2 && x < 22 && y >= 1 && y < 13;
            for (int32_t k = 0; k < 3; ++k) {
                const uint8_t expected = covered ? page.row(y - 1)[(x - 2) * 3 + k] : 0xEE;
                ASSERT_EQ(out[y * 90 + x * 3 + k], expected) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace qmv
