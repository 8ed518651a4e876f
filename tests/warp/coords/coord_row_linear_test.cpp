/*
 * Checks the kernels that blend four neighbouring pixels at float positions, both the kind that
 * samples every position and the bounded kind that skips positions outside a rectangle. Each test
 * builds a small image and position arrays and goes through run_build, which runs the kernel of
 * the build under test and the one at index 0, compares their bytes and hands the run to a
 * callback for the expected values. Those come either from reference_linear, a scalar loop that
 * repeats the arithmetic step by step, or from worked numbers that pin rounding, order of
 * operations, saturation and edge handling. The random tests use fixed seeds, so the builds are
 * tested on the same data.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "tests/warp/coords/coord_fixture.h"

namespace qmv::testing {
namespace {

// A NaN makes each ordered comparison false, so a rectangle test has to treat it as outside.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The arguments after n: (xMax, yMax) for the kind without a test, the
// rectangle for the bounded kind.
struct Limits {
    // Inclusive indices of the last column and row, not sizes.
    int32_t xMax, yMax;
    // Inclusive on all four sides: a position equal to xHi or yHi is still sampled.
    int32_t xLo, yLo, xHi, yHi;
};

// Fills both argument sets, so one Limits value serves either kind. A 6 x 5 image gives xMax = 5,
// yMax = 4 and the rectangle (0, 0) to (5, 4).
Limits whole_image(const WarpImage& image) {
    const int32_t xMax = image.width - 1, yMax = image.height - 1;
    return {xMax, yMax, 0, 0, xMax, yMax};
}

// The two overloads differ in the function pointer type, which lets run_build call either kind
// with the same arguments; each overload passes on only its own half of the limits.
void call(LinearFn fn, const WarpImage& image, CoordRun& run, const std::vector<float>& xs,
          const std::vector<float>& ys, const Limits& l) {
    fn(image.arg(), image.step, run.dst(), xs.data(), ys.data(), static_cast<int32_t>(xs.size()), l.xMax, l.yMax);
}
void call(LinearBoundedFn fn, const WarpImage& image, CoordRun& run, const std::vector<float>& xs,
          const std::vector<float>& ys, const Limits& l) {
    fn(image.arg(), image.step, run.dst(), xs.data(), ys.data(), static_cast<int32_t>(xs.size()), l.xLo, l.yLo, l.xHi,
       l.yHi);
}

// Runs a member of one build, checks that it wrote the SSE2 build's bytes
// and hands its run to `check`.
template <class Kernel>
void run_build(int build, const Kernel& kernel, const WarpImage& image, const std::vector<float>& xs,
               const std::vector<float>& ys, const Limits& limits, const std::function<void(CoordRun&)>& check) {
    // The count comes from xs alone, so ys must hold at least as many positions.
    const int32_t n = static_cast<int32_t>(xs.size());
    // Both runs start out filled with the marker, so the comparison below also covers bytes that a
    // kernel should leave alone, such as skipped pixels.
    CoordRun run(kernel.format, n), sse2(kernel.format, n);
    call(kernel.per_build[build], image, run, xs, ys, limits);
    call(kernel.per_build[0], image, sse2, xs, ys, limits);
    // Equality is by bytes and not by value, so for floats even a different NaN payload or sign of
    // zero between builds fails.
    EXPECT_EQ(run.bytes(), sse2.bytes()) << "against the SSE2 build";
    check(run);
}

// Per-pixel reference, inside the contract: the block at the truncated
// position with the edge rule, then the blend of the sample type.
void reference_linear(const WarpImage& image, CoordFormat format, bool bounded, CoordRun& run,
                      const std::vector<float>& xs, const std::vector<float>& ys, const Limits& l) {
    const int32_t n = static_cast<int32_t>(xs.size());
    // The edge rule follows the limit passed to the kernel: the bounded kind steps back at xHi and
    // yHi even where the image continues beyond them.
    const int32_t edgeX = bounded ? l.xHi : l.xMax, edgeY = bounded ? l.yHi : l.yMax;
    for (int32_t i = 0; i < n; ++i) {
        const float x = xs[i], y = ys[i];
        // Written as a negated "inside" test so that a NaN in x or y also skips the pixel, which
        // then keeps its marker bytes.
        if (bounded && !(x >= l.xLo && x <= l.xHi && y >= l.yLo && y <= l.yHi)) continue;
        int32_t c = static_cast<int32_t>(truncf(x)), r = static_cast<int32_t>(truncf(y));
        // The block needs a column to its right, so the last column becomes the right half of the
        // block before it. With edgeX = 3, x = 3 gives c = 2 and fx = 1, and x = 3.7 gives c = 2
        // and fx = 1.7.
        if (c == edgeX) --c;
        if (r == edgeY) --r;
        const float fx = x - static_cast<float>(c), fy = y - static_cast<float>(r);
        for (int32_t k = 0; k < format.channels(); ++k) {
            const double a = image.get(k, c, r), b = image.get(k, c + 1, r);
            const double cc = image.get(k, c, r + 1), d = image.get(k, c + 1, r + 1);
            unsigned char* out = run.at(k, i);
            if (format.type == type_u8) {
                float ax = fx * 16384.0f, ay = fy * 16384.0f;
                // Only the kind without a test can see a fraction above 1. Capping the weight at
                // 16384 turns fx = 1.7 into a full weight on the last column, so 8-bit samples
                // repeat the edge instead of extrapolating. The bounded kind has already skipped
                // such positions.
                if (!bounded) {
                    ax = std::min(ax, 16384.0f);
                    ay = std::min(ay, 16384.0f);
                }
                // nearbyintf rounds halves to even in the default rounding mode, so a weight of
                // 1638.5 becomes 1638 and 1639.5 becomes 1640.
                const int32_t wx = static_cast<int32_t>(nearbyintf(ax)), wy = static_cast<int32_t>(nearbyintf(ay));
                // The shift keeps the second product inside 32 bits. The largest row sum is 255 *
                // 16384 = 4177920, or 16320 after the shift, and 16320 * 16384 = 267386880 fits;
                // two unshifted 14-bit weights would need 255 * 2^28. The result is then scaled by
                // 2^20, hence the final shift.
                const int32_t top = (static_cast<int32_t>(a) * (16384 - wx) + static_cast<int32_t>(b) * wx) >> 8;
                const int32_t bottom = (static_cast<int32_t>(cc) * (16384 - wx) + static_cast<int32_t>(d) * wx) >> 8;
                const int32_t s = top * (16384 - wy) + bottom * wy;
                *out = static_cast<uint8_t>(std::clamp((s + 33) >> 20, 0, 255));
                continue;
            }
            const float p00 = static_cast<float>(a), p10 = static_cast<float>(b);
            const float p01 = static_cast<float>(cc), p11 = static_cast<float>(d);
            const float gx = 1.0f - fx, gy = 1.0f - fy;
            float v;
            // The three forms below are equal in exact arithmetic but round differently in float.
            // The comparison is by bytes, so each layout and position must use the same form and
            // order as the kernel.
            if (format.layout != layout_1ch) {
                const float t = (p10 - p00) * fx + p00;
                const float u = (p11 - p01) * fx + p01;
                v = (u - t) * fy + t;
            } else if (!bounded && i == n - 1) {
                // The last pixel of a 1ch run without a rectangle test blends down each column
                // first and then across; the pixels before it blend across each row first.
                const float left = p00 * gy + p01 * fy;
                const float right = p10 * gy + p11 * fy;
                v = left * gx + right * fx;
            } else {
                // Two-weight form: at fx = 1 the left sample is multiplied by exactly 0, so a
                // finite left sample of any size leaves the right one intact. The difference form
                // above lacks this property.
                const float t = p00 * gx + p10 * fx;
                const float u = p01 * gx + p11 * fx;
                v = t * gy + u * fy;
            }
            if (format.type == type_f32) {
                // Floats are stored as computed, with no rounding and no clamp.
                memcpy(out, &v, 4);
            } else {
                // The clamp comes before the cast because the 16-bit weights are not capped.
                // Between 0 and 65535, fx = 1.5 gives 98302.5, which must store 65535; converting
                // an out-of-range float to uint16_t would be undefined.
                const uint16_t s = static_cast<uint16_t>(std::clamp(nearbyintf(v), 0.0f, 65535.0f));
                memcpy(out, &s, 2);
            }
        }
    }
}

// Random positions inside the contract of both kinds (the kind without a
// test also up to one pixel past the last column and row), with integral
// positions, the last column and row exactly, and halves mixed in.
void contract_positions(std::mt19937& rng, const Limits& l, bool beyond_edge, int32_t n, std::vector<float>& xs,
                        std::vector<float>& ys) {
    // A reach of 0.999 stays below one full pixel, so the truncated position is at most the last
    // index and the edge rule still finds a valid block.
    const float reach = beyond_edge ? 0.999f : 0.0f;
    std::uniform_real_distribution<float> fx(0.0f, l.xMax + reach), fy(0.0f, l.yMax + reach);
    std::uniform_int_distribution<int> special(0, 5);
    // About half of the draws are replaced or changed, so that weights of exactly 0, 1 and one
    // half turn up often; a plain random float would rarely hit them.
    auto pick = [&](std::uniform_real_distribution<float>& d, int32_t last) {
        const float v = d(rng);
        switch (special(rng)) {
            case 0: return floorf(v);
            case 1: return static_cast<float>(last);
            // Stays in range without a check: when v is below the last index, floorf(v) + 0.5 is
            // at most last - 0.5, and with the reach it is at most last + 0.5.
            case 2: return floorf(v) + 0.5f;
            default: return v;
        }
    };
    for (int32_t i = 0; i < n; ++i) {
        // Appends without clearing, so a caller can add further positions after these. x is drawn
        // before y from the same generator, and swapping the two would change the data of the
        // test.
        xs.push_back(pick(fx, l.xMax));
        ys.push_back(pick(fy, l.yMax));
    }
}

// The suites in these tests add no members of their own; PerBuild supplies `build`, whose index
// picks the kernel from per_build.
class CoordRowLinear : public PerBuild {};
QMV_INSTANTIATE_PER_BUILD(CoordRowLinear);

TEST_P(CoordRowLinear, EveryMemberMatchesThePerPixelLoop) {
    std::mt19937 rng(21);
    for (const auto& kernel : kLinearKernels) {
        SCOPED_TRACE(kernel.name);
        // Both row orders are run because the row step changes sign, which exposes a kernel that
        // treats the step as unsigned or assumes that rows ascend in memory.
        for (bool flip : {false, true}) {
            WarpImage image = coord_image(kernel.format, 6, 5, flip);
            fill_random(image, rng);
            const Limits limits = whole_image(image);
            std::vector<float> xs, ys;
            // Integer formats also get positions up to 0.999 past the last column and row; f32
            // positions stay within the image.
            contract_positions(rng, limits, kernel.format.type != type_f32, 50, xs, ys);
            // Samples that the reference does not write keep the marker here, so a kernel that
            // writes to them fails the byte comparison.
            CoordRun expected(kernel.format, 50);
            reference_linear(image, kernel.format, false, expected, xs, ys, limits);
            run_build(build.index, kernel, image, xs, ys, limits,
                            [&](CoordRun& run) { EXPECT_EQ(run.bytes(), expected.bytes()); });
        }
    }
}

class CoordRowLinearBounded : public PerBuild {};
QMV_INSTANTIATE_PER_BUILD(CoordRowLinearBounded);

TEST_P(CoordRowLinearBounded, EveryMemberMatchesThePerPixelLoopAndSkipsOutsideTheRectangle) {
    std::mt19937 rng(22);
    // xMax and yMax are 0 because neither the bounded call nor the bounded reference reads them.
    // The rectangle lies strictly inside the 6 x 5 image, so a bounds error shows up as a wrong
    // pixel and not only as a stray read.
    const Limits limits{0, 0, 1, 1, 4, 3};
    // Reaches half a pixel past each side of the rectangle, so the random run mixes sampled and
    // skipped pixels.
    std::uniform_real_distribution<float> fx(0.5f, 4.5f), fy(0.5f, 3.5f);
    std::vector<float> xs, ys;
    // Only xMax and yMax of this Limits value are used. They yield positions from 0 to 4 and 0 to
    // 3, so those below 1 fall outside the rectangle and are skipped.
    contract_positions(rng, {4, 3, 0, 0, 4, 3}, false, 30, xs, ys);
    for (int32_t i = 0; i < 30; ++i) {
        xs.push_back(fx(rng));
        ys.push_back(fy(rng));
    }
    // The bounds themselves, then a quarter past each of them and NaNs.
    const float edges_x[] = {1.0f, 4.0f, 4.25f, 0.75f, 2.0f, 2.0f, kNaN, 2.5f, kInf};
    const float edges_y[] = {1.0f, 3.0f, 2.0f, 2.0f, 0.75f, 3.25f, 2.0f, kNaN, 2.0f};
    xs.insert(xs.end(), std::begin(edges_x), std::end(edges_x));
    ys.insert(ys.end(), std::begin(edges_y), std::end(edges_y));
    // Index of the first edge pair: 30 contract positions and 30 random ones come before it, so
    // tail is 60.
    const int32_t tail = static_cast<int32_t>(xs.size() - std::size(edges_x));
    for (const auto& kernel : kLinearBoundedKernels) {
        SCOPED_TRACE(kernel.name);
        WarpImage image = coord_image(kernel.format, 6, 5);
        fill_random(image, rng);
        CoordRun expected(kernel.format, static_cast<int32_t>(xs.size()));
        reference_linear(image, kernel.format, true, expected, xs, ys, limits);
        run_build(build.index, kernel, image, xs, ys, limits, [&](CoordRun& run) {
            EXPECT_EQ(run.bytes(), expected.bytes());
            EXPECT_FALSE(run.untouched(0, tail));
            EXPECT_FALSE(run.untouched(0, tail + 1));
            // Every channel is checked, since a skipped pixel must stay unwritten in each plane or
            // sample and not just in the first.
            for (int32_t skipped = 2; skipped < static_cast<int32_t>(std::size(edges_x)); ++skipped)
                for (int32_t k = 0; k < kernel.format.channels(); ++k) EXPECT_TRUE(run.untouched(k, tail + skipped));
        });
    }
}

// One value per pixel of a small image, the same in every channel.
template <class Fn>
void fill_all_channels(WarpImage& image, Fn value_of) {
    image.fill([&](int32_t, int32_t c, int32_t r) { return value_of(c, r); });
}

// body(kernel, bounded) for every member of both kinds of one sample type.
template <class Fn>
void for_each_member(int32_t type, const Fn& body) {
    // The two loops pass different kernel types, so body must be generic, and all of its code has
    // to compile for both kinds; `bounded` only selects a path at run time.
    for (const auto& kernel : kLinearKernels)
        if (kernel.format.type == type) body(kernel, false);
    for (const auto& kernel : kLinearBoundedKernels)
        if (kernel.format.type == type) body(kernel, true);
}

class CoordRowLinearU8 : public PerBuild {};
QMV_INSTANTIATE_PER_BUILD(CoordRowLinearU8);

TEST_P(CoordRowLinearU8, WorkedValuesOfTheQ14Blend) {
    // The first row traced: wx = 4096 and wy = 12288 give rows 204800 >> 8 = 800 and 532480 >> 8 =
    // 2080, so s = 800 * 4096 + 2080 * 12288 = 28835840, exactly 27.5 * 2^20, and the small addend
    // leaves 27. In the third row 10 * 1638 >> 8 = 63 stays below one unit, while in the fourth 10
    // * 1640 >> 8 = 64 makes s = 2^20 and stores 1.
    const struct {
        const char* what;
        double a, b, c, d;  // (1, 1), (2, 1), (1, 2), (2, 2)
        float x, y;
        double expected;
    } cases[] = {
        {"worked example, exact value 27.5", 10, 20, 30, 40, 1.25f, 1.75f, 27},
        {"halfway between 0 and 255", 0, 255, 0, 255, 1.5f, 1.0f, 127},
        {"weight 1638.5 rounds to 1638", 0, 10, 0, 10, 1.0f + 3277.0f / 32768.0f, 1.0f, 0},
        {"weight 1639.5 rounds to 1640", 0, 10, 0, 10, 1.0f + 3279.0f / 32768.0f, 1.0f, 1},
        {"flat neighbourhood", 77, 77, 77, 77, 1.3f, 1.9f, 77},
        // The rounding addend 33. With wx = 1638 the rows give 16380 >> 8 = 63
        // and 18018 >> 8 = 70; wy = 2336 makes s = 63 * 14048 + 70 * 2336 =
        // 1048544, 32 below 2^20, which the addend raises to 1 (0 without it);
        // wy = 2335 makes s = 1048537, 39 below, which stays 0.
        {"32 below 2^20 is raised", 0, 10, 0, 11, 1.0f + 1638.0f / 16384.0f, 1.0f + 2336.0f / 16384.0f, 1},
        {"39 below 2^20 is not", 0, 10, 0, 11, 1.0f + 1638.0f / 16384.0f, 1.0f + 2335.0f / 16384.0f, 0},
        // Exactly 33: with wx = 128 the rows give 16256 >> 8 = 63 and
        // 16512 >> 8 = 64, so s = 1032192 + wy; wy = 16351 lies 33 below 2^20
        // and gives 1, wy = 16350 lies 34 below and gives 0.
        {"33 below 2^20 is raised", 1, 0, 1, 2, 1.0f + 128.0f / 16384.0f, 1.0f + 16351.0f / 16384.0f, 1},
        {"34 below 2^20 is not", 1, 0, 1, 2, 1.0f + 128.0f / 16384.0f, 1.0f + 16350.0f / 16384.0f, 0},
    };
    for_each_member(type_u8, [&](const auto& kernel, bool) {
        SCOPED_TRACE(kernel.name);
        for (const auto& t : cases) {
            SCOPED_TRACE(t.what);
            WarpImage image = coord_image(kernel.format, 4, 4);
            fill_all_channels(image, [&](int32_t c, int32_t r) {
                // Rows 0 and 1 repeat the upper pair and rows 2 and 3 the lower one, with the
                // columns split the same way. The block at (1, 1) thus holds a, b, c and d, and
                // the surrounding pixels hold copies of them.
                if (r == 1 || r == 0) return c <= 1 ? t.a : t.b;
                return c <= 1 ? t.c : t.d;
            });
            // Three equal positions: the result must not depend on where in the run a pixel
            // stands.
            const std::vector<float> xs(3, t.x), ys(3, t.y);
            run_build(build.index, kernel, image, xs, ys, whole_image(image), [&](CoordRun& run) {
                for (int32_t i = 0; i < 3; ++i)
                    for (int32_t k = 0; k < kernel.format.channels(); ++k) EXPECT_EQ(run.value(k, i), t.expected);
            });
        }
    });
}

// The last column and row take the full weight through the edge rule; the
// kind without a test repeats them up to one pixel beyond.
TEST_P(CoordRowLinearU8, LastColumnAndRowAreReachedExactlyAndRepeatedBeyond) {
    for_each_member(type_u8, [&](const auto& kernel, bool bounded) {
        SCOPED_TRACE(kernel.name);
        WarpImage image = coord_image(kernel.format, 4, 3);
        // Each pixel has its own value, so the result shows which one was read: (3, 1) holds 20 +
        // 9 + 1 = 30 and (3, 2) holds 50.
        fill_all_channels(image, [](int32_t c, int32_t r) { return 20 * r + 3 * c + 1; });
        const Limits limits = whole_image(image);
        std::vector<float> xs = {3.0f, 1.5f, 3.0f}, ys = {1.0f, 2.0f, 2.0f};
        std::vector<double> expected = {30, 45, 50};  // 45.5 rounded down
        if (!bounded) {
            // These lie past the last column or row, where a bounded kernel would skip them. x =
            // 3.7 starts the block at column 2 with fraction 1.7, which is capped to full weight
            // and gives 30 again; (3.99, 2.5) is capped in both directions and gives 50.
            xs.insert(xs.end(), {3.7f, 1.0f, 3.99f});
            ys.insert(ys.end(), {1.0f, 2.99f, 2.5f});
            expected.insert(expected.end(), {30, 44, 50});
        }
        run_build(build.index, kernel, image, xs, ys, limits, [&](CoordRun& run) {
            for (size_t i = 0; i < xs.size(); ++i)
                EXPECT_EQ(run.value(0, static_cast<int32_t>(i)), expected[i]) << xs[i] << ", " << ys[i];
        });
    });
}

class CoordRowLinearF32 : public PerBuild {};
QMV_INSTANTIATE_PER_BUILD(CoordRowLinearF32);

TEST_P(CoordRowLinearF32, OrderOfOperationsDecidesTheStoredValue) {
    // Adjacent floats on either side of 1.89. The assertion below makes sure that the two literals
    // do not round to the same float, which would make the test pass for either order.
    const float first = 1.8900001049041748f, last = 1.8899999856948853f;
    ASSERT_NE(first, last);
    for_each_member(type_f32, [&](const auto& kernel, bool bounded) {
        SCOPED_TRACE(kernel.name);
        WarpImage image = coord_image(kernel.format, 4, 3);
        // The single non-zero sample is the lower right of the block at (2, 1). Both row-first
        // forms then reduce to (3 * fx) * fy and the column-first form to (3 * fy) * fx, so only
        // the order of the two multiplications differs.
        fill_all_channels(image, [](int32_t c, int32_t r) { return c == 3 && r == 2 ? 3.0 : 0.0; });
        // With n = 1 the only pixel is also the last one; with n = 3 the same run must show both
        // orders.
        for (int32_t n : {1, 3}) {
            const std::vector<float> xs(n, 2.7f), ys(n, 1.9f);
            run_build(build.index, kernel, image, xs, ys, whole_image(image), [&](CoordRun& run) {
                for (int32_t i = 0; i < n; ++i) {
                    // Columns first only for the last pixel of the 1ch kind without a test.
                    const bool columns_first = !bounded && kernel.format.layout == layout_1ch && i == n - 1;
                    for (int32_t k = 0; k < kernel.format.channels(); ++k)
                        EXPECT_EQ(run.value(k, i), columns_first ? last : first) << "pixel " << i << " of " << n;
                }
            });
        }
    });
}

TEST_P(CoordRowLinearF32, EdgeColumnAndExtrapolation) {
    for_each_member(type_f32, [&](const auto& kernel, bool bounded) {
        SCOPED_TRACE(kernel.name);
        const bool weight_form = kernel.format.layout == layout_1ch;
        // x on the edge column: (B - A) * 1 + A loses B next to 1e30.
        WarpImage image = coord_image(kernel.format, 4, 2);
        fill_all_channels(image, [](int32_t c, int32_t) { return c == 2 ? 1e30 : c == 3 ? 1.0 : 5.0; });
        const std::vector<float> xs = {3.0f}, ys = {1.0f};
        run_build(build.index, kernel, image, xs, ys, whole_image(image), [&](CoordRun& run) {
            // The difference form computes (1 - 1e30) * 1 + 1e30, where the 1 is lost to rounding
            // and 0 remains. The weight form computes 1e30 * 0 + 1 * 1 = 1.
            for (int32_t k = 0; k < kernel.format.channels(); ++k) EXPECT_EQ(run.value(k, 0), weight_form ? 1.0 : 0.0);
        });
        // Leaves the callback for this kernel only. x = 3.5 is outside a rectangle that ends at 3,
        // so a bounded kernel would write nothing to compare.
        if (bounded) return;
        // Half a pixel past the last column: the weights are not capped.
        WarpImage ramp = coord_image(kernel.format, 4, 2);
        // At x = 3.5 the block starts at column 2 with fx = 1.5, so 1 + (2 - 1) * 1.5 = 2.5. A
        // capped weight, as in the 8-bit kernels, would give 2.
        fill_all_channels(ramp, [](int32_t c, int32_t) { return c == 2 ? 1.0 : c == 3 ? 2.0 : 0.0; });
        const std::vector<float> past = {3.5f, 3.5f}, rows = {0.0f, 0.5f};
        run_build(build.index, kernel, ramp, past, rows, whole_image(ramp), [&](CoordRun& run) {
            for (int32_t i = 0; i < 2; ++i)
                for (int32_t k = 0; k < kernel.format.channels(); ++k) EXPECT_EQ(run.value(k, i), 2.5);
        });
    });
}

TEST_P(CoordRowLinearF32, NonFiniteSamplesPropagate) {
    for_each_member(type_f32, [&](const auto& kernel, bool) {
        SCOPED_TRACE(kernel.name);
        WarpImage image = coord_image(kernel.format, 3, 2);
        // The infinity sits in the lower right of the block at (0, 0). Zero times infinity is NaN,
        // so the result is not finite even at weight 0; a kernel that left out zero-weight samples
        // would store 1.
        fill_all_channels(image, [](int32_t c, int32_t r) { return c == 1 && r == 1 ? HUGE_VAL : 1.0; });
        const std::vector<float> xs = {0.0f, 0.5f}, ys = {0.0f, 0.0f};  // weight 0 on the infinity
        run_build(build.index, kernel, image, xs, ys, whole_image(image), [&](CoordRun& run) {
            for (int32_t k = 0; k < kernel.format.channels(); ++k) {
                EXPECT_FALSE(std::isfinite(run.value(k, 0)));
                EXPECT_FALSE(std::isfinite(run.value(k, 1)));
            }
        });
    });
}

class CoordRowLinearU16 : public PerBuild {};
QMV_INSTANTIATE_PER_BUILD(CoordRowLinearU16);

TEST_P(CoordRowLinearU16, OrderOfOperationsDecidesTheStoredValue) {
    for_each_member(type_u16, [&](const auto& kernel, bool bounded) {
        SCOPED_TRACE(kernel.name);
        WarpImage image = coord_image(kernel.format, 5, 4);
        fill_all_channels(image, [](int32_t c, int32_t r) {
            // The exact blend at the position below is about 40633.498, less than one float step
            // (1/256 at this size) under the half. The rounding errors of each form therefore
            // decide between 40633 and 40634.
            const double block[2][2] = {{46309, 24182}, {39713, 6833}};
            return c >= 2 && c <= 3 && r >= 1 && r <= 2 ? block[r - 1][c - 2] : 0.0;
        });
        // Different lengths move the last pixel, which the 1ch kind without a test treats
        // differently, to several places in the run.
        for (int32_t n : {1, 2, 4}) {
            const std::vector<float> xs(n, 2.2421588897705078125f), ys(n, 1.0344841480255126953125f);
            run_build(build.index, kernel, image, xs, ys, whole_image(image), [&](CoordRun& run) {
                for (int32_t i = 0; i < n; ++i) {
                    double expected = 40634;  // difference form and columns first
                    if (kernel.format.layout == layout_1ch && (bounded || i < n - 1)) expected = 40633;
                    for (int32_t k = 0; k < kernel.format.channels(); ++k)
                        EXPECT_EQ(run.value(k, i), expected) << "pixel " << i << " of " << n;
                }
            });
        }
    });
}

TEST_P(CoordRowLinearU16, TiesGoToEvenAndFullSamplesStayFull) {
    const struct {
        double left, right;
        float x;
        double expected;
    } cases[] = {{2, 3, 1.5f, 2},
                 {3, 4, 1.5f, 4},
                 {0, 65535, 1.5f, 32768},
                 {65535, 65535, 1.37f, 65535},
                 {65535, 65535, 3.0f, 65535}};
    for_each_member(type_u16, [&](const auto& kernel, bool) {
        SCOPED_TRACE(kernel.name);
        for (const auto& t : cases) {
            WarpImage image = coord_image(kernel.format, 4, 3);
            fill_all_channels(image, [&](int32_t c, int32_t) { return c <= 1 ? t.left : t.right; });
            // The rows are all alike, so y must not change the result: it covers an inner row, the
            // first row and, third, the last row or, for flat images, a fractional one that tests
            // whether the weights still add up to full scale.
            const std::vector<float> xs(3, t.x), ys = {1.0f, 0.0f, t.left == t.right ? 1.77f : 2.0f};
            run_build(build.index, kernel, image, xs, ys, whole_image(image), [&](CoordRun& run) {
                for (int32_t i = 0; i < 3; ++i)  // every position, the last included
                    for (int32_t k = 0; k < kernel.format.channels(); ++k)
                        EXPECT_EQ(run.value(k, i), t.expected) << t.left << " " << t.right;
            });
        }
    });
}

// Half a pixel left of column 0 (out of the contract) the blend extrapolates
// past the sample range; the store saturates instead of keeping low bits.
TEST_P(CoordRowLinear, IntegerStoresSaturate) {
    // x = -0.5 truncates to column 0 with fraction -0.5, so the left sample gets weight 1.5 and
    // the right one -0.5. For 255 and 0 that is 382.5, which must store 255, where the low byte of
    // 382 would be 126; for 0 and 255 it is -127.5, which must store 0.
    const struct {
        int32_t type;
        double left, right, expected;
    } cases[] = {{type_u8, 255, 0, 255}, {type_u8, 0, 255, 0}, {type_u16, 65535, 0, 65535}, {type_u16, 0, 65535, 0}};
    for (const auto& t : cases) {
        for_each_member(t.type, [&](const auto& kernel, bool) {
            SCOPED_TRACE(kernel.name);
            WarpImage image = coord_image(kernel.format, 3, 2);
            fill_all_channels(image, [&](int32_t c, int32_t) { return c == 0 ? t.left : c == 1 ? t.right : 9.0; });
            const std::vector<float> xs = {-0.5f, -0.5f}, ys = {0.0f, 1.0f};
            Limits limits = whole_image(image);
            limits.xLo = -1;  // a rectangle reaching left of the source, for the bounded kind
            run_build(build.index, kernel, image, xs, ys, limits, [&](CoordRun& run) {
                for (int32_t i = 0; i < 2; ++i)
                    for (int32_t k = 0; k < kernel.format.channels(); ++k) EXPECT_EQ(run.value(k, i), t.expected);
            });
        });
    }
}

// Every position, however far out, infinite or NaN, reads only the
// source's own pixels (the images are exactly their pixels, so the address
// sanitizer sees any stray read) and gives the same bytes in every build.
// Positions at least one pixel out repeat the nearest edge pixel.
TEST_P(CoordRowLinear, PositionsOutsideTheSourceReadOnlyTheSource) {
    // Includes 2^31, which does not fit in int32_t, and the next float below -2^31, so a plain
    // conversion to an integer before clamping would go wrong.
    const float far_x[] = {4.0f, 10.25f, 1e30f, kInf, 2147483648.0f, -1.0f, -3.5f, -1e30f, -kInf, -2147483904.0f};
    // The edge column expected for each entry of far_x, in the same order; the image is 4 x 4, so
    // these also serve as rows.
    const int32_t far_column[] = {3, 3, 3, 3, 3, 0, 0, 0, 0, 0};
    std::vector<float> xs, ys;
    for (float x : far_x) {
        xs.push_back(x);
        ys.push_back(1.0f);
        xs.push_back(1.0f);  // the same positions as rows
        ys.push_back(x);
    }
    // Counts the positions whose value is known, infinities from far_x included. The ones appended
    // after this point are checked only for stray reads and equal bytes across builds.
    const size_t finite_count = xs.size();
    for (float v : {kNaN, kInf, -kInf}) {
        xs.insert(xs.end(), {v, 1.0f, v, v, 0.5f});
        ys.insert(ys.end(), {1.0f, v, v, -v, 2.5f});
    }
    // Less than one pixel outside, where the result need not equal an edge pixel, and a tiny value
    // on each side of zero.
    xs.insert(xs.end(), {-0.5f, 3.5f, 1e-30f});
    ys.insert(ys.end(), {-0.25f, 3.5f, -1e-30f});
    std::mt19937 rng(23);
    for (const auto& kernel : kLinearKernels) {
        SCOPED_TRACE(kernel.name);
        WarpImage image = coord_image(kernel.format, 4, 4);
        fill_random(image, rng);
        run_build(build.index, kernel, image, xs, ys, whole_image(image), [&](CoordRun& run) {
            for (size_t j = 0; j < finite_count; ++j) {
                // The positions were pushed in pairs: even j uses far_x[p] as x, odd j uses it as
                // y, with 1 as the other coordinate.
                const size_t p = j / 2;
                const int32_t c = j % 2 == 0 ? far_column[p] : 1, r = j % 2 == 0 ? 1 : far_column[p];
                for (int32_t k = 0; k < kernel.format.channels(); ++k)
                    EXPECT_EQ(run.value(k, static_cast<int32_t>(j)), image.get(k, c, r)) << xs[j] << ", " << ys[j];
            }
        });
    }
    // A rectangle reaching past column 0 and row 0.
    for (const auto& kernel : kLinearBoundedKernels) {
        SCOPED_TRACE(kernel.name);
        WarpImage image = coord_image(kernel.format, 4, 4);
        fill_random(image, rng);
        // No x is above 0, so column 0 is expected throughout. The last x equals INT32_MIN exactly
        // and so still passes the lower bound of the rectangle.
        const std::vector<float> bx = {-1.0f, -3.5f, 0.0f, -2147483648.0f}, by = {1.0f, -2.0f, -3.0f, 2.0f};
        run_build(build.index, kernel, image, bx, by, {3, 3, INT32_MIN, INT32_MIN, 3, 3}, [&](CoordRun& run) {
            for (int32_t i = 0; i < 4; ++i)
                for (int32_t k = 0; k < kernel.format.channels(); ++k)
                    EXPECT_EQ(run.value(k, i), image.get(k, 0, std::max(0, static_cast<int32_t>(by[i]))));
        });
    }
}

// A source one pixel wide and high: the edge rule would start the block at
// column and row -1; the clamp keeps it on the pixel.
TEST_P(CoordRowLinear, OnePixelSourceReadsOnlyThatPixel) {
    std::mt19937 rng(24);
    auto body = [&](const auto& kernel, bool) {
        SCOPED_TRACE(kernel.name);
        WarpImage image = coord_image(kernel.format, 1, 1);
        fill_random(image, rng);
        const std::vector<float> xs = {0.0f}, ys = {0.0f};
        // All limits are 0: the last column and row are 0, and the rectangle admits just the
        // position (0, 0).
        run_build(build.index, kernel, image, xs, ys, {0, 0, 0, 0, 0, 0}, [&](CoordRun& run) {
            for (int32_t k = 0; k < kernel.format.channels(); ++k) EXPECT_EQ(run.value(k, 0), image.get(k, 0, 0));
        });
    };
    for (int32_t type : {type_u8, type_f32, type_u16}) for_each_member(type, body);
}

}  // namespace
}  // namespace qmv::testing
