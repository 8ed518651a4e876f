// Fixed-position cubic kernels: whole positions, index rounding and clamps,
// the f32 weights, run and list addressing, the list order, and agreement
// with the cubic row samplers.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "tests/support/fixtures.h"

namespace qmv {
namespace {

const auto kRunU8 = QMV_PER_BUILD(fixed_cubic_run_u8);
const auto kListU8 = QMV_PER_BUILD(fixed_cubic_list_u8);
const auto kRunF32 = QMV_PER_BUILD(fixed_cubic_run_f32);
const auto kListF32 = QMV_PER_BUILD(fixed_cubic_list_f32);

// A 4 x 4 u8 window, rows 4 bytes apart.
struct WindowU8 {
    uint8_t p[16];
    uint8_t run(int build, double sx, double sy) const {
        uint8_t out = 0;
        kRunU8[build](p, 4, 1, &out, 1, sx, sy);
        return out;
    }
};

WindowU8 distinct_window() {
    WindowU8 w;
    for (int k = 0; k < 16; ++k) w.p[k] = static_cast<uint8_t>(10 + 13 * k);
    return w;
}

class FixedCubic : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(FixedCubic);

TEST_P(FixedCubic, U8WholePositionsCopyATap) {
    const WindowU8 w = distinct_window();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(w.run(build.index, j, i), w.p[4 * i + j]) << j << "," << i;
}

TEST_P(FixedCubic, U8IndexRoundsToEvenAndStaysInTheTable) {
    WindowU8 w{};
    w.p[1] = 255;  // tap 1 of row 0: the result follows b[k]
    EXPECT_EQ(w.run(build.index, 0.0009765625, 0), 0);  // 512*sx = 0.5 -> index 0
    EXPECT_EQ(w.run(build.index, 0.001953125, 0), 1);   // index 1: b = 96
    EXPECT_EQ(w.run(build.index, 0.0029296875, 0), 3);  // 1.5 -> index 2
    // Beyond the window the index is clamped to its ends.
    const WindowU8 d = distinct_window();
    EXPECT_EQ(d.run(build.index, 3.5, 0), d.p[3]);
    EXPECT_EQ(d.run(build.index, -2, 3.9), d.p[12]);
    EXPECT_EQ(d.run(build.index, NAN, 0), d.p[0]);
}

TEST_P(FixedCubic, U8ClampsOvershootAndKeepsFlatWindows) {
    WindowU8 hill;
    for (int i = 0; i < 4; ++i) {
        hill.p[4 * i] = hill.p[4 * i + 3] = 0;
        hill.p[4 * i + 1] = hill.p[4 * i + 2] = 255;
    }
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> pos(0, 3);
    EXPECT_EQ(hill.run(build.index, 1.5, 1), 255);  // 287 before the clamp
    for (int v = 0; v < 256; v += 5) {
        WindowU8 flat;
        memset(flat.p, v, sizeof flat.p);
        for (int k = 0; k < 10; ++k) ASSERT_EQ(flat.run(build.index, pos(rng), pos(rng)), v);
    }
}

TEST_P(FixedCubic, F32WeightsAtWorkedPositions) {
    float p[16];
    for (int k = 0; k < 16; ++k) p[k] = 1.5f + 3.25f * k;
    float out = 0;
    kRunF32[build.index](p, 16, 1, &out, 1, 0, 0);
    EXPECT_EQ(out, p[5]);
    kRunF32[build.index](p, 16, 1, &out, 1, -1, -1);
    EXPECT_EQ(out, p[0]);
    // One unit sample in row 1 (ty = 0 weighs row 1 alone) shows the
    // weight of its tap at tx = 0.5.
    const float expected[4] = {-0.0625000074505806f, 0.5625f, 0.5625f, -0.0625f};
    for (int tap = 0; tap < 4; ++tap) {
        float unit[16] = {};
        unit[4 + tap] = 1;
        kRunF32[build.index](unit, 16, 1, &out, 1, 0.5f, 0);
        EXPECT_EQ(out, expected[tap]) << tap;
    }
    // At t = 1 the weight of tap -1 is -2^-25, at t = 2 it is -2^-24.
    float unit[16] = {};
    unit[4] = 1;
    kRunF32[build.index](unit, 16, 1, &out, 1, 1, 0);
    EXPECT_EQ(out, -0x1p-25f);
    kRunF32[build.index](unit, 16, 1, &out, 1, 2, 0);
    EXPECT_EQ(out, -0x1p-24f);
}

// Run forms: output m reads the window m samples on (taps tapStep apart)
// and goes to dst + m; interleaved channels of consecutive pixels.
TEST_P(FixedCubic, RunsSlideOneSamplePerOutput) {
    std::mt19937 rng(9);
    const int32_t width = 9, height = 4, channels = 3, row = width * channels + 2;
    std::vector<uint8_t> img(row * height);
    std::vector<float> imgf(img.size());
    for (size_t k = 0; k < img.size(); ++k) imgf[k] = static_cast<float>(img[k] = static_cast<uint8_t>(rng()));
    const int32_t count = (width - 3) * channels;
    std::vector<uint8_t> out(count + 1, 0xAB);
    std::vector<float> outf(count + 1, -7.0f);
    kRunU8[build.index](img.data(), row, channels, out.data(), count, 1.0, 2.0);
    kRunF32[build.index](imgf.data(), row * 4, channels, outf.data(), count, 0.0f, 1.0f);
    for (int32_t m = 0; m < count; ++m) {
        // Whole positions: tap 1 of row 2 (u8) and tap 1 of row 2 (f32, t = 0, 1).
        EXPECT_EQ(out[m], img[2 * row + m + channels]) << m;
        EXPECT_NEAR(outf[m], imgf[2 * row + m + channels], 1e-3) << m;
    }
    EXPECT_EQ(out[count], 0xAB);
    EXPECT_EQ(outf[count], -7.0f);
}

// List forms: windows srcAdd bytes into each listed row, outputs at sample
// dstCol of each listed row, written from the last to the first.
TEST_P(FixedCubic, ListsGoFromTheLastOutputToTheFirst) {
    // Three windows, all writing the same byte: the first one's value stays.
    uint8_t windows[3][16];
    for (int m = 0; m < 3; ++m) memset(windows[m], 40 + 50 * m, 16);
    const uint8_t* srcs[3] = {windows[0], windows[1], windows[2]};
    uint8_t target[4] = {1, 2, 3, 4};
    uint8_t* dsts[3] = {target, target, target};
    kListU8[build.index](srcs, 4, 0, dsts, 2, 3, 1.5, 1.5);
    EXPECT_EQ(target[2], 40);
    EXPECT_EQ(target[0] + target[1] + target[3], 1 + 2 + 4);

    // f32: srcAdd = 8 starts two floats in; dstCol = 2 writes the third float.
    float rows[6][8];
    for (int r = 0; r < 6; ++r)
        for (int k = 0; k < 8; ++k) rows[r][k] = static_cast<float>(100 * r + k);
    const float* fsrcs[2] = {rows[0], rows[2]};
    float out[2][4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}};
    float* fdsts[2] = {out[0], out[1]};
    kListF32[build.index](fsrcs, 8 * sizeof(float), 8, fdsts, 2, 2, 0.0f, 0.0f);
    EXPECT_EQ(out[0][2], rows[1][3]);  // tap 1 of row 1 of a window at column 2
    EXPECT_EQ(out[1][2], rows[3][3]);
    EXPECT_EQ(out[0][0] + out[0][1] + out[0][3] + out[1][0] + out[1][1] + out[1][3], -6.0f);

