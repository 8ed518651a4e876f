/*
 * Checks the kernels that copy the pixel nearest to each float position, with and without a
 * bounding rectangle, and two contracts shared with the linear kernels: counts of zero or less,
 * and empty rectangles. The random tests compare whole runs by bytes with reference_nearest, so a
 * write to a sample that should stay untouched fails as well. The other tests fix single rules:
 * halves to even, bit-exact copies of floats, and bounds compared without rounding.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <limits>
#include <random>
#include <vector>

#include "tests/warp/coords/coord_fixture.h"

namespace qmv::testing {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// All four bounds are inclusive; xLo > xHi or yLo > yHi describes an empty rectangle.
struct Rectangle {
    int32_t xLo, yLo, xHi, yHi;
};

// Per-pixel reference: the nearest pixel, halves to even, copied byte for
// byte; with a rectangle, pixels outside it are left alone.
void reference_nearest(const WarpImage& image, CoordFormat format, CoordRun& run, const std::vector<float>& xs,
                       const std::vector<float>& ys, const Rectangle* rectangle) {
    for (size_t i = 0; i < xs.size(); ++i) {
        // Widened to double, which holds each float and each int32_t bound exactly, so the
        // comparison below does not round.
        const double x = xs[i], y = ys[i];
        // The test applies to the position itself, before rounding to a pixel, and a NaN fails it.
        // A null rectangle means no test at all; the caller must then pass only positions whose
        // nearest pixel is in the image, because nothing here checks the indices.
        if (rectangle && !(x >= rectangle->xLo && x <= rectangle->xHi && y >= rectangle->yLo && y <= rectangle->yHi))
            continue;
        // In the default rounding mode nearbyint sends halves to the even index: 2.5 becomes 2 and
        // 3.5 becomes 4.
        const int32_t c = static_cast<int32_t>(nearbyint(x));
        const int32_t r = static_cast<int32_t>(nearbyint(y));
        for (int32_t k = 0; k < format.channels(); ++k)
            memcpy(run.at(k, static_cast<int32_t>(i)), image.at(k, c, r), static_cast<size_t>(format.sample_bytes()));
    }
}

// Random positions whose nearest pixel lies in the image, halves included.
void inside_positions(std::mt19937& rng, int32_t width, int32_t height, int32_t n, std::vector<float>& xs,
                      std::vector<float>& ys) {
    std::uniform_real_distribution<float> fx(-0.5f, width - 0.5f), fy(-0.5f, height - 0.5f);
    std::uniform_int_distribution<int> half(0, 3);
    auto pick = [&](std::uniform_real_distribution<float>& d, int32_t size) {
        // Draws again when the nearest pixel is outside, which depends on whether the size is
        // even. For size 7 the half 6.5 rounds to 6 and is kept; for size 6 the half 5.5 would
        // round to 6, one past the end.
        for (;;) {
            float v = d(rng);
            // One draw in four on average becomes an exact half, the case where rounding rules
            // differ. Below 0 this gives -0.5, which rounds to -0 and passes the check as column
            // 0.
            if (half(rng) == 0) v = floorf(v) + 0.5f;
            const double nearest = nearbyint(v);
            if (nearest >= 0 && nearest <= size - 1) return v;
        }
    };
    xs.clear();
    ys.clear();
    for (int32_t i = 0; i < n; ++i) {
        xs.push_back(pick(fx, width));
        ys.push_back(pick(fy, height));
    }
}

class CoordRowNearest : public PerBuild {};
QMV_INSTANTIATE_PER_BUILD(CoordRowNearest);

TEST_P(CoordRowNearest, EveryMemberCopiesTheNearestPixelLikeThePerPixelLoop) {
    std::mt19937 rng(11);
    for (const auto& kernel : kNearestKernels) {
        SCOPED_TRACE(kernel.name);
        // The second pass has a negative row step, so a kernel has to handle rows in either
        // direction.
        for (bool flip : {false, true}) {
            WarpImage image = coord_image(kernel.format, 7, 5, flip);
            fill_random(image, rng);
            std::vector<float> xs, ys;
            inside_positions(rng, image.width, image.height, 40, xs, ys);
            CoordRun expected(kernel.format, 40);
            // No rectangle is needed, since inside_positions returns only positions that have a
            // pixel.
            reference_nearest(image, kernel.format, expected, xs, ys, nullptr);
            CoordRun run(kernel.format, 40);
            kernel.per_build[build.index](image.arg(), image.step, run.dst(), xs.data(), ys.data(), 40);
            EXPECT_EQ(run.bytes(), expected.bytes());  // 3of4ch: the fourth sample keeps the marker
        }
    }
}

class CoordRowNearestBounded : public PerBuild {};
QMV_INSTANTIATE_PER_BUILD(CoordRowNearestBounded);

TEST_P(CoordRowNearestBounded, EveryMemberSamplesOnlyInsideTheRectangle) {
    std::mt19937 rng(12);
    const Rectangle rectangle{1, 2, 5, 3};
    // These round to columns 0 to 6 and rows 0 to 4, all inside the 7 x 5 image, so each position
    // has a valid pixel and only the rectangle decides whether it is written.
    std::uniform_real_distribution<float> fx(-0.4f, 6.4f), fy(-0.4f, 4.4f);
    std::vector<float> xs, ys;
    for (int32_t i = 0; i < 60; ++i) {
        xs.push_back(fx(rng));
        ys.push_back(fy(rng));
    }
    // The bounds themselves, a quarter beyond them, halves and a NaN.
    const float edges_x[] = {1.0f, 5.0f, 5.25f, 0.75f, 3.0f, 2.5f, 4.5f, kNaN, 3.0f};
    const float edges_y[] = {2.0f, 3.0f, 2.5f, 2.5f, 1.75f, 3.25f, 2.5f, 2.0f, kNaN};
    xs.insert(xs.end(), std::begin(edges_x), std::end(edges_x));
    ys.insert(ys.end(), std::begin(edges_y), std::end(edges_y));
    const int32_t n = static_cast<int32_t>(xs.size());
    for (const auto& kernel : kNearestBoundedKernels) {
        SCOPED_TRACE(kernel.name);
        WarpImage image = coord_image(kernel.format, 7, 5);
        fill_random(image, rng);
        CoordRun expected(kernel.format, n);
        reference_nearest(image, kernel.format, expected, xs, ys, &rectangle);
        CoordRun run(kernel.format, n);
        kernel.per_build[build.index](image.arg(), image.step, run.dst(), xs.data(), ys.data(), n, rectangle.xLo,
                                      rectangle.yLo, rectangle.xHi, rectangle.yHi);
        EXPECT_EQ(run.bytes(), expected.bytes());
        const int32_t tail = n - static_cast<int32_t>(std::size(edges_x));
        EXPECT_FALSE(run.untouched(0, tail + 0));  // x = xLo
        EXPECT_FALSE(run.untouched(0, tail + 1));  // x = xHi, y = yHi
        // Index 6, the position (4.5, 2.5), is left out because it lies inside the rectangle and
        // is written.
        for (int32_t skipped : {2, 3, 4, 5, 7, 8})
            for (int32_t k = 0; k < kernel.format.channels(); ++k) EXPECT_TRUE(run.untouched(k, tail + skipped));
    }
}

TEST_P(CoordRowNearest, HalvesGoToTheEvenIndex) {
    const struct {
        float x;
        int32_t column;
    } cases[] = {{2.5f, 2}, {3.5f, 4}, {0.5f, 0}, {-0.5f, 0}, {1.5f, 2}, {2.4999f, 2}, {2.5001f, 3}, {4.0f, 4}};
    const CoordFormat u8_1ch{type_u8, layout_1ch};
    WarpImage image = coord_image(u8_1ch, 6, 6);
    // Column and row get the same index below, so the expected sample lies on the diagonal and
    // equals 11 times that index: 3.5 goes to (4, 4), which holds 44.
    image.fill([](int32_t, int32_t c, int32_t r) { return 10 * r + c; });
    std::vector<float> xs, ys;
    for (const auto& t : cases) {
        xs.push_back(t.x);
        ys.push_back(t.x);  // the same rule on the rows
    }
    const int32_t n = static_cast<int32_t>(xs.size());
    CoordRun run(u8_1ch, n);
    QMV_PER_BUILD(coord_row_nearest_u8_1ch)
    [build.index](image.arg(), image.step, run.dst(), xs.data(), ys.data(), n);
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(run.value(0, i), 11 * cases[i].column) << "x = " << cases[i].x;
}

// NaN payloads, infinities, -0.0 and subnormals are copied, never computed.
TEST_P(CoordRowNearest, F32SamplesKeepTheirBitPatterns) {
    // The first pattern is a NaN with its quiet bit clear. Arithmetic on it would normally set
    // that bit, so a kernel that computes with samples instead of moving them changes the pattern.
    const uint32_t patterns[] = {0x7fa00001u, 0xffc12345u, 0x80000000u, 0x7f800000u, 0xff800000u, 0x00000001u};
    const int32_t count = static_cast<int32_t>(std::size(patterns));
    // The two kinds take different arguments, so the caller passes in the invocation, and the
    // image, positions and checks are shared.
    auto check = [&](const auto& kernel, auto call) {
        SCOPED_TRACE(kernel.name);
        WarpImage image = coord_image(kernel.format, count, 1);
        for (int32_t c = 0; c < count; ++c)
            for (int32_t k = 0; k < kernel.format.channels(); ++k) memcpy(image.at(k, c, 0), &patterns[c], 4);
        std::vector<float> xs, ys(count, 0.0f);
        // Positions run from the last column to the first, so output i must hold pattern count - 1
        // - i; a kernel that copied the row straight through would fail.
        for (int32_t c = 0; c < count; ++c) xs.push_back(static_cast<float>(count - 1 - c));
        CoordRun run(kernel.format, count);
        call(kernel.per_build[build.index], image, run, xs, ys);
        for (int32_t i = 0; i < count; ++i)
            for (int32_t k = 0; k < kernel.format.channels(); ++k) {
                uint32_t bits;
                // Compared as integers, since a NaN is unequal to itself and -0.0 equals 0.0 as
                // floats.
                memcpy(&bits, run.at(k, i), 4);
                EXPECT_EQ(bits, patterns[count - 1 - i]);
            }
    };
    for (const auto& kernel : kNearestKernels)
        if (kernel.format.type == type_f32)
            check(kernel, [&](NearestFn fn, const WarpImage& image, CoordRun& run, const std::vector<float>& xs,
                              const std::vector<float>& ys) {
                fn(image.arg(), image.step, run.dst(), xs.data(), ys.data(), count);
            });
    for (const auto& kernel : kNearestBoundedKernels)
        if (kernel.format.type == type_f32)
            check(kernel, [&](NearestBoundedFn fn, const WarpImage& image, CoordRun& run, const std::vector<float>& xs,
                              const std::vector<float>& ys) {
                // The rectangle is the whole one-row image with inclusive bounds, so no pixel is
                // skipped.
                fn(image.arg(), image.step, run.dst(), xs.data(), ys.data(), count, 0, 0, count - 1, 0);
            });
}

class CoordRow : public PerBuild {};
QMV_INSTANTIATE_PER_BUILD(CoordRow);

// Null images, plane arrays and coordinate arrays: a non-positive count
// must return before anything is read, the plane addresses included.
TEST_P(CoordRow, NonPositiveCountsReadAndWriteNothing) {
    // There is nothing to compare: an access through one of the null pointers would crash the
    // test. INT32_MIN also covers a kernel that computes n - 1 before testing the sign, which
    // would overflow.
    for (int32_t n : {0, -1, INT32_MIN}) {
        for (const auto& kernel : kNearestKernels)
            kernel.per_build[build.index](nullptr, 8, nullptr, nullptr, nullptr, n);
        for (const auto& kernel : kNearestBoundedKernels)
            kernel.per_build[build.index](nullptr, 8, nullptr, nullptr, nullptr, n, 0, 0, 1, 1);
        for (const auto& kernel : kLinearKernels)
            kernel.per_build[build.index](nullptr, 8, nullptr, nullptr, nullptr, n, 1, 1);
        for (const auto& kernel : kLinearBoundedKernels)
            kernel.per_build[build.index](nullptr, 8, nullptr, nullptr, nullptr, n, 0, 0, 1, 1);
    }
}

// A rectangle with xLo > xHi or yLo > yHi admits no position: every pixel
// is skipped and no source sample is read (the source planes are null).
TEST_P(CoordRow, EmptyRectanglesSkipEveryPixel) {
    // Planar kernels may load the plane addresses from this array but must not read through them;
    // the other layouts get a null image address.
    const void* const null_planes[4] = {nullptr, nullptr, nullptr, nullptr};
    const std::vector<float> xs = {1.0f, 1.5f, 2.0f}, ys = {1.0f, 1.5f, 2.0f};
    // The first is empty in x only, the second in y only. The positions lie on or between the
    // swapped bounds, so a kernel that ordered the bounds itself would sample them.
    const Rectangle empty[] = {{2, 1, 1, 2}, {1, 2, 2, 1}};
    const int32_t n = static_cast<int32_t>(xs.size());
    auto check = [&](const auto& kernel) {
        SCOPED_TRACE(kernel.name);
        const void* src = kernel.format.planar() ? static_cast<const void*>(null_planes) : nullptr;
        for (const auto& r : empty) {
            CoordRun run(kernel.format, n);
            kernel.per_build[build.index](src, 16, run.dst(), xs.data(), ys.data(), n, r.xLo, r.yLo, r.xHi, r.yHi);
            for (int32_t i = 0; i < n; ++i)
                for (int32_t k = 0; k < kernel.format.channels(); ++k) EXPECT_TRUE(run.untouched(k, i));
        }
    };
    for (const auto& kernel : kNearestBoundedKernels) check(kernel);
    for (const auto& kernel : kLinearBoundedKernels) check(kernel);
}

// The bounded kinds compare positions with the rectangle in double, not
// with the bounds rounded to float. Above 2^24 the two differ: float(2^24 +
// 3) is 2^24 + 4 and float(2^24 + 1) is 2^24, so float bounds would sample
// the row just past yHi and the row just before yLo. Those rows are skipped.
// A row step of 0 makes every row alias row 0, so rows far beyond 2^24 can
// be addressed with a one-row image.
TEST_P(CoordRowNearestBounded, BoundsAbove2To24AreComparedExactly) {
    const CoordFormat u16_1ch{type_u16, layout_1ch};
    WarpImage image = coord_image(u16_1ch, 2, 1);
    image.fill([](int32_t, int32_t c, int32_t) { return 100 + c; });
    // From 2^24 on, neighbouring floats are 2 apart, so big + 1 and big + 3 have no float of their
    // own, while big + 2 and big + 4 do.
    const int32_t big = 1 << 24;
    const struct {
        const char* what;
        int32_t yLo, yHi;
        float y;
        bool sampled;
        bool float_bounds_sample;  // what a comparison with float(yLo), float(yHi) would say
    } cases[] = {
        {"inside", 0, big + 3, static_cast<float>(big + 2), true, true},
        {"on bounds a float holds", big, big + 4, static_cast<float>(big + 4), true, true},
        {"one row past yHi", 0, big + 3, static_cast<float>(big + 4), false, true},
        {"one row before yLo", big + 1, big + 3, static_cast<float>(big), false, true},
        {"empty, both bounds round to 2^24", big + 1, big, static_cast<float>(big), false, true},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        // Checks the table itself: the rows marked false and true are those where float bounds
        // would give the wrong answer, and without that difference they would prove nothing.
        ASSERT_EQ(t.y >= static_cast<float>(t.yLo) && t.y <= static_cast<float>(t.yHi), t.float_bounds_sample);
        const float x = 1.0f;
        CoordRun nearest_run(u16_1ch, 1), linear_run(u16_1ch, 1);
        QMV_PER_BUILD(coord_row_nearest_bounded_u16_1ch)
        [build.index](image.arg(), 0, nearest_run.dst(), &x, &t.y, 1, 0, t.yLo, 1, t.yHi);
        // The linear kind must apply the same exact test. x = 1 is its right bound, so the full
        // weight falls on column 1, and with all rows aliased the blend is again 101.
        QMV_PER_BUILD(coord_row_linear_bounded_u16_1ch)
        [build.index](image.arg(), 0, linear_run.dst(), &x, &t.y, 1, 0, t.yLo, 1, t.yHi);
        EXPECT_EQ(!nearest_run.untouched(0, 0), t.sampled);
        EXPECT_EQ(!linear_run.untouched(0, 0), t.sampled);
        if (t.sampled) {
            EXPECT_EQ(nearest_run.value(0, 0), 101);
            EXPECT_EQ(linear_run.value(0, 0), 101);
        }
    }
}

}  // namespace
}  // namespace qmv::testing
