// The Catmull-Rom and f64 kernels as the forward engines reach them, in
// every build this processor runs: Catmull-Rom (code 6) for the u8, f32 and
// u16 formats through affine_warp_forward, all four codes for the f64
// formats through affine_warp_forward_f64.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/warp/warp_image.h"

namespace qmv {
namespace {

using testing::kIntegerAndF32Formats;
using testing::WarpImage;

constexpr int32_t kF64Formats[] = {24, 25, 26, 27, 28, 29};

// Warps the whole source into the whole destination through the build's
// engine for the format (f64: affine_warp_forward_f64).
int32_t warp(int build, WarpImage& src, WarpImage& dst, const AffineCoeffs& forward, int32_t code) {
    const bool f64 = (src.format >> 3) == type_f64;
    const auto engine = f64 ? QMV_PER_BUILD(affine_warp_forward_f64)[build] : QMV_PER_BUILD(affine_warp_forward)[build];
    return engine(src.arg(), src.width, src.height, src.step, 0, 0, src.width, src.height, dst.arg(), dst.step, 0,
                  0, dst.width, dst.height, src.format, &forward, code);
}

AffineCoeffs turn(double degrees, double cx, double cy, double scale) {
    const double a = degrees * 3.14159265358979323846 / 180, c = cos(a) * scale, s = sin(a) * scale;
    return AffineCoeffs{c, -s, cx - c * cx + s * cy, s, c, cy - s * cx - c * cy};
}

double pattern(int32_t k, int32_t x, int32_t y) { return 1.0 + (x * 37 + y * 53 + k * 19) % 254; }

// (format, code): Catmull-Rom for the u8, f32 and u16 formats, every code
// for the f64 formats.
std::vector<std::pair<int32_t, int32_t>> engine_calls() {
    std::vector<std::pair<int32_t, int32_t>> calls;
    for (int32_t format : kIntegerAndF32Formats) calls.push_back({format, catmull_rom});
    for (int32_t format : kF64Formats)
        for (int32_t code : {nearest, linear, cubic, catmull_rom}) calls.push_back({format, code});
    return calls;
}

class CatmullRomThroughTheEngine : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(CatmullRomThroughTheEngine);

// Under the identity map every build copies u8 and u16 samples exactly,
// border pixels included; f32 in the SSE2 build too, and in the other
// builds within the effect of their 1e-7 fraction at columns and rows 0
// and 1. The f64 kernels copy exactly in every build, the cubic within its
// 2^-54 border weight. The caller's plane arrays are only read.
TEST_P(CatmullRomThroughTheEngine, IdentityCopiesTheSource) {
    const AffineCoeffs identity{1, 0, 0, 0, 1, 0};
    const auto calls = engine_calls();
    for (const auto& [format, code] : calls) {
        SCOPED_TRACE(::testing::Message() << "format " << format << " code " << code);
        WarpImage src(format, 9, 7), dst(format, 9, 7);
        src.fill(pattern);
        const std::vector<void*> planes = dst.plane_addresses;
        ASSERT_EQ(warp(build.index, src, dst, identity, code), status_ok);
        EXPECT_EQ(dst.plane_addresses, planes);
        const bool near = (format >> 3 == type_f32 && build.index != 0) || code == cubic;
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 9; ++x)
                for (int32_t k = 0; k < dst.channels; ++k) {
                    if (near) {
                        EXPECT_NEAR(dst.get(k, x, y), src.get(k, x, y), 0.05) << x << "," << y << "," << k;
                    } else {
                        EXPECT_EQ(dst.get(k, x, y), src.get(k, x, y)) << x << "," << y << "," << k;
                    }
                }
    }
}

// A turned and scaled warp: the SSSE3, SSE4.1 and AVX builds give the same
// bytes; the SSE2 build's differ from theirs by at most one unit in the
// integer formats and in the low bits of the float ones. On a source 3
// pixels wide every pixel is an edge pixel, and the f64 Catmull-Rom kernels,
// whose fractions carry no bias, then agree bit for bit in all builds.
TEST_P(CatmullRomThroughTheEngine, BuildsAgreeAsTheirArithmeticSays) {
    struct Case {
        int32_t format, code, srcW;
    };
    std::vector<Case> cases;
    for (int32_t format : kIntegerAndF32Formats) cases.push_back({format, catmull_rom, 15});
    for (int32_t format : kF64Formats) {
        for (int32_t code : {nearest, linear, cubic, catmull_rom}) cases.push_back({format, code, 15});
        cases.push_back({format, catmull_rom, 3});
    }
    const AffineCoeffs forward = turn(23, 7, 6, 1.3);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << " code " << c.code << " width " << c.srcW);
        const auto result_of = [&](int b) {
            WarpImage src(c.format, c.srcW, 12), dst(c.format, 24, 22);
            src.fill(pattern);
            dst.fill([](int32_t k, int32_t x, int32_t y) { return static_cast<double>((x + 2 * y + k) % 200); });
            EXPECT_EQ(warp(b, src, dst, forward, c.code), status_ok);
            return dst;
        };
        WarpImage mine = result_of(build.index);
        if (build.index == 0) continue;  // compared from the vector builds' side
        EXPECT_EQ(mine.bytes(), result_of(1).bytes()) << "vector builds";
        WarpImage sse2 = result_of(0);
        if (c.srcW == 3) {
            EXPECT_EQ(sse2.bytes(), mine.bytes());
            continue;
        }
        const bool integer = c.format >> 3 == type_u8 || c.format >> 3 == type_u16;
        for (int32_t y = 0; y < 22; ++y)
            for (int32_t x = 0; x < 24; ++x)
                for (int32_t k = 0; k < sse2.channels; ++k) {
                    const double a = sse2.get(k, x, y), b = mine.get(k, x, y);
                    EXPECT_NEAR(a, b, integer ? 1.0 : 1e-3 * (1 + fabs(a))) << x << "," << y << "," << k;
                }
    }
}

