// The u8 cubic samplers and kernels of every build against a per-pixel
// reference: the scalar sampler the vector code replaced, written out here
// on its own (plain C++ conversions, the module's weight table), and the
// row walk with the range-tested narrowing to float. Random positions cover
// the skip bounds and just beyond, the one-pixel margin, ties of 512*dx,
// whole and half positions, the tap-base switches, NaN and infinities;
// sources random, flat or overshooting, with rows of either sign.
#define QMV_BUILD testref
#define QMV_BUILD_INDEX 0
#include "warp/kernels/cubic.h"

#include <float.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/warp/kernels/kernel_calls.h"
#include "tests/warp/kernels/sampler_calls.h"
#include "warp/kernels/cubic_weight_table.h"

namespace qmv {
namespace {

using testing::KernelDestination;
using testing::RowOrder;
using testing::WarpImage;

// ---- the reference ------------------------------------------------------

// Double to float with the overflow rule spelled out: beyond FLT_MAX by
// half an ulp or more an infinity, else FLT_MAX.
float reference_narrow(double v) {
    constexpr double kHalfUlpAboveMax = static_cast<double>(FLT_MAX) + 0x1p103;
    if (v >= kHalfUlpAboveMax) return INFINITY;
    if (v <= -kHalfUlpAboveMax) return -INFINITY;
    if (v > static_cast<double>(FLT_MAX)) return FLT_MAX;
    if (v < -static_cast<double>(FLT_MAX)) return -FLT_MAX;
    return static_cast<float>(v);
}

// Toward zero and to nearest (ties to even); NaN and values outside int32
// give INT32_MIN.
int32_t reference_trunc(float v) {
    if (!(v > -2147483904.0f && v < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int32_t reference_round(float v) {
    if (!(v >= -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(nearbyintf(v));
}

int32_t reference_tap_base(float v, int32_t vMax) {
    int32_t base = reference_trunc(v);
    if (base > vMax - 2) base = vMax - 2;
    if (base > 0) --base;
    return base < 0 ? 0 : base;
}

void reference_weights(float d, int32_t w[4]) {
    int32_t k = reference_round(d * 512.0f);
    k = k < 0 ? 0 : k > 1536 ? 1536 : k;
    const CubicWeightPair lo = ::qmv::cubic_weight_table.pairs[k], hi = ::qmv::cubic_weight_table.pairs[1536 - k];
    w[0] = lo.a;
    w[1] = lo.b;
    w[2] = hi.b;
    w[3] = hi.a;
}

// Position (x, y) of src into pixel (px, py) of dst.
void reference_sample(const WarpImage& src, WarpImage& dst, int32_t px, int32_t py, float x, float y,
                      const testing::SamplerBounds& b) {
    if (x < static_cast<float>(b.xLo) || y < static_cast<float>(b.yLo) || x > static_cast<float>(b.xHi) ||
        y > static_cast<float>(b.yHi))
        return;
    const int32_t x0 = reference_tap_base(x, b.xMax), y0 = reference_tap_base(y, b.yMax);
    int32_t wx[4], wy[4];
    reference_weights(x - static_cast<float>(x0), wx);
    reference_weights(y - static_cast<float>(y0), wy);
    for (int32_t c = 0; c < src.channels; ++c) {
        int32_t total = 0;
        for (int32_t i = 0; i < 4; ++i) {
            int32_t row = 0;
            for (int32_t j = 0; j < 4; ++j) row += *src.at(c, x0 + j, y0 + i) * wx[j];
            total += (row >> 8) * wy[i];
        }
        const int32_t v = (total + 0x80000) >> 20;
        *dst.at(c, px, py) = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

// ---- images ---------------------------------------------------------------

// u8 images sized exactly to their pixels.
WarpImage u8_image(int32_t layout, int32_t w, int32_t h, unsigned char fill_byte, RowOrder order = RowOrder::top_down) {
    return WarpImage(make_pixel_format(type_u8, layout), w, h, 0, fill_byte, order);
}

enum class Content { random, flat, overshoot };

void fill(WarpImage& img, Content content, std::mt19937& rng) {
    const int flat = static_cast<int>(rng() % 256);
    img.fill_channels([&](int32_t, int32_t i, int32_t j) -> double {
        switch (content) {
            case Content::flat: return flat;
            case Content::overshoot: return ((i / 2 + j) & 1) ? 255 : 0;
            default: return rng() % 256;
        }
    });
}

// ---- positions --------------------------------------------------------------

// A position on an axis of `size` pixels, from a mix of the places where the
// arithmetic has its edges; with `skips`, also positions the skip test
// drops, NaN and infinities (else every group of four is sampled in lanes).
float pick_position(std::mt19937& rng, int32_t size, bool skips = true) {
    std::uniform_real_distribution<float> any(-1.0f, static_cast<float>(size));
    const float last = static_cast<float>(size - 1);
    uint32_t pick = rng() % 12;
    if (!skips && (pick == 2 || pick == 3 || pick == 10)) pick = 11;
    switch (pick) {
        case 0: return -1.0f;
        case 1: return static_cast<float>(size);
        case 2: return nextafterf(-1.0f, -2.0f);                        // skipped
        case 3: return nextafterf(static_cast<float>(size), INFINITY);  // skipped
        case 4: return static_cast<float>(rng() % size);                // whole
        case 5: {
            // A tie of 512 * dx: an odd number of 1/1024 past a whole position.
            const float whole = static_cast<float>(rng() % size);
            return whole + static_cast<float>(2 * (rng() % 1024) + 1) / 1024.0f;
        }
        case 6: return static_cast<float>(rng() % (2 * size)) / 2.0f;  // halves
        case 7: {
            // At and near the switches of the tap base: 0, 1, 2, last - 1,
            // last, one float away or a little more.
            const float edges[] = {0.0f, 1.0f, 2.0f, last - 1.0f, last};
            const float e = edges[rng() % 5];
            switch (rng() % 3) {
                case 0: return nextafterf(e, -INFINITY);
                case 1: return nextafterf(e, INFINITY);
                default: return e + std::uniform_real_distribution<float>(-0.01f, 0.01f)(rng);
            }
        }
        case 8: return std::uniform_real_distribution<float>(-1.0f, 0.0f)(rng);        // left margin
        case 9: return std::uniform_real_distribution<float>(last, last + 1.0f)(rng);  // right margin
        case 10: {
            const float odd[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, FLT_MAX, -0.0f};
            return odd[rng() % 7];
        }
        default: return any(rng);
    }
}

// ---- the tests ------------------------------------------------------------

struct SourceCase {
    int32_t w, h;
};

// Sources from the smallest with four taps up, some wide enough for the
// 16-byte reads of 3-byte pixels and some just too narrow for them.
const SourceCase kSources[] = {{4, 4}, {5, 7}, {6, 5}, {7, 4}, {8, 9}, {13, 6}, {37, 23}};

class CubicU8Samplers : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(CubicU8Samplers);

const int32_t kLayouts[] = {layout_1ch, layout_3ch, layout_3of4ch, layout_3pl, layout_4ch, layout_4pl};

// Samples n positions of src into row 0 of dst with the sampler of the
// build, and with the reference into `expected`.
void sample_both(int build, const WarpImage& src, WarpImage& dst, WarpImage& expected, const std::vector<float>& xs,
                 const std::vector<float>& ys, const testing::SamplerBounds& b) {
    const int32_t n = static_cast<int32_t>(xs.size());
    for (int32_t r = 0; r < n; ++r) reference_sample(src, expected, r, 0, xs[r], ys[r], b);
    KernelDestination d(dst, 0);
    testing::call_sampler(build, type_u8, src.layout, testing::U16Form::of_build, src.arg(), src.step, d.arg, xs.data(),
                          ys.data(), n, b);
}

TEST_P(CubicU8Samplers, MatchThePerPixelReference) {
    std::mt19937 rng(1405 + build.index);
    for (int32_t layout : kLayouts) {
        SCOPED_TRACE(testing::layout_name(layout));
        for (const SourceCase& size : kSources) {
            for (Content content : {Content::random, Content::flat, Content::overshoot}) {
                for (RowOrder order : {RowOrder::top_down, RowOrder::bottom_up}) {
                    SCOPED_TRACE(::testing::Message()
                                 << size.w << "x" << size.h << " content " << static_cast<int>(content) << " step "
                                 << (order == RowOrder::top_down ? "+" : "-"));
                    WarpImage src = u8_image(layout, size.w, size.h, 0x5A, order);
                    fill(src, content, rng);
                    const int32_t n = static_cast<int32_t>(rng() % 70);
                    const bool skips = rng() % 2 == 0;
                    std::vector<float> xs(n), ys(n);
                    for (int32_t r = 0; r < n; ++r) {
                        xs[r] = pick_position(rng, size.w, skips);
                        ys[r] = pick_position(rng, size.h, skips);
                    }
                    WarpImage dst = u8_image(layout, n > 0 ? n : 1, 1, 0xC3);
                    WarpImage expected = dst;
                    sample_both(build.index, src, dst, expected, xs, ys, testing::kernel_bounds(size.w, size.h));
                    ASSERT_TRUE(dst.same_bytes(expected));
                }
            }
        }
    }
}

// Skip bounds other than the kernels': narrower ones (positions between
// them and the source are skipped), and ones reaching 2^22 and beyond, where
// the positions that pass lie far outside a small source and every index
// clamps.
TEST_P(CubicU8Samplers, OtherSkipBoundsMatchTheReference) {
    std::mt19937 rng(22 + build.index);
    const testing::SamplerBounds cases[] = {{1, 2, 5, 4, 8, 6},
                                            {-1, -1, 4194303, 4194303, 8, 6},
                                            {-1, -1, 4194304, 7, 8, 6},
                                            {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 8, 6}};
    for (int32_t layout : {layout_1ch, layout_3ch, layout_4pl}) {
        for (const testing::SamplerBounds& b : cases) {
            SCOPED_TRACE(::testing::Message() << testing::layout_name(layout) << " xHi " << b.xHi);
            WarpImage src = u8_image(layout, b.xMax + 1, b.yMax + 1, 0x5A);
            fill(src, Content::random, rng);
            const int32_t n = 64;
            std::vector<float> xs(n), ys(n);
            for (int32_t r = 0; r < n; ++r) {
                const bool far = rng() % 3 == 0;
                xs[r] = far ? std::uniform_real_distribution<float>(-1e7f, 1e7f)(rng) : pick_position(rng, 9);
                ys[r] = far ? std::uniform_real_distribution<float>(-1e7f, 1e7f)(rng) : pick_position(rng, 7);
            }
            WarpImage dst = u8_image(layout, n, 1, 0xC3);
            WarpImage expected = dst;
            sample_both(build.index, src, dst, expected, xs, ys, b);
            ASSERT_TRUE(dst.same_bytes(expected));
        }
    }
}

// The lanes serve a source only when every tap offset fits 32 bits and the
// positions that pass the skip test lie below 2^22; the others go pixel by
// pixel.
TEST(CubicU8Lanes, ServeOnlySourcesTheirArithmeticHolds) {
    const testref::CubicBounds small = testref::cubic_bounds(-1, -1, 9, 7, 8, 6);
    EXPECT_TRUE(testref::cubic_u8_fits_lanes(small, 27, 3));
    EXPECT_TRUE(testref::cubic_u8_fits_lanes(small, -27, 3));
    // yMax * |step| + xMax * pixel bytes up to INT32_MAX.
    const testref::CubicBounds tall = testref::cubic_bounds(-1, -1, 101, 1001, 100, 1000);
    const int32_t step = (INT32_MAX - 300) / 1000;  // 2147483
    EXPECT_TRUE(testref::cubic_u8_fits_lanes(tall, step, 3));
    EXPECT_TRUE(testref::cubic_u8_fits_lanes(tall, -step, 3));
    EXPECT_FALSE(testref::cubic_u8_fits_lanes(tall, step + 1, 3));
    EXPECT_FALSE(testref::cubic_u8_fits_lanes(tall, -step - 1, 3));
    EXPECT_FALSE(testref::cubic_u8_fits_lanes(tall, INT32_MIN, 1));
    EXPECT_TRUE(testref::cubic_u8_fits_lanes(testref::cubic_bounds(-1, -1, 4194303, 4194303, 8, 6), 27, 3));
    EXPECT_FALSE(testref::cubic_u8_fits_lanes(testref::cubic_bounds(-1, -1, 4194304, 7, 8, 6), 27, 3));
    EXPECT_FALSE(testref::cubic_u8_fits_lanes(testref::cubic_bounds(-1, -1, 9, 4194304, 8, 6), 27, 3));
}

// Doubles on the edges of the float range and of its precision narrow as
// the range-tested conversion narrows them, one at a time and four at a
// time.
TEST(CubicPositions, NarrowingMatchesTheRangeTestedConversion) {
    const double tie = static_cast<double>(FLT_MAX) + 0x1p103;
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.5,
                                  static_cast<double>(FLT_MAX),
                                  nextafter(tie, 0.0),
                                  tie,
                                  nextafter(tie, INFINITY),
                                  -tie,
                                  nextafter(-tie, 0.0),
                                  0x1p128,
                                  1e300,
                                  -1e300,
                                  DBL_MAX,
                                  INFINITY,
                                  -INFINITY,
                                  NAN,
                                  static_cast<double>(FLT_MIN),
                                  static_cast<double>(FLT_MIN) / 3,
                                  0x1p-149,
                                  0x1p-150,
                                  0x1.8p-150,
                                  1e-300,
                                  4194304.25,
                                  1.0 + 0x1p-24,
                                  1.0 + 0x1.8p-24};
    std::mt19937_64 rng(3);
    for (int k = 0; k < 4000; ++k) {
        uint64_t bits = rng();
        double v;
        memcpy(&v, &bits, sizeof v);
        values.push_back(v);
        values.push_back(std::uniform_real_distribution<double>(-5000.0, 5000.0)(rng));
    }
    auto same = [](float a, float b) { return memcmp(&a, &b, sizeof a) == 0 || (isnan(a) && isnan(b)); };
    for (size_t i = 0; i + 4 <= values.size(); ++i) {
        SCOPED_TRACE(values[i]);
        ASSERT_TRUE(same(testref::narrow_to_float(values[i]), reference_narrow(values[i])));
        __m128 x, y;
        testref::narrow_positions4(_mm_setr_pd(values[i], values[i + 1]), _mm_setr_pd(values[i + 1], values[i + 2]),
                                   _mm_setr_pd(values[i + 2], values[i + 3]), _mm_setr_pd(values[i + 3], values[i]), x,
                                   y);
        alignas(16) float xl[4], yl[4];
        _mm_store_ps(xl, x);
        _mm_store_ps(yl, y);
        for (int n = 0; n < 4; ++n) {
            ASSERT_TRUE(same(xl[n], reference_narrow(values[i + n])));
            ASSERT_TRUE(same(yl[n], reference_narrow(values[i + (n + 1) % 4])));
        }
    }
}

// The row walk of the reference: base, span start and the additions, each
// a double operation in that order, narrowed; every pixel sampled when
// `sampled`.
void reference_kernel(const WarpImage& src, WarpImage& dst, int32_t yFirst, const std::vector<WarpRowSpan>& spans,
                      const AffineCoeffs& m, SourceLimits limits, std::vector<float>& scratch, bool sampled = true) {
    double bx = static_cast<double>(yFirst) * m.c1 + m.c2;
    double by = static_cast<double>(yFirst) * m.c4 + m.c5;
    const testing::SamplerBounds b{-1, -1, limits.xMax + 1, limits.yMax + 1, limits.xMax, limits.yMax};
    for (size_t i = 0; i < spans.size(); ++i) {
        const WarpRowSpan span = spans[i];
        const int32_t n = span.last - span.first + 1;
        if (n > 0) {
            double x = static_cast<double>(span.first) * m.c0 + bx;
            double y = static_cast<double>(span.first) * m.c3 + by;
            for (int32_t j = 0; j < n; ++j) {
                scratch[j] = reference_narrow(x);
                scratch[n + j] = reference_narrow(y);
                x += m.c0;
                y += m.c3;
            }
            const int32_t row = yFirst + static_cast<int32_t>(i);
            for (int32_t j = 0; j < n && sampled; ++j) {
                reference_sample(src, dst, span.first + j, row, scratch[j], scratch[n + j], b);
            }
        }
        bx += m.c1;
        by += m.c4;
    }
}

class CubicU8Kernels : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(CubicU8Kernels);

// Maps of every kind on spans of every length: turns, scales that shrink
// far below a pixel or magnify, maps whose positions leave the skip bounds,
// reach beyond the float range or are not numbers, and steps that only the
// walk's own order of additions narrows right; the spans as the map gives
// them or random (empty rows and one to three pixels included). The
// destination bytes and the scratch row the kernel leaves must be the
// reference's.
TEST_P(CubicU8Kernels, WalkAndSamplesMatchTheReference) {
    std::mt19937 rng(3508 + build.index);
    auto random_map = [&](int kind, int32_t w, int32_t h, int32_t dw, int32_t dh) -> AffineCoeffs {
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        switch (kind) {
            case 0: return testing::turn_about_centre(3.5, 1.0, w, h, dw, dh);
            case 1: return testing::turn_about_centre(360.0 * u(rng), 0.3 + 2.5 * (u(rng) + 1), w, h, dw, dh);
            case 2: return {1e-7 * u(rng), 1e-7 * u(rng), w * 0.5, 1e-7 * u(rng), 1e-7 * u(rng), h * 0.5};
            case 3: return {u(rng), u(rng), w * u(rng), u(rng), u(rng), h * u(rng)};  // leaves the bounds
            case 4: return {1e38 * u(rng), 1e38, 3e38, u(rng), u(rng), 1e300 * u(rng)};
            case 5: return {NAN, 0.0, 1.0, 0.5, 0.25, 1.0};
            case 6: {
                // Steps whose sums are double ties, so that adding them one
                // at a time lands on float ties where any other order or
                // grouping of the additions does not.
                const double step = 0x1p-25 + 0x1p-53;
                return {step, step, 1.0, step, step, 2.0};
            }
            default: return {1.0, 0.0, 0.0, 0.0, 1.0, 0.0};
        }
    };
    for (int32_t layout : kLayouts) {
        SCOPED_TRACE(testing::layout_name(layout));
        for (int kind = 0; kind < 8; ++kind) {
            for (int trial = 0; trial < 3; ++trial) {
                SCOPED_TRACE(::testing::Message() << "map " << kind << " trial " << trial);
                const int32_t w = 4 + static_cast<int32_t>(rng() % 30), h = 4 + static_cast<int32_t>(rng() % 20);
                const int32_t dw = 1 + static_cast<int32_t>(rng() % 45), dh = 1 + static_cast<int32_t>(rng() % 12);
                const RowOrder order = rng() % 2 == 0 ? RowOrder::top_down : RowOrder::bottom_up;
                WarpImage src = u8_image(layout, w, h, 0x5A, order);
                fill(src, trial == 1 ? Content::overshoot : Content::random, rng);
                const AffineCoeffs m = random_map(kind, w, h, dw, dh);
                std::vector<WarpRowSpan> spans;
                if (kind <= 1 && trial == 0) {
                    spans = testing::spans_inside(m, dw, dh, w - 1, h - 1).spans;
                } else {
                    for (int32_t y = 0; y < dh; ++y) {
                        const int32_t first = static_cast<int32_t>(rng() % dw);
                        const int32_t last = rng() % 5 == 0 ? first - 1 - static_cast<int32_t>(rng() % 3)
                                                            : first + static_cast<int32_t>(rng() % (dw - first));
                        spans.push_back({first, last});
                    }
                }
                const int32_t yFirst = 0;
                WarpImage dst = u8_image(layout, dw, dh, 0xC3);
                WarpImage expected = dst;
                std::vector<float> scratch(2 * static_cast<size_t>(dw), -7.0f), want_scratch = scratch;
                const SourceLimits limits{w - 1, h - 1};
                reference_kernel(src, expected, yFirst, spans, m, limits, want_scratch);
                KernelDestination d(dst, yFirst);
                testing::table_kernel(build.index, type_u8, layout, cubic)(src.arg(), d.arg, src.step, dst.step, yFirst,
                                                                           yFirst + dh - 1, spans.data(), &m, limits,
                                                                           scratch.data());
                ASSERT_TRUE(dst.same_bytes(expected));
                ASSERT_EQ(memcmp(scratch.data(), want_scratch.data(), scratch.size() * sizeof(float)), 0);
            }
        }
    }
}

// A source narrower or lower than four pixels has no block of taps: the
// kernels walk its positions into the scratch row as usual, and neither
// they nor the samplers read anything (the sanitizers watch the exactly
// sized source) or write anything.
TEST_P(CubicU8Kernels, SourcesSmallerThanTheTapsAreWalkedButNotSampled) {
    const SourceCase sizes[] = {{3, 5}, {5, 3}, {2, 2}, {1, 7}, {7, 1}, {3, 3}};
    const AffineCoeffs m{0.5, 0.125, 0.25, 0.0625, 0.5, 0.25};
    for (int32_t layout : kLayouts) {
        for (const SourceCase& size : sizes) {
            SCOPED_TRACE(::testing::Message() << testing::layout_name(layout) << " " << size.w << "x" << size.h);
            WarpImage src = u8_image(layout, size.w, size.h, 0x11);
            WarpImage dst = u8_image(layout, 9, 2, 0x77);
            const WarpImage before = dst;
            const std::vector<WarpRowSpan> spans = {{0, 8}, {2, 6}};
            std::vector<float> scratch(18, -7.0f), want_scratch = scratch;
            reference_kernel(src, dst, 0, spans, m, {size.w - 1, size.h - 1}, want_scratch, false);
            KernelDestination d(dst, 0);
            testing::table_kernel(build.index, type_u8, layout, cubic)(
                src.arg(), d.arg, src.step, dst.step, 0, 1, spans.data(), &m, {size.w - 1, size.h - 1}, scratch.data());
            EXPECT_TRUE(dst.same_bytes(before));
            EXPECT_EQ(memcmp(scratch.data(), want_scratch.data(), scratch.size() * sizeof(float)), 0);
            // The sampler alone, on the same positions.
            testing::call_sampler(build.index, type_u8, layout, testing::U16Form::of_build, src.arg(), src.step, d.arg,
                                  scratch.data(), scratch.data() + 5, 5, testing::kernel_bounds(size.w, size.h));
            EXPECT_TRUE(dst.same_bytes(before));
        }
    }
}

}  // namespace
}  // namespace qmv
