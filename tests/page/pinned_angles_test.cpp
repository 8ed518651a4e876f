// The angles qmv_tilta has always measured, pinned to the bit.
//
// Every page here is generated in the test; the expected result code and the
// float bits of the angle are what the library measured on it when the
// table was written. The measurement may get faster, never different. The
// detector's own double is pinned for the 1-bit pages, including those whose
// angle the export reports as unreliable, and Otsu's threshold for the gray
// and colour pages, whose angles a threshold one off would rarely move.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <vector>

#include "include/qmvtilta.h"
#include "page/binarize.h"
#include "skew/skew_search.h"
#include "tests/support/fixtures.h"
#include "tests/support/pages.h"
#include "tests/support/text_pages.h"
#include "warp/dispatch/cpu_level.h"
#include "warp/contract.h"

namespace qmv::testing {
namespace {

enum class Look {
    bilevel,         // the generated bits as they are
    bilevel_padded,  // and every padding bit of every row set
    gray,            // ink softened over its 3x3 neighbourhood, a slow shade, noise
    rgb,             // coloured ink and paper, bytes R, G, B
    bgr,             // the same colours, bytes B, G, R
};

struct PinnedPage {
    const char* name;
    int32_t width, height;
    double angle;
    int32_t line_pitch;
    uint32_t seed;
    bool sideways;  // turned 90 degrees clockwise after drawing
    Look look;
    int32_t xres;
    int32_t result;          // of qmv_tilta
    uint32_t angle_bits;     // the float qmv_tilta stored
    uint64_t detector_bits;  // 1-bit pages: the double the detector wrote; 0 when it wrote none
    int32_t threshold;       // gray and colour pages: Otsu's threshold; -1 for 1-bit pages
};

// Written from the library as it measured these pages; never edited to
// follow a change of the code.
const PinnedPage kPages[] = {
    {"upright", 1240, 1754, 0.0, 60, 11, false, Look::bilevel, 300, export_ok, 0x0u, 0x0ull, -1},
    {"minus_0_05", 1240, 1754, -0.05, 60, 31, false, Look::bilevel, 300, export_ok, 0x0u, 0x0ull, -1},
    {"plus_0_25", 1240, 1754, 0.25, 60, 32, false, Look::bilevel, 300, export_ok, 0x3E99999Au, 0x3FD3333333333334ull, -1},
    {"plus_0_6", 1240, 1754, 0.6, 60, 14, false, Look::bilevel, 300, export_ok, 0x3F19999Au, 0x3FE3333333333333ull, -1},
    {"minus_1", 1240, 1754, -1.0, 60, 13, false, Look::bilevel, 300, export_ok, 0xBF800000u, 0xBFF0000000000000ull, -1},
    {"minus_2_66", 1240, 1754, -2.66, 110, 34, false, Look::bilevel, 300, export_ok, 0xC02CCCCDu, 0xC00599999999999Aull, -1},
    {"plus_2_8", 1240, 1754, 2.8, 110, 15, false, Look::bilevel, 300, export_ok, 0x40333333u, 0x4006666666666666ull, -1},
    {"plus_3_33", 1240, 1754, 3.33, 110, 33, false, Look::bilevel, 300, export_ok, 0x40533333u, 0x400A666666666666ull, -1},
    {"minus_4_3", 1240, 1754, -4.3, 110, 12, false, Look::bilevel, 300, export_ok, 0xC0866666u, 0xC010CCCCCCCCCCCDull, -1},
    {"plus_4_44", 1240, 1754, 4.44, 110, 36, false, Look::bilevel, 300, export_ok, 0x408CCCCDu, 0x401199999999999Aull, -1},
    {"minus_4_95", 1240, 1754, -4.95, 110, 35, false, Look::bilevel, 300, export_ok, 0xC09CCCCDu, 0xC01399999999999Aull, -1},
    {"plus_5", 1240, 1754, 5.0, 110, 16, false, Look::bilevel, 300, export_ok, 0x40A00000u, 0x4014000000000000ull, -1},
    {"odd_width_padded", 1237, 1601, 1.45, 60, 17, false, Look::bilevel_padded, 300, export_ok, 0x3FC00000u, 0x3FF8000000000000ull, -1},
    {"sideways", 1240, 1754, 2.4, 60, 18, true, Look::bilevel, 300, export_ok, 0x4019999Au, 0x4003333333333333ull, -1},
    {"fine_400dpi", 1654, 2339, -2.2, 80, 19, false, Look::bilevel, 400, export_ok, 0xC00CCCCDu, 0xC00199999999999Aull, -1},
    {"steep_7", 1240, 1754, 7.0, 110, 20, false, Look::bilevel, 300, export_no_reliable_angle, 0x0u, 0x401C000000000000ull, -1},
    {"steep_minus_8_5", 1240, 1754, -8.5, 170, 21, false, Look::bilevel, 300, export_no_reliable_angle, 0x0u, 0xC021000000000000ull, -1},
    {"a4_padded", 2480, 3508, -1.3, 60, 39, false, Look::bilevel_padded, 300, export_ok, 0xBFA66666u, 0xBFF4CCCCCCCCCCCDull, -1},
    {"small", 333, 410, 2.0, 40, 40, false, Look::bilevel, 300, export_ok, 0x3FE66666u, 0x3FFCCCCCCCCCCCCDull, -1},
    {"too_coarse_to_vote", 1240, 1754, 1.0, 60, 22, false, Look::bilevel, 13, export_no_reliable_angle, 0x0u, 0x0ull, -1},
    {"gray_minus_1_55", 1240, 1754, -1.55, 60, 37, false, Look::gray, 300, export_ok, 0xBFCCCCCDu, 0x0ull, 141},
    {"gray_minus_3", 1240, 1754, -3.0, 110, 23, false, Look::gray, 300, export_ok, 0xC0400000u, 0x0ull, 143},
    {"gray_plus_1_7", 1243, 1700, 1.7, 60, 24, false, Look::gray, 300, export_ok, 0x3FD9999Au, 0x0ull, 141},
    {"gray_plus_2_15", 1240, 1754, 2.15, 60, 38, false, Look::gray, 300, export_ok, 0x400CCCCDu, 0x0ull, 141},
    {"gray_sideways", 1240, 1754, -0.35, 60, 25, true, Look::gray, 300, export_ok, 0xBE99999Au, 0x0ull, 141},
    {"gray_a4", 2480, 3508, 0.9, 60, 26, false, Look::gray, 300, export_ok, 0x3F666666u, 0x0ull, 140},
    {"gray_steep", 1240, 1754, -6.5, 110, 27, false, Look::gray, 300, export_no_reliable_angle, 0x0u, 0x0ull, 144},
    {"rgb_plus_3_9", 1240, 1754, 3.9, 110, 28, false, Look::rgb, 300, export_ok, 0x4079999Au, 0x0ull, 150},
    {"bgr_minus_0_8", 1241, 1754, -0.8, 60, 29, false, Look::bgr, 300, export_ok, 0xBF4CCCCDu, 0x0ull, 148},
    {"bgr_sideways", 1240, 1754, 1.2, 60, 30, true, Look::bgr, 300, export_ok, 0x3F99999Au, 0x0ull, 148},
};

// A deterministic noise source, the same on every platform.
struct Noise {
    uint32_t state;
    int32_t below(int32_t n) {
        state = state * 1103515245u + 12345u;
        return static_cast<int32_t>((state >> 16) % static_cast<uint32_t>(n));
    }
};

int32_t ink_around(const BitPage& p, int32_t x, int32_t y) {
    int32_t n = 0;
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t u = x + dx, v = y + dy;
            if (u >= 0 && v >= 0 && u < p.width && v < p.height && p.ink(u, v)) ++n;
        }
    }
    return n;
}