    float same = 0;
    float* fsame[2] = {&same, &same};
    const float* flat[2] = {rows[0], rows[1]};
    kListF32[build.index](flat, 8 * sizeof(float), 0, fsame, 0, 2, -1.0f, -1.0f);
    EXPECT_EQ(same, rows[0][0]);
}

TEST_P(FixedCubic, CountOfZeroOrLessTouchesNothing) {
    for (int32_t count : {0, -1, -50}) {
        kRunU8[build.index](nullptr, 0, 1, nullptr, count, 1, 1);
        kListU8[build.index](nullptr, 0, 0, nullptr, 0, count, 1, 1);
        kRunF32[build.index](nullptr, 0, 1, nullptr, count, 0, 0);
        kListF32[build.index](nullptr, 0, 0, nullptr, 0, count, 0, 0);
    }
}

// On a 4 x 4 source the samplers' tap base is always 0, so a sampler at x
// and a fixed kernel at sx = x (u8) or tx = x - 1 (f32) see the same window
// and the same weights.
TEST_P(FixedCubic, AgreesWithTheCubicRowSamplers) {
    const auto sampler_u8 = QMV_PER_BUILD(cubic_sample_row_u8_1ch);
    const auto sampler_f32 = QMV_PER_BUILD(cubic_sample_row_f32);
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> pos(0.0f, 3.0f);
    for (int k = 0; k < 300; ++k) {
        uint8_t p[16];
        float pf[16];
        for (int q = 0; q < 16; ++q) pf[q] = static_cast<float>(p[q] = static_cast<uint8_t>(rng()));
        const float x = pos(rng), y = pos(rng);
        uint8_t a = 0, b = 1;
        kRunU8[build.index](p, 4, 1, &a, 1, x, y);
        sampler_u8[build.index](p, 4, &b, &x, &y, 1, -1, -1, 4, 4, 3, 3);
        ASSERT_EQ(a, b) << x << "," << y;
        float fa = 0, fb = 1;
        kRunF32[build.index](pf, 16, 1, &fa, 1, x - 1.0f, y - 1.0f);
        sampler_f32[build.index](pf, 16, &fb, &x, &y, 1, -1, -1, 4, 4, 3, 3, 1, 1);
        ASSERT_EQ(fa, fb) << x << "," << y;
    }
}

}  // namespace
}  // namespace qmv
