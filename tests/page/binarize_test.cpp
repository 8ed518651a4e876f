// Otsu binarisation of gray and colour pages.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <vector>

#include "page/binarize.h"
#include "platform/test_hooks.h"
#include "tests/support/bit_page.h"
#include "tests/support/pages.h"

namespace qmv::testing {
namespace {

int32_t threshold_of(const TestPage& page) {
    const ImageDesc& d = page.desc;
    return otsu_threshold(static_cast<const uint8_t*>(d.data), d.width, d.height, d.stride, d.bpp, d.bgr);
}

// Packed rows of a page, one row of outStride bytes per page row.
std::vector<uint8_t> binarized(const TestPage& page, int32_t outStride) {
    const ImageDesc& d = page.desc;
    std::vector<uint8_t> out(static_cast<size_t>(outStride) * d.height, 0xEE);
    EXPECT_EQ(binarize_for_skew(static_cast<const uint8_t*>(d.data), d.width, d.height, d.stride, d.bpp, d.bgr,
                                out.data(), outStride),
              0);
    return out;
}

bool bit(const std::vector<uint8_t>& bits, int32_t outStride, int32_t x, int32_t y) {
    return (bits[static_cast<size_t>(y) * outStride + x / 8] & (0x80 >> (x % 8))) != 0;
}

// The weighted luminance of a colour pixel: bytes R, G, B, or B, G, R when
// `bgr`.
uint32_t luma(const uint8_t* p, bool bgr) {
    return bgr ? (29u * p[0] + 150u * p[1] + 77u * p[2]) >> 8 : (77u * p[0] + 150u * p[1] + 29u * p[2]) >> 8;
}

// Otsu's between-class variance in double precision, to check which
// threshold the single-precision search should pick on well separated pages.
int32_t reference_otsu(const std::vector<int>& histogram, int total) {
    double mean_total = 0;
    for (int i = 0; i < 256; ++i) mean_total += i * double(histogram[i]) / total;
    double omega = 0, mu = 0, best = 0;
    int threshold = 0;
    for (int j = 0; j < 256; ++j) {
        omega += double(histogram[j]) / total;
        mu += j * double(histogram[j]) / total;
        const double tau = omega * (1 - omega);
        const double score = tau < 0.00001 ? 0 : (mean_total * omega - mu) * (mean_total * omega - mu) / tau;
        if (score > best * (1 + 1e-6)) {
            best = score;
            threshold = j;
        }
    }
    return threshold;
}

TEST(OtsuThreshold, OneGrayValueGivesZero) {
    for (uint8_t value : {uint8_t(0), uint8_t(128), uint8_t(255)}) {
        TestPage page(19, 7, 8);
        page.fill([&](int32_t, int32_t, int32_t) { return value; });
        EXPECT_EQ(threshold_of(page), 0) << int(value);
        const int32_t out_stride = 4;
        const auto bits = binarized(page, out_stride);
        for (int32_t y = 0; y < 7; ++y) {
            for (int32_t x = 0; x < 19; ++x) EXPECT_EQ(bit(bits, out_stride, x, y), value == 0) << x << "," << y;
        }
    }
}

TEST(OtsuThreshold, TwoValuedPageThresholdsAtTheLowerValue) {
    struct Case {
        uint8_t dark, light;
    };
    for (const Case c : {Case{0, 255}, Case{40, 200}, Case{100, 101}, Case{7, 250}}) {
        TestPage page(32, 10, 8);
        page.fill([&](int32_t x, int32_t y, int32_t) { return (x + 3 * y) % 5 < 2 ? c.dark : c.light; });
        EXPECT_EQ(threshold_of(page), c.dark) << int(c.dark) << "/" << int(c.light);
        const auto bits = binarized(page, 4);
        for (int32_t y = 0; y < 10; ++y) {
            for (int32_t x = 0; x < 32; ++x) EXPECT_EQ(bit(bits, 4, x, y), (x + 3 * y) % 5 < 2);
        }
    }
}

TEST(OtsuThreshold, SplitsWellSeparatedClustersAsTheTextbookMethod) {
    // Noisy dark ink around 60 and paper around 190: the threshold lies
    // between the clusters and matches Otsu's method computed in double.
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    TestPage page(101, 53, 8);
    std::vector<int> histogram(256, 0);
    page.fill([&](int32_t, int32_t, int32_t) {
        const bool ink = next() % 7 == 0;
        const int v = (ink ? 60 : 190) + int(next() % 31) - 15;
        ++histogram[v];
        return uint8_t(v);
    });
    const int32_t t = threshold_of(page);
    EXPECT_GE(t, 75);  // the top of the dark cluster: the first of the equal scores
    EXPECT_LT(t, 175);
    EXPECT_EQ(t, reference_otsu(histogram, 101 * 53));
}

TEST(OtsuThreshold, ColourUsesLuminanceInTheGivenByteOrder) {
    // Bytes 255, 0, 0: luminance 76 read as R,G,B and 28 read as B,G,R. On a
    // page of these pixels and white ones the threshold is that luminance.
    for (int32_t bgr : {0, 1}) {
        TestPage page(9, 4, 24);
        page.desc.bgr = bgr;
        page.fill([](int32_t x, int32_t, int32_t k) { return x % 3 == 0 ? uint8_t(k == 0 ? 255 : 0) : uint8_t(255); });
        EXPECT_EQ(threshold_of(page), bgr ? 28 : 76);
        const auto bits = binarized(page, 4);
        for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(bit(bits, 4, x, 2), x % 3 == 0);
    }
}

TEST(PackToBits, LuminanceWeightsAndThresholdEquality) {
    // One pixel per case; the bit is set exactly when the weighted luminance
    // is at most the threshold.
    struct Case {
        uint8_t b0, b1, b2;
    };
    const Case cases[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 200, 30}, {128, 128, 128}, {255, 255, 255}};
    for (const Case& c : cases) {
        const uint8_t px[3] = {c.b0, c.b1, c.b2};
        const uint32_t rgb = luma(px, false);
        const uint32_t bgr = luma(px, true);
        for (uint32_t t : {rgb - 1, rgb, rgb + 1}) {
            uint8_t out = 0xFF;
            pack_rgb_to_bits(px, 1, 1, 3, t, &out, 1);
            EXPECT_EQ(out, rgb <= t ? 0x80 : 0x00) << rgb << " vs " << t;
        }
        for (uint32_t t : {bgr - 1, bgr, bgr + 1}) {
            uint8_t out = 0xFF;
            pack_bgr_to_bits(px, 1, 1, 3, t, &out, 1);
            EXPECT_EQ(out, bgr <= t ? 0x80 : 0x00) << bgr << " vs " << t;
        }
    }
}

TEST(PackToBits, LastByteAndPaddingStayClear) {
    // 13 pixels, all ink: the second byte holds 5 pixels in its top bits, the
    // rest of the row (low bits and padding) is 0 whatever the page's padding.
    TestPage page(13, 3, 8, 16, 0x00);
    page.fill([](int32_t, int32_t, int32_t) { return uint8_t(0); });
    std::vector<uint8_t> out(3 * 4, 0x5A);
    pack_gray_to_bits(page.pixels.data(), 13, 3, 16, 0, out.data(), 4);
    for (int32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(out[y * 4 + 0], 0xFF);
        EXPECT_EQ(out[y * 4 + 1], 0xF8);
        EXPECT_EQ(out[y * 4 + 2], 0x00);
        EXPECT_EQ(out[y * 4 + 3], 0x00);
    }
}

TEST(PackToBits, MatchesAPerPixelLoopOnEveryWidth) {
    TestRandom random(99);
    auto next = [&] { return random.next() >> 16; };  // the generator's top 8 bits
    for (int32_t width = 1; width <= 40; ++width) {
        for (int32_t bpp : {8, 24}) {
            for (int32_t bgr : {0, 1}) {
                TestPage page(width, 3, bpp);
                page.desc.bgr = bgr;
                page.fill([&](int32_t, int32_t, int32_t) { return uint8_t(next()); });
                const int32_t out_stride = ((width + 31) / 32) * 4;
                const auto bits = binarized(page, out_stride);
                const uint32_t t = static_cast<uint32_t>(threshold_of(page));
                for (int32_t y = 0; y < 3; ++y) {
                    for (int32_t x = 0; x < out_stride * 8; ++x) {
                        bool ink = false;
                        if (x < width) {
                            const uint8_t* p = page.row(y) + x * (bpp / 8);
                            const uint32_t v = bpp == 8 ? p[0] : luma(p, bgr);
                            ink = v <= t;
                        }
                        ASSERT_EQ(bit(bits, out_stride, x, y), ink) << width << " " << bpp << " " << x;
                    }
                }
            }
        }
    }
}

TEST(GrayLevels, PairCountsGiveThePerPixelHistogram) {
    TestRandom random(5);
    auto next = [&] { return random.next() >> 16; };  // the generator's top 8 bits
    std::vector<uint32_t> pairs(65536);
    for (int32_t width : {1, 2, 15, 16, 17, 31, 32, 33, 47, 64, 95, 130}) {
        for (int32_t look = 0; look < 3; ++look) {
            // Noise, long runs of one value broken now and then, two values.
            TestPage page(width, 7, 8, ((width + 3) / 4) * 4 + 4, 0x3C);
            page.fill([&](int32_t x, int32_t, int32_t) {
                if (look == 0) return uint8_t(next());
                if (look == 1) return uint8_t(next() % 23 == 0 ? next() : 200 + x / 40);
                return uint8_t(next() % 2 ? 255 : 0);
            });
            int32_t want[256] = {};
            for (int32_t y = 0; y < 7; ++y) {
                for (int32_t x = 0; x < width; ++x) ++want[page.row(y)[x]];
            }
            std::fill(pairs.begin(), pairs.end(), 0u);
            int32_t got[256];
            memset(got, 0x55, sizeof got);
            count_gray_levels(page.pixels.data(), width, 7, page.desc.stride, pairs.data(), got);
            EXPECT_EQ(memcmp(got, want, sizeof got), 0) << width << " look " << look;
        }
    }
}

TEST(Luminance, RowsGiveTheWeightedSumOfEveryPixel) {
    TestRandom random(6);
    auto next = [&] { return random.next() >> 16; };  // the generator's top 8 bits
    for (int32_t width = 1; width <= 50; ++width) {
        std::vector<uint8_t> row(static_cast<size_t>(3 * width));
        for (auto& b : row) b = uint8_t(next() % 5 == 0 ? 255 : next());
        for (int32_t bgr : {0, 1}) {
            std::vector<uint8_t> out(static_cast<size_t>(width) + 1, 0xEE);
            luminance_row(row.data(), width, bgr, out.data());
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* p = &row[size_t(3 * x)];
                const uint32_t want = luma(p, bgr);
                ASSERT_EQ(out[size_t(x)], want) << width << " " << bgr << " " << x;
            }
            EXPECT_EQ(out[size_t(width)], 0xEE);
        }
    }
}

TEST(BinarizeForSkew, WithoutMemoryWritesNothing) {
    for (int32_t bpp : {8, 24}) {
        TestPage page(40, 5, bpp);
        page.fill([](int32_t x, int32_t, int32_t) { return uint8_t(x * 6); });
        std::vector<uint8_t> out(5 * 8, 0xEE);
        const long heap = test_hooks::live_heap_blocks();
        test_hooks::fail_heap_alloc_after(0);
        EXPECT_EQ(binarize_for_skew(page.pixels.data(), 40, 5, page.desc.stride, bpp, 0, out.data(), 8), -1);
        test_hooks::reset();
        EXPECT_EQ(out, std::vector<uint8_t>(5 * 8, 0xEE));
        EXPECT_EQ(test_hooks::live_heap_blocks(), heap);
    }
}

}  // namespace
}  // namespace qmv::testing
