// The warp engines on accepted maps of huge scale: a small source mapped so
// that one corner lands in the destination region and the others lie far
// away. The region sees only the wedge at the near corner, which doubles
// place exactly; every engine must cover just the pixels inside it, and the
// edge smoothing must do the work of that wedge and no more.
#include <gtest/gtest.h>

#include <stdint.h>

#include <set>
#include <utility>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/warp/warp_image.h"

namespace qmv {
namespace {

using testing::WarpImage;

using PixelSet = std::set<std::pair<int, int>>;

// Source 10 x 10 (corners 0..9), destination region (5, 5) 21 x 21 of a
// 32 x 32 image.
constexpr int32_t kSourceSize = 10;
constexpr int32_t kRegionX = 5, kRegionY = 5, kRegionSize = 21, kImageSize = 32;

// A rotation scaled by 3.4e123 (the far corners some 3e124 pixels away),
// and the same directions at 3.4e63, small enough for the inverse engine's
// singularity test to take the inverse.
const AffineCoeffs kScaled123 = {9.26e122, 3.25e123, 16.47, -3.25e123, 9.26e122, 21.80};
const AffineCoeffs kScaled63 = {9.26e62, 3.25e63, 16.47, -3.25e63, 9.26e62, 21.80};
// A slightly different angle, at which the crossings formed from the far
// corners used to land 4.7e108 pixels off, so that the smoothing walked
// every column from INT32_MIN (some 13 s a call).
const AffineCoeffs kTurned123 = {8.762e122, 3.25e123, 16.47, -3.25e123, 8.762e122, 21.80};

// The region's pixels whose source position lies in the source square,
// found through the exact inverse of the forward map. Near the corner
// (c2, c5) the differences x - c2 and y - c5 are small and exact, so the
// signs come out right however large the map.
PixelSet pixels_inside(const AffineCoeffs& f) {
    PixelSet inside;
    const double det = f.c0 * f.c4 - f.c1 * f.c3;
    for (int y = kRegionY; y < kRegionY + kRegionSize; ++y) {
        for (int x = kRegionX; x < kRegionX + kRegionSize; ++x) {
            const double dx = x - f.c2, dy = y - f.c5;
            const double u = (f.c4 * dx - f.c1 * dy) / det, v = (f.c0 * dy - f.c3 * dx) / det;
            if (u >= 0 && v >= 0 && u <= kSourceSize - 1 && v <= kSourceSize - 1) inside.insert({x, y});
        }
    }
    return inside;
}

AffineCoeffs inverse_of(const AffineCoeffs& f) {
    const double det = f.c0 * f.c4 - f.c1 * f.c3;
    return {f.c4 / det, -f.c1 / det, (f.c1 * f.c5 - f.c4 * f.c2) / det,
            -f.c3 / det, f.c0 / det, (f.c3 * f.c2 - f.c0 * f.c5) / det};
}

// The images of (side, side), (0, side), (0, 0), (side, 0).
WarpQuad corners_of(const AffineCoeffs& f, double side) {
    auto at = [&](double x, double y) {
        return std::pair<double, double>{(f.c0 * x + f.c1 * y) + f.c2, (f.c3 * x + f.c4 * y) + f.c5};
    };
    const auto a = at(side, side), b = at(0, side), c = at(0, 0), d = at(side, 0);
    return {a.first, a.second, b.first, b.second, c.first, c.second, d.first, d.second};
}

enum class Engine { forward, forward_f64, inverse, quads, quads_clipped };

const char* name_of(Engine e) {
    switch (e) {
        case Engine::forward: return "forward";
        case Engine::forward_f64: return "forward f64";
        case Engine::inverse: return "inverse";
        case Engine::quads: return "quadrilaterals";
        default: return "quadrilaterals, source clipped";
    }
}

// One warp of a flat source (every sample 200) onto a zero destination.
int32_t warp(int build, Engine engine, const AffineCoeffs& f, uint32_t interpolation, WarpImage& dst) {
    WarpImage src(dst.format, kSourceSize, kSourceSize, 0);
    src.fill([](int32_t, int32_t, int32_t) { return 200.0; });
    const int32_t code = static_cast<int32_t>(interpolation);
    switch (engine) {
        case Engine::forward:
        case Engine::forward_f64: {
            const auto run = engine == Engine::forward ? QMV_PER_BUILD(affine_warp_forward)[build]
                                                       : QMV_PER_BUILD(affine_warp_forward_f64)[build];
            return run(src.arg(), kSourceSize, kSourceSize, src.step, 0, 0, kSourceSize, kSourceSize, dst.arg(),
                       dst.step, kRegionX, kRegionY, kRegionSize, kRegionSize, dst.format, &f, code);
        }
        case Engine::inverse: {
            const AffineCoeffs back = inverse_of(f);
            return QMV_PER_BUILD(affine_warp_inverse)[build](src.arg(), kSourceSize, kSourceSize, src.step, 0, 0,
                                                             kSourceSize, kSourceSize, dst.arg(), dst.step,
                                                             kRegionX, kRegionY, kRegionSize, kRegionSize, dst.format,
                                                             &back, code);
        }
        default: {
            // The source square itself, or a larger one the source region
            // clips back to the square. The map of the quadrilaterals is
            // formed at their third vertices, here the near corner, where
            // doubles place it exactly.
            const double side = engine == Engine::quads ? kSourceSize - 1 : 2 * kSourceSize;
            const WarpQuad from = {side, side, 0, side, 0, 0, side, 0};
            const WarpQuad to = corners_of(f, side);
            return QMV_PER_BUILD(affine_warp_quads)[build](src.arg(), kSourceSize, kSourceSize, src.step, 0, 0,
                                                           kSourceSize, kSourceSize, &from, dst.arg(), dst.step,
                                                           kRegionX, kRegionY, kRegionSize, kRegionSize, &to,
                                                           dst.format, code);
        }
    }
}

class HugeScaleWarp : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(HugeScaleWarp);

TEST_P(HugeScaleWarp, CoversExactlyThePixelsInsideTheMappedQuadrilateral) {
    struct Case {
        Engine engine;
        int32_t format;
        const AffineCoeffs* map;
    };
    const int32_t u8_4ch = make_pixel_format(type_u8, layout_4ch), f64_4ch = make_pixel_format(type_f64, layout_4ch);
    const Case cases[] = {
        {Engine::forward, u8_4ch, &kScaled123},      {Engine::forward, u8_4ch, &kScaled63},
        {Engine::forward, u8_4ch, &kTurned123},      {Engine::forward_f64, f64_4ch, &kScaled123},
        {Engine::inverse, u8_4ch, &kScaled63},       {Engine::inverse, f64_4ch, &kScaled63},
        {Engine::quads, u8_4ch, &kScaled123},        {Engine::quads, u8_4ch, &kTurned123},
        {Engine::quads_clipped, u8_4ch, &kScaled123},
    };
    ASSERT_EQ(pixels_inside(kScaled123).size(), 126u);
    ASSERT_EQ(pixels_inside(kScaled63), pixels_inside(kScaled123));
    for (const Case& c : cases) {
        SCOPED_TRACE(name_of(c.engine));
        SCOPED_TRACE(c.map == &kScaled63 ? "scale 3.4e63" : c.map == &kScaled123 ? "scale 3.4e123" : "turned");
        for (int32_t code : {nearest, linear}) {
            WarpImage dst(c.format, kImageSize, kImageSize);
            const WarpImage before = dst;
            ASSERT_EQ(warp(build.index, c.engine, *c.map, code, dst), status_ok) << code;
            EXPECT_EQ(testing::changed_pixels(before, dst), pixels_inside(*c.map)) << code;
        }
    }
}

// The pixels the smoothing may blend: the first one outside the wedge in
// each row of its steep edge (left of the covered run) and in each column of
// its flat edge (below it), inside the region.
PixelSet first_pixels_outside(const PixelSet& inside) {
    PixelSet outside;
    for (int y = kRegionY; y < kRegionY + kRegionSize; ++y) {
        for (int x = kRegionX + 1; x < kRegionX + kRegionSize; ++x) {
            if (inside.count({x, y}) && !inside.count({x - 1, y})) outside.insert({x - 1, y});
        }
    }
    for (int x = kRegionX; x < kRegionX + kRegionSize; ++x) {
        for (int y = kRegionY; y + 1 < kRegionY + kRegionSize; ++y) {
            if (inside.count({x, y}) && !inside.count({x, y + 1})) outside.insert({x, y + 1});
        }
    }
    return outside;
}

// The smoothing blends the wedge's two slanted edges inside the region, and
// nothing else: the pixels next to the wedge, with the bytes of the map
// whose directions are those of the huge one, scaled down by 2^400 to about
// 1300. Before the crossings were placed, the smoothing of kTurned123
// walked every column from INT32_MIN on (some 13 s a call) and blended
// pixels inside the wedge and along the region's edge.
TEST_P(HugeScaleWarp, SmoothingBlendsOnlyTheWedgesEdgesAsAtModerateScale) {
    const uint32_t smoothed = smooth_edges | linear;
    for (const AffineCoeffs* map : {&kTurned123, &kScaled123}) {
        SCOPED_TRACE(map == &kScaled123 ? "scale 3.4e123" : "turned");
        AffineCoeffs moderate = *map;
        for (double* c : {&moderate.c0, &moderate.c1, &moderate.c3, &moderate.c4}) *c *= 0x1p-400;
        const PixelSet inside = pixels_inside(*map);
        const PixelSet next_to_it = first_pixels_outside(inside);
        for (Engine engine : {Engine::forward, Engine::forward_f64, Engine::quads}) {
            SCOPED_TRACE(name_of(engine));
            const int32_t format =
                make_pixel_format(engine == Engine::forward_f64 ? type_f64 : type_u8, layout_4ch);
            WarpImage huge(format, kImageSize, kImageSize), twin(format, kImageSize, kImageSize);
            WarpImage plain(format, kImageSize, kImageSize);
            ASSERT_EQ(warp(build.index, engine, *map, smoothed, huge), status_ok);
            ASSERT_EQ(warp(build.index, engine, moderate, smoothed, twin), status_ok);
            ASSERT_EQ(warp(build.index, engine, *map, linear, plain), status_ok);
            const PixelSet changed = testing::changed_pixels(plain, huge);
            if (engine == Engine::forward_f64) {
                // Every blend changes its pixel. The two maps' edges agree
                // to some 1e-13 of a pixel, and so do the weights.
                EXPECT_EQ(changed, next_to_it);
                for (int32_t y = 0; y < kImageSize; ++y) {
                    for (int32_t x = 0; x < kImageSize; ++x) {
                        for (int32_t k = 0; k < 4; ++k) {
                            ASSERT_NEAR(huge.get(k, x, y), twin.get(k, x, y), 1e-9) << x << "," << y;
                        }
                    }
                }
            } else {
                // A u8 blend whose inside weight is under 1/400 rounds back
                // to the background; whole samples come out bit for bit.
                for (const auto& p : changed) EXPECT_EQ(next_to_it.count(p), 1u) << p.first << "," << p.second;
                EXPECT_EQ(huge.bytes(), twin.bytes());
            }
        }
    }
}

// Maps whose mapped edges cross the region only far from every corner are
// beyond what doubles resolve there: refused before anything is written.
TEST_P(HugeScaleWarp, EdgesDoublesCannotPlaceAtTheRegionAreRefused) {
    // x' = s(x - y) + c2, y' = s(x + y) + c5: the image of the source's top
    // edge runs through the middle of the region, 4.5 s from both its ends.
    for (double s : {1e20, 1e60, 1e120}) {
        SCOPED_TRACE(s);
        const AffineCoeffs map = {s, -s, 15 - 4.5 * s, s, s, 15 - 4.5 * s};
        for (Engine engine : {Engine::forward, Engine::quads}) {
            WarpImage dst(make_pixel_format(type_u8, layout_4ch), kImageSize, kImageSize);
            const WarpImage before = dst;
            EXPECT_EQ(warp(build.index, engine, map, smooth_edges | linear, dst), status_bad_coefficients)
                << name_of(engine);
            EXPECT_EQ(dst.bytes(), before.bytes());
        }
    }
}

}  // namespace
}  // namespace qmv
