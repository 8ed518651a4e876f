// qmv_tilta end to end on generated pages of text lines.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "include/qmvtilta.h"
#include "platform/test_hooks.h"
#include "skew/skew_search.h"
#include "tests/support/pages.h"
#include "tests/support/text_pages.h"

namespace qmv::testing {
namespace {

// Draws text pages with a known skew, wraps them as 1, 8 or 24 bit pages and compares what
// qmv_tilta reports with the angle they were drawn at. page_at chooses the layout, as_bilevel and
// as_depth make the page, and measure returns status and angle together. Wherever these tests
// expect no reliable angle or a failure, they also expect the angle to be 0. Several tests copy
// the pixels or count live blocks before the call, to show that the caller's page is only read and
// no memory is kept.
TestPage as_bilevel(const BitPage& p, int32_t xres = 300) {
    TestPage c(p.width, p.height, 1, p.stride);
    c.pixels = p.bits;
    // Assigning the vector may give it another buffer, so the descriptor has to be pointed at the
    // pixels again.
    c.desc.data = c.pixels.data();
    c.desc.xres = c.desc.yres = xres;
    return c;
}

// Gray or colour copies with noisy ink and paper, rows padded to 4 bytes.
TestPage as_depth(const BitPage& p, int32_t bpp, int32_t bgr) {
    const int32_t bytes = bpp / 8;
    const int32_t stride = ((p.width * bytes + 3) / 4) * 4;
    TestPage c(p.width, p.height, bpp, stride, 0x77);
    uint32_t seed = 9;
    // A linear congruential step, wrapping in 32 bits, that returns 0 to range - 1. The shift
    // drops the low bits, which repeat after short periods. The fixed start value makes every copy
    // of a page the same.
    auto noise = [&](int32_t range) { return seed = seed * 1103515245u + 12345u, int32_t((seed >> 16) % range); };
    const uint8_t ink_rgb[3] = {20, 30, 90}, paper_rgb[3] = {230, 225, 205};
    for (int32_t y = 0; y < p.height; ++y) {
        uint8_t* row = c.pixels.data() + size_t(y) * stride;
        for (int32_t x = 0; x < p.width; ++x) {
            const bool ink = p.ink(x, y);
            if (bytes == 1) {
                // Ink becomes 40 to 60 and paper 200 to 240, so the noise never brings the two
                // near each other.
                row[x] = uint8_t(ink ? 40 + noise(21) : 200 + noise(41));
                continue;
            }
            for (int32_t k = 0; k < 3; ++k) {
                const int32_t channel = bgr ? 2 - k : k;  // byte k holds this colour channel
                const uint8_t base = ink ? ink_rgb[channel] : paper_rgb[channel];
                // The noise adds 0 to 14, so the brightest byte is 230 + 14 = 244 and the cast
                // cannot wrap. With bgr set, byte 0 holds channel 2, which is 90 for ink.
                row[3 * x + k] = uint8_t(base + noise(15));
            }
        }
    }
    c.desc.bgr = bgr;
    return c;
}

struct Measured {
    int32_t result;
    float angle;
};

Measured measure(TestPage& page) {
    // The start value is no angle these tests expect, so a call that leaves the angle unwritten
    // shows up.
    Measured m{0, -123.0f};
    m.result = qmv_tilta(&page.desc, 0, 0, &m.angle);
    return m;
}

TextPageLayout page_at(double angle) {
    TextPageLayout layout;
    layout.angle = angle;
    // At larger angles a line drifts by more than its spacing across a
    // two-inch window; the vote needs blank rows between the lines.
    layout.line_pitch = fabs(angle) > 2.5 ? 110 : 60;
    // The sum must not be negative, since converting a negative double to an unsigned type is
    // undefined. The angles used here go down to -7, which gives 30.
    layout.seed = uint32_t(100 + angle * 10);
    return layout;
}

TEST(Tilta, MeasuresSkewWithinATenthAndAHalfDegree) {
    for (double angle : {-5.0, -4.3, -3.0, -2.2, -1.0, -0.35, 0.0, 0.6, 1.45, 2.8, 3.9, 5.0}) {
        TestPage page = as_bilevel(make_text_page(page_at(angle)));
        const Measured m = measure(page);
        ASSERT_EQ(m.result, export_ok) << angle;
        EXPECT_NEAR(m.angle, angle, 0.15) << angle;
        if (angle != 0) {
            EXPECT_EQ(m.angle > 0, angle > 0) << angle;
        }
    }
}

TEST(Tilta, SteepPagesHaveNoReliableAngle) {
    for (double angle : {7.0, -7.0}) {
        TestPage page = as_bilevel(make_text_page(page_at(angle)));
        const Measured m = measure(page);
        EXPECT_EQ(m.result, export_no_reliable_angle) << angle;
        EXPECT_EQ(m.angle, 0.0f);
    }
}

TEST(Tilta, FiveDotThreeDegreesEitherWayIsStillReliable) {
    struct Case {
        double page_angle, measured;
        int32_t result;
    };
    // The limit lies between 5.3 and 5.4 degrees on both sides, and the last two rows must be
    // turned down although the detector finds their angle.
    const Case cases[] = {{5.3, 5.3, export_ok},
                          {-5.3, -5.3, export_ok},
                          {5.4, 5.4, export_no_reliable_angle},
                          {-5.4, -5.4, export_no_reliable_angle}};
    for (const Case& c : cases) {
        TextPageLayout layout;
        layout.angle = c.page_angle;
        layout.line_pitch = 110;
        layout.seed = 7;
        TestPage page = as_bilevel(make_text_page(layout));
        // The detector's own angle, which the export then judges.
        BitmapDesc bits = bitmap_of(page.desc);
        double detected = 0;
        ASSERT_EQ(detect_skew_in_image(bits, 300, &detected, 1, "", 10), 0);
        // Compared exactly, so that the export is known to judge 5.3 or 5.4 itself and not a value
        // a little to one side of the limit.
        ASSERT_EQ(detected, c.measured) << c.page_angle;
        const Measured m = measure(page);
        EXPECT_EQ(m.result, c.result) << c.page_angle;
        // The export returns a float, so the expected double is rounded the same way before the
        // exact comparison.
        EXPECT_EQ(m.angle, c.result == export_ok ? static_cast<float>(c.measured) : 0.0f) << c.page_angle;
    }
}

TEST(Tilta, TurnedPageGivesTheUprightAngle) {
    for (double angle : {-1.2, 2.4}) {
        const BitPage upright = make_text_page(page_at(angle));
        TestPage a = as_bilevel(upright), b = as_bilevel(turn_clockwise(upright));
        const Measured ma = measure(a), mb = measure(b);
        ASSERT_EQ(ma.result, export_ok);
        ASSERT_EQ(mb.result, export_ok);
        // The quarter turn itself must not appear in the result: a page drawn at 2.4 degrees and
        // then turned gives the same value as the upright one, bit for bit.
        EXPECT_EQ(mb.angle, ma.angle) << angle;
    }
}

TEST(Tilta, GrayAndColourCopiesGiveTheBilevelAngle) {
    const BitPage bits = make_text_page(page_at(1.7));
    TestPage bilevel = as_bilevel(bits);
    const Measured want = measure(bilevel);
    ASSERT_EQ(want.result, export_ok);
    struct Depth {
        int32_t bpp, bgr;
    };
    for (const Depth d : {Depth{8, 0}, Depth{24, 0}, Depth{24, 1}}) {
        TestPage page = as_depth(bits, d.bpp, d.bgr);
        const std::vector<uint8_t> before = page.pixels;
        // Taken after the page is built, so that only what the measurement allocates can change
        // the counts.
        const long heap = test_hooks::live_heap_blocks(), global = test_hooks::live_global_blocks();
        const Measured m = measure(page);
        EXPECT_EQ(m.result, export_ok) << d.bpp << "/" << d.bgr;
        // Ink and paper stay far apart in every copy, so the angle has to be identical and not
        // merely close.
        EXPECT_EQ(m.angle, want.angle) << d.bpp << "/" << d.bgr;
        EXPECT_EQ(page.pixels, before) << "the caller's page is only read";
        EXPECT_EQ(test_hooks::live_heap_blocks(), heap);
        EXPECT_EQ(test_hooks::live_global_blocks(), global);
    }
}

TEST(Tilta, BilevelPageIsOnlyReadAndNothingLeaks) {
    TestPage page = as_bilevel(make_text_page(page_at(-0.8)));
    // Padding bits of the caller's rows count as pixels of the row bytes
    // but must come back unchanged too.
    for (int32_t y = 0; y < page.desc.height; ++y) page.pixels[size_t(y) * page.desc.stride + page.desc.stride - 1] |= 0x01;
    const std::vector<uint8_t> before = page.pixels;
    const long heap = test_hooks::live_heap_blocks(), global = test_hooks::live_global_blocks();
    EXPECT_EQ(measure(page).result, export_ok);
    EXPECT_EQ(page.pixels, before);
    EXPECT_EQ(test_hooks::live_heap_blocks(), heap);
    EXPECT_EQ(test_hooks::live_global_blocks(), global);
}

TEST(Tilta, ResolutionsTooCoarseToVoteOnHaveNoReliableAngle) {
    const BitPage bits = make_text_page(page_at(1.0));
    // The text is of the kind measured above, so the resolution alone is the reason for the
    // answer. Zero and negative values must give the same result as one that is too small, not a
    // failure.
    for (int32_t xres : {0, 13, -300}) {
        TestPage page = as_bilevel(bits, xres);
        const Measured m = measure(page);
        EXPECT_EQ(m.result, export_no_reliable_angle) << xres;
        EXPECT_EQ(m.angle, 0.0f);
    }
}

TEST(Tilta, HugeResolutionsVoteLikeAnyCharactersLargerThanTheWindows) {
    // A 64 x 64 page of short dashes. From about 440 000 000 dpi on, the
    // character size limits of the vote pass int32; the page must still get
    // what it gets at 100 000 000 dpi, where the expected characters are
    // already far larger than every window: no direction, so no angle.
    BitPage dashes = BitPage::filled(64, 64, 0, 8);
    // Five rows of six dashes, each 5 pixels long. The last one ends at x = 58, inside the 64
    // pixel row.
    for (int32_t y = 8; y < 64; y += 12) {
        for (int32_t x = 4; x < 60; x += 10) {
            for (int32_t k = 0; k < 5; ++k) dashes.set(x + k, y);
        }
    }
    for (int32_t xres : {100000000, 440000000, 1000000000, INT32_MAX}) {
        TestPage page = as_bilevel(dashes, xres);
        const Measured m = measure(page);
        EXPECT_EQ(m.result, export_no_reliable_angle) << xres;
        EXPECT_EQ(m.angle, 0.0f) << xres;
    }
}

TEST(Tilta, FailuresReportFailedAndLeakNothing) {
    TextPageLayout layout;
    // The loops below measure the page once for every allocation, so a small page keeps them
    // short.
    layout.width = 800;
    layout.height = 900;
    layout.angle = -2.0;
    const BitPage bits = make_text_page(layout);
    for (int32_t bpp : {1, 8}) {
        TestPage page = bpp == 1 ? as_bilevel(bits) : as_depth(bits, 8, 0);
        const long heap = test_hooks::live_heap_blocks(), global = test_hooks::live_global_blocks();
        // Fails the first allocation, then the second and so on, until a call gets through. A call
        // that makes three allocations fails for n = 0, 1 and 2 and succeeds for n = 3, so each
        // failure point is visited once and the loop ends by itself.
        for (int32_t n = 0;; ++n) {
            test_hooks::fail_heap_alloc_after(n);
            const Measured m = measure(page);
            // Lifted before the checks, so that the test's own allocations are not made to fail.
            test_hooks::reset();
            EXPECT_EQ(test_hooks::live_heap_blocks(), heap);
            if (m.result == export_ok) break;
            ASSERT_EQ(m.result, export_failed) << "allocation " << n;
            EXPECT_EQ(m.angle, 0.0f);
        }
        // Moves on to the next depth instead of skipping the test, so the 8 bit page still gets
        // its heap pass where movable blocks are not counted.
        if (!test_hooks::global_memory_hooks_available()) continue;
        for (int32_t n = 0;; ++n) {
            test_hooks::fail_global_alloc_after(n);
            const Measured m = measure(page);
            test_hooks::reset();
            EXPECT_EQ(test_hooks::live_global_blocks(), global);
            if (m.result == export_ok) break;
            ASSERT_EQ(m.result, export_failed) << "block " << n;
            EXPECT_EQ(m.angle, 0.0f);
        }
    }
}

}  // namespace
}  // namespace qmv::testing
