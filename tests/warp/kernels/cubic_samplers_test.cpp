// Cubic row samplers: worked values, flat areas, whole positions, the skip
// test, the one-pixel margin, and the two u16 arithmetic variants.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/warp/kernels/sampler_calls.h"

namespace qmv {
namespace {

using testing::call_sampler;
using testing::kernel_bounds;
using testing::sample_at;
using testing::kernel_image;
using testing::WarpImage;
using testing::U16Form;

// 10 + 10*i + 40*j: a plane, which the cubic reproduces.
WarpImage ramp(int32_t type) {
    WarpImage img = kernel_image(type, layout_1ch, 4, 4);
    img.fill_channels([](int32_t, int32_t i, int32_t j) { return 10.0 + 10 * i + 40 * j; });
    return img;
}

// Rows of four values, the same in every row unless `only_row` >= 0 (the
// other rows are then 0).
WarpImage rows_of(int32_t type, const double (&row)[4], int32_t only_row = -1) {
    WarpImage img = kernel_image(type, layout_1ch, 4, 4);
    img.fill_channels([&](int32_t, int32_t i, int32_t j) { return only_row < 0 || j == only_row ? row[i] : 0.0; });
    return img;
}

double sample1(int build, WarpImage& src, float x, float y, U16Form form = U16Form::of_build) {
    WarpImage dst = kernel_image(src.type, layout_1ch, 1, 1, 0);
    sample_at(build, src, dst, 0, 0, x, y, form);
    return dst.get(0, 0, 0);
}

const U16Form kBothForms[] = {U16Form::sse2, U16Form::vector};

class CubicSamplers : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(CubicSamplers);

TEST_P(CubicSamplers, WorkedU8Values) {
    WarpImage r = ramp(type_u8);
    EXPECT_EQ(sample1(build.index, r, 1.3f, 2.6f), 127);
    // Overshoot of the cubic is removed by the final clamp only.
    WarpImage hill = rows_of(type_u8, {0, 255, 255, 0});
    EXPECT_EQ(sample1(build.index, hill, 1.5f, 1.0f), 255);  // 287 before the clamp
    WarpImage dip = rows_of(type_u8, {200, 0, 0, 200});
    EXPECT_EQ(sample1(build.index, dip, 1.5f, 1.0f), 0);
    // 512 * 1.5908203125 = 814.5: the index tie goes to even (815 would give 98).
    WarpImage tie = rows_of(type_u8, {53, 77, 107, 88}, 1);
    EXPECT_EQ(sample1(build.index, tie, 1.5908203125f, 1.0f), 97);
}

TEST_P(CubicSamplers, WorkedFloatValues) {
    WarpImage r = ramp(type_f32);
    EXPECT_EQ(sample1(build.index, r, 0, 0), 10.0f);
    EXPECT_EQ(sample1(build.index, r, 2, 2), 110.0f);
    EXPECT_EQ(sample1(build.index, r, 1.3f, 2.6f), 127.0f);
    // The single-precision weight of tap -1 is -2^-24, not 0, at t = 2.
    EXPECT_EQ(sample1(build.index, r, 3, 3), 159.99998474121094f);
    // The margin extrapolates through the edge taps; -1 uses tap base 0
    // with t = -2 (weights 4, -6, 4, -1).
    EXPECT_EQ(sample1(build.index, r, -0.5f, 1.0f), 45.0f);
    EXPECT_EQ(sample1(build.index, r, 4.0f, 1.0f), 90.0f);
    EXPECT_EQ(sample1(build.index, r, -1.0f, 1.0f), 40.0f);
    EXPECT_EQ(sample1(build.index, r, 1.0f, -1.0f), -20.0f);
    for (U16Form form : kBothForms) {
        SCOPED_TRACE(form == U16Form::sse2 ? "sse2 form" : "vector form");
        // Column weights 0.5625 on columns 1 and 2: exactly 4.5, stored as 4.
        WarpImage tie = rows_of(type_u16, {0, 8, 0, 0}, 1);
        EXPECT_EQ(sample1(build.index, tie, 1.5f, 1.0f, form), 4);
        WarpImage hill = rows_of(type_u16, {0, 65535, 65535, 0});
        EXPECT_EQ(sample1(build.index, hill, 1.5f, 1.0f, form), 65535);  // 73726.875
        WarpImage dip = rows_of(type_u16, {60000, 0, 0, 60000});
        EXPECT_EQ(sample1(build.index, dip, 1.5f, 1.0f, form), 0);
    }
}

// Values on which the two u16 arithmetic variants round differently, and
// in which builds each variant is the one the kernels use.
TEST_P(CubicSamplers, U16VariantsDifferByOneWhereTheirRoundingDiffers) {
    // Weight forms: polynomial against factored.
    WarpImage single = kernel_image(type_u16, layout_1ch, 4, 4, 0);
    single.set(0, 3, 0, 9216);
    EXPECT_EQ(sample1(build.index, single, 2.75f, 2.5f, U16Form::sse2), 346);
    EXPECT_EQ(sample1(build.index, single, 2.75f, 2.5f, U16Form::vector), 347);
    EXPECT_EQ(sample1(build.index, single, 2.75f, 2.5f), build.index == 0 ? 346 : 347);

    // Column sums: the vector builds' 3ch, 3of4ch and 4ch sum the rows
    // in order, their 1ch, 3pl and 4pl even/odd like the SSE2 build.
    for (int32_t layout : {layout_1ch, layout_3ch, layout_3of4ch, layout_3pl, layout_4ch, layout_4pl}) {
        SCOPED_TRACE(layout);
        WarpImage src = kernel_image(type_u16, layout, 4, 4, 0);
        for (int32_t c = 0; c < src.channels; ++c) {
            src.set(c, 1, 1, 38581);
            src.set(c, 1, 2, 10961);
            src.set(c, 1, 3, 1392);
        }
        const bool in_order = layout == layout_3ch || layout == layout_3of4ch || layout == layout_4ch;
        for (U16Form form : kBothForms) {
            WarpImage dst = kernel_image(type_u16, layout, 1, 1, 0);
            sample_at(build.index, src, dst, 0, 0, 0.875f, 0.875f, form);
            const double expected = form == U16Form::vector && in_order ? 40902 : 40901;
            for (int32_t c = 0; c < dst.channels; ++c) EXPECT_EQ(dst.get(c, 0, 0), expected);
        }
    }
}

TEST_P(CubicSamplers, FlatAreasComeBackExactly) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(0.0f, 5.0f);
    for (int32_t type : {type_u8, type_u16}) {
        const int32_t step = type == type_u8 ? 1 : 257;
        for (int32_t v = 0; v <= 255; v += 1) {
            WarpImage flat = kernel_image(type, layout_1ch, 6, 6);
            flat.fill_channels([&](int32_t, int32_t, int32_t) { return static_cast<double>(v * step); });
            for (int k = 0; k < 8; ++k) {
                const float x = pos(rng), y = pos(rng);
                for (U16Form form : kBothForms) {
                    ASSERT_EQ(sample1(build.index, flat, x, y, form), v * step) << x << "," << y;
                }
            }
        }
    }
}

// Every whole position returns its sample: u8 and u16 everywhere (the edge
// taps get the full weight), f32 bit for bit where t is -1 or 0.
TEST_P(CubicSamplers, WholePositionsReturnTheSourceSample) {
    std::mt19937 rng(11);
    for (int32_t type : {type_u8, type_f32, type_u16}) {
        WarpImage src = kernel_image(type, layout_1ch, 7, 5);
        src.fill_channels([&](int32_t, int32_t, int32_t) {
            return type == type_f32 ? std::uniform_real_distribution<double>(-1e6, 1e6)(rng)
                                    : static_cast<double>(rng() % (type == type_u8 ? 256 : 65536));
        });
        for (int32_t j = 0; j < src.height; ++j) {
            for (int32_t i = 0; i < src.width; ++i) {
                if (type == type_f32 && (i > src.width - 3 || j > src.height - 3)) continue;
                for (U16Form form : kBothForms) {
                    ASSERT_EQ(sample1(build.index, src, static_cast<float>(i), static_cast<float>(j), form),
                              src.get(0, i, j))
                        << "type " << type << " at " << i << "," << j;
                }
            }
        }
    }
}

// Interleaved and planar layouts give every channel the 1ch result of that
// channel's samples, and never write the fourth sample of 3of4ch.
TEST_P(CubicSamplers, EveryLayoutSamplesEachChannelLikeOneChannel) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-0.001f, 6.001f);
    for (const auto& format : testing::kernel_formats()) {
        SCOPED_TRACE(format.name);
        WarpImage src = kernel_image(format.type_group, format.layout, 7, 7);
        src.fill_channels([&](int32_t, int32_t, int32_t) {
            return format.type_group == type_f32
                       ? std::uniform_real_distribution<double>(-300, 300)(rng)
                       : static_cast<double>(rng() % (format.type_group == type_u8 ? 256 : 65536));
        });
        const int32_t n = 40;
        std::vector<float> xs(n), ys(n);
        for (int32_t r = 0; r < n; ++r) xs[r] = pos(rng), ys[r] = pos(rng);
        WarpImage dst = kernel_image(format.type_group, format.layout, n, 1, 0xEE);
        testing::KernelDestination d(dst, 0);
        call_sampler(build.index, format.type_group, format.layout, U16Form::of_build, src.arg(), src.step, d.arg,
                     xs.data(), ys.data(), n, kernel_bounds(7, 7));
        const bool in_order_sum =
            format.type_group == type_u16 && build.index != 0 &&
            (format.layout == layout_3ch || format.layout == layout_3of4ch || format.layout == layout_4ch);
        for (int32_t c = 0; c < src.channels; ++c) {
            WarpImage one = kernel_image(format.type_group, layout_1ch, 7, 7);
            one.fill_channels([&](int32_t, int32_t i, int32_t j) { return src.get(c, i, j); });
            WarpImage expected = kernel_image(format.type_group, layout_1ch, n, 1, 0);
            testing::KernelDestination e(expected, 0);
            call_sampler(build.index, format.type_group, layout_1ch, U16Form::of_build, one.arg(), one.step,
                         e.arg, xs.data(), ys.data(), n, kernel_bounds(7, 7));
            for (int32_t r = 0; r < n; ++r) {
                if (in_order_sum) {
                    ASSERT_NEAR(dst.get(c, r, 0), expected.get(0, r, 0), 1.0) << c << "," << r;
                } else {
                    ASSERT_EQ(dst.get(c, r, 0), expected.get(0, r, 0)) << c << "," << r;
                }
            }
        }
        if (format.layout == layout_3of4ch) {
            for (int32_t r = 0; r < n; ++r) {
                for (int32_t byte = 0; byte < dst.sample_size; ++byte) ASSERT_EQ(dst.at(3, r, 0)[byte], 0xEE);
            }
        }
    }
}