TestPage bilevel_page(const BitPage& p, bool padded) {
    TestPage c(p.width, p.height, 1, p.stride);
    c.pixels = p.bits;
    c.desc.data = c.pixels.data();
    if (padded) {
        for (int32_t y = 0; y < p.height; ++y) {
            uint8_t* row = c.pixels.data() + static_cast<size_t>(y) * p.stride;
            for (int32_t x = p.width; x < p.stride * 8; ++x) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return c;
}

// Gray values spread over the whole range, so that the threshold decides
// which edge pixels become ink; the row padding holds a value of its own.
TestPage gray_page(const BitPage& p) {
    TestPage c(p.width, p.height, 8, ((p.width + 3) / 4) * 4 + 4, 0x3C);
    Noise noise{5};
    for (int32_t y = 0; y < p.height; ++y) {
        uint8_t* row = c.pixels.data() + static_cast<size_t>(y) * c.desc.stride;
        for (int32_t x = 0; x < p.width; ++x) {
            const int32_t shade = (x + y) * 30 / (p.width + p.height);
            const int32_t v = 225 - 21 * ink_around(p, x, y) - shade + noise.below(17);
            row[x] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    }
    return c;
}

TestPage colour_page(const BitPage& p, bool bgr) {
    TestPage c(p.width, p.height, 24, ((p.width * 3 + 3) / 4) * 4, 0x91);
    c.desc.bgr = bgr ? 1 : 0;
    const int32_t ink_rgb[3] = {20, 40, 120}, paper_rgb[3] = {235, 222, 196};
    Noise noise{7};
    for (int32_t y = 0; y < p.height; ++y) {
        uint8_t* row = c.pixels.data() + static_cast<size_t>(y) * c.desc.stride;
        for (int32_t x = 0; x < p.width; ++x) {
            const int32_t n = ink_around(p, x, y);
            for (int32_t k = 0; k < 3; ++k) {
                const int32_t channel = bgr ? 2 - k : k;
                const int32_t v = (ink_rgb[channel] * n + paper_rgb[channel] * (9 - n)) / 9 + noise.below(19) - 9;
                row[3 * x + k] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    }
    return c;
}

TestPage drawn_as(const BitPage& bits, Look look) {
    switch (look) {
    case Look::bilevel: return bilevel_page(bits, false);
    case Look::bilevel_padded: return bilevel_page(bits, true);
    case Look::gray: return gray_page(bits);
    case Look::rgb: return colour_page(bits, false);
    case Look::bgr: break;
    }
    return colour_page(bits, true);  // Look::bgr
}

TestPage make_page(const PinnedPage& pin) {
    TextPageLayout layout;
    layout.width = pin.width;
    layout.height = pin.height;
    layout.angle = pin.angle;
    layout.line_pitch = pin.line_pitch;
    layout.seed = pin.seed;
    BitPage bits = make_text_page(layout);
    if (pin.sideways) bits = turn_clockwise(bits);
    TestPage c = drawn_as(bits, pin.look);
    c.desc.xres = c.desc.yres = pin.xres;
    return c;
}

uint32_t bits_of(float f) {
    uint32_t u;
    memcpy(&u, &f, sizeof u);
    return u;
}

uint64_t bits_of(double d) {
    uint64_t u;
    memcpy(&u, &d, sizeof u);
    return u;
}

TEST(PinnedAngles, EveryPageMeasuresAsItAlwaysHasOnEveryBuild) {
    std::vector<TestPage> pages;
    for (const PinnedPage& pin : kPages) pages.push_back(make_page(pin));
    int32_t builds_run = 0;
    int32_t previous_build = -1;
    for (const LevelInfo& pinned : kPinnedLevels) {
        // One level per build: the first of the pinned levels that runs it.
        if (build_of_level(pinned.level) == previous_build) continue;
        previous_build = build_of_level(pinned.level);
        const int32_t code = pinned.code;
        PinnedLevel level(code);
        if (level.status() != status_ok) continue;  // a build this processor cannot run
        ++builds_run;
        for (size_t i = 0; i < pages.size(); ++i) {
            const PinnedPage& pin = kPages[i];
            SCOPED_TRACE(::testing::Message() << pin.name << " at processor code " << code);
            TestPage& page = pages[i];
            float angle = -123.0f;
            const int32_t result = qmv_tilta(&page.desc, 0, 0, &angle);
            char got[160];
            snprintf(got, sizeof got, "measured: %d, 0x%08Xu (%.9g)", result, static_cast<unsigned>(bits_of(angle)),
                     static_cast<double>(angle));
            EXPECT_EQ(result, pin.result) << got;
            EXPECT_EQ(bits_of(angle), pin.angle_bits) << got;
            if (page.desc.bpp != 1) {
                EXPECT_EQ(otsu_threshold(static_cast<const uint8_t*>(page.desc.data), page.desc.width,
                                         page.desc.height, page.desc.stride, page.desc.bpp, page.desc.bgr),
                          pin.threshold);
                continue;
            }
            const BitmapDesc record = bitmap_of(page.desc);
            double detected = -123.0;
            const int32_t detector = detect_skew_in_image(record, page.desc.xres, &detected, 1, "", 10);
            snprintf(got, sizeof got, "detector: %d, 0x%016llXull (%.17g)", detector,
                     static_cast<unsigned long long>(bits_of(detected)), detected);
            if (detector == 0) {
                EXPECT_EQ(bits_of(detected), pin.detector_bits) << got;
            } else {
                EXPECT_EQ(pin.detector_bits, 0u) << got;
            }
        }
    }
    EXPECT_GE(builds_run, 1);
}

}  // namespace
}  // namespace qmv::testing