// A map that shrinks the 9 x 7 source to about 1e-13 of a pixel: its image
// lies within 1e-13 of destination pixel (5, 5), which the scan then covers,
// and whose source position (near (3.4, 8.9) by the exact map; the walk's
// rounding moves it by a fraction of a pixel) lies rows below the last
// source row, 6. Every kernel keeps to the image there: the Catmull-Rom taps
// clamp to row 6, the f64 linear kernels pin the position to rows 5 and 6
// with all the weight on row 6, and the SSE2 build's f64 cubic window stays
// on rows 3 to 6; the vector builds' f64 cubic leaves a position more than
// a pixel outside alone, and the f64 nearest kernels' row is left out. Rows
// 3 to 6 hold one value per sample and every row is flat along x, so pixel
// (5, 5) gets 31 + k whatever the exact position, and every other sample
// stays as it was; a read outside the image would give something else. The
// source blocks are exactly the image, so the sanitizer build sees such a
// read too.
TEST_P(CatmullRomThroughTheEngine, MapShrinkingFarBelowAPixelReadsOnlyTheSource) {
    const AffineCoeffs forward{-7.8590611377382073e-15, 4.9860770214195817e-15, 4.9999999999999822,
                               -4.9860770214195817e-15, -7.8590611377382073e-15, 5.000000000000087};
    const auto calls = engine_calls();
    for (const auto& [format, code] : calls) {
        SCOPED_TRACE(::testing::Message() << "format " << format << " code " << code);
        WarpImage src(format, 9, 7, 0), dst(format, 12, 10);
        src.fill([](int32_t k, int32_t, int32_t y) { return 1.0 + k + 10 * std::min(y, 3); });
        dst.fill([](int32_t k, int32_t x, int32_t y) { return static_cast<double>(200 + (x + 3 * y + k) % 50); });
        const WarpImage before = dst;
        ASSERT_EQ(warp(build.index, src, dst, forward, code), status_ok);
        const bool f64 = (format >> 3) == type_f64;
        const bool written = !(f64 && (code == nearest || (code == cubic && build.index != 0)));
        const bool integer = (format >> 3) == type_u8 || (format >> 3) == type_u16;
        for (int32_t y = 0; y < dst.height; ++y)
            for (int32_t x = 0; x < dst.width; ++x)
                for (int32_t k = 0; k < dst.samples; ++k) {
                    if (written && x == 5 && y == 5 && k < dst.channels) {
                        const double want = 31.0 + k;
                        if (integer) {
                            EXPECT_EQ(dst.get(k, x, y), want) << k;
                        } else {
                            EXPECT_NEAR(dst.get(k, x, y), want, 1e-4) << k;
                        }
                    } else {
                        EXPECT_EQ(dst.get(k, x, y), before.get(k, x, y)) << x << "," << y << "," << k;
                    }
                }
    }
}

}  // namespace
}  // namespace qmv