TEST_P(CubicSamplers, CountOfZeroOrLessTouchesNothing) {
    for (const auto& format : testing::kernel_formats()) {
        for (int32_t n : {0, -1, -1000}) {
            call_sampler(build.index, format.type_group, format.layout, U16Form::of_build, nullptr, 0, nullptr,
                         nullptr, nullptr, n, kernel_bounds(4, 4));
        }
    }
}

// A source with fewer than four columns or rows has no block of taps: the
// sampler reads nothing (the sanitizers watch the exactly sized source) and
// writes nothing.
TEST_P(CubicSamplers, SourcesSmallerThanTheTapsAreLeftAlone) {
    struct Size {
        int32_t w, h;
    };
    const Size sizes[] = {{3, 5}, {5, 3}, {2, 2}, {1, 7}, {7, 1}, {3, 3}};
    for (const auto& format : testing::kernel_formats()) {
        SCOPED_TRACE(format.name);
        for (const Size size : sizes) {
            SCOPED_TRACE(::testing::Message() << size.w << "x" << size.h);
            WarpImage src = kernel_image(format.type_group, format.layout, size.w, size.h, 0x11, 0);
            const float xs[] = {0.0f, 0.5f, 1.0f, 2.0f, -1.0f};
            const float ys[] = {0.0f, 0.5f, 1.0f, 2.0f, -1.0f};
            WarpImage dst = kernel_image(format.type_group, format.layout, 5, 1, 0x77);
            const WarpImage before = dst;
            testing::KernelDestination d(dst, 0);
            call_sampler(build.index, format.type_group, format.layout, U16Form::of_build, src.arg(), src.step, d.arg,
                         xs, ys, 5, kernel_bounds(size.w, size.h));
            EXPECT_TRUE(dst.same_bytes(before));
        }
    }
}

// Positions outside the skip bounds leave their pixel; the next position
// still goes to the next pixel. The bounds themselves are sampled.
TEST_P(CubicSamplers, SkippedPositionsLeaveTheirPixel) {
    for (const auto& format : testing::kernel_formats()) {
        SCOPED_TRACE(format.name);
        WarpImage src = kernel_image(format.type_group, format.layout, 5, 5);
        src.fill_channels([](int32_t c, int32_t i, int32_t j) { return 3.0 + c + 7 * i + 11 * j; });
        const float xs[] = {1.0f, -1.01f, 2.0f, 5.01f, 2.0f, 1.0f, 1.0f, -1.0f};
        const float ys[] = {1.0f, 1.0f, -1.5f, 1.0f, 2.0f, 5.5f, 1.0f, 5.0f};
        const int32_t n = 8;
        WarpImage dst = kernel_image(format.type_group, format.layout, n, 1, 0x77);
        testing::KernelDestination d(dst, 0);
        call_sampler(build.index, format.type_group, format.layout, U16Form::of_build, src.arg(), src.step, d.arg,
                     xs, ys, n, kernel_bounds(5, 5));
        const bool skipped[] = {false, true, true, true, false, true, false, false};
        WarpImage untouched = kernel_image(format.type_group, format.layout, n, 1, 0x77);
        for (int32_t r = 0; r < n; ++r) {
            for (int32_t c = 0; c < src.channels; ++c) {
                if (skipped[r]) {
                    EXPECT_EQ(memcmp(dst.at(c, r, 0), untouched.at(c, r, 0), dst.sample_size), 0) << r;
                } else if (r != n - 1) {
                    EXPECT_EQ(dst.get(c, r, 0),
                              src.get(c, static_cast<int32_t>(xs[r]), static_cast<int32_t>(ys[r])));
                }
            }
        }
    }
}

// The one-pixel margin and positions no caller makes read only inside the
// source (the sanitizers watch the exactly sized blocks): the tap base is
// never below 0, the u8 index stays in the table, and u8 margin positions
// take the value at the nearest edge.
TEST_P(CubicSamplers, MarginsReadOnlyInsideTheSource) {
    const float odd[] = {-1.0f, -0.75f, 4.0f, 3.5f, NAN, 1e30f, -1e30f};
    for (const auto& format : testing::kernel_formats()) {
        SCOPED_TRACE(format.name);
        WarpImage src = kernel_image(format.type_group, format.layout, 4, 4, 0x11, 0);
        src.fill_channels([](int32_t c, int32_t i, int32_t j) { return 20.0 + c + 9 * i + 30 * j; });
        const testing::SamplerBounds wide{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 3, 3};
        for (float x : odd) {
            for (float y : odd) {
                WarpImage dst = kernel_image(format.type_group, format.layout, 1, 1, 0);
                testing::KernelDestination d(dst, 0);
                call_sampler(build.index, format.type_group, format.layout, U16Form::of_build, src.arg(),
                             src.step, d.arg, &x, &y, 1, wide);
            }
        }
        if (format.type_group == type_u8) {
            for (int32_t j = 0; j < 4; ++j) {
                WarpImage dst = kernel_image(format.type_group, format.layout, 1, 1, 0);
                sample_at(build.index, src, dst, 0, 0, -1.0f, static_cast<float>(j));
                EXPECT_EQ(dst.get(0, 0, 0), src.get(0, 0, j));
                sample_at(build.index, src, dst, 0, 0, 4.0f, static_cast<float>(j));
                EXPECT_EQ(dst.get(0, 0, 0), src.get(0, 3, j));
                sample_at(build.index, src, dst, 0, 0, static_cast<float>(j), -0.5f);
                EXPECT_EQ(dst.get(0, 0, 0), src.get(0, j, 0));
            }
        }
    }
}

}  // namespace
}  // namespace qmv
