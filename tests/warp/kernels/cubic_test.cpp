// Cubic row kernels: the positions they hand the samplers, empty rows, every
// format against per-pixel sampler calls, exact copies, and the builds' bytes
// with the u16 arithmetic variants told apart.
#define QMV_BUILD testref
#define QMV_BUILD_INDEX 0
#include "warp/kernels/cubic.h"

#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/warp/kernels/kernel_calls.h"
#include "tests/warp/kernels/sampler_calls.h"

namespace qmv {
namespace {

using testing::run_kernel;
using testing::SpanRows;
using testing::table_kernel;
using testing::kernel_image;
using testing::WarpImage;

class CubicKernels : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(CubicKernels);

TEST_P(CubicKernels, ScratchRowHoldsTheRowsPositionsXThenY) {
    auto kernel = table_kernel(build.index, type_u8, layout_1ch, cubic);
    kernel(nullptr, nullptr, 0, 0, 3, 2, nullptr, nullptr, SourceLimits{3, 3}, nullptr);  // yLast < yFirst

    WarpImage src = kernel_image(type_u8, layout_1ch, 8, 8);
    src.fill_channels([](int32_t, int32_t i, int32_t j) { return 7.0 * i + 3.0 * j; });
    WarpImage dst = kernel_image(type_u8, layout_1ch, 8, 8, 0);
    const AffineCoeffs m{0.5, 0.25, 2.0, -0.25, 0.5, 3.0};
    // Row 2 of span (1, 3): base (2.5, 4.0). Row 3 empty. Row 4: base (3.0, 5.0).
    const SpanRows rows(2, {{1, 3}, {2, 1}, {1, 1}});
    testing::KernelDestination d(dst, rows.yFirst);
    float scratch[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    kernel(src.arg(), d.arg, src.step, dst.step, rows.yFirst, rows.yLast(), rows.spans.data(), &m,
           SourceLimits{7, 7}, scratch);
    // Row 4 rewrote elements 0 and 1; 2..5 are still row 2's.
    const float expected[8] = {3.5f, 4.75f, 4.0f, 3.75f, 3.5f, 3.25f, -1, -1};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(scratch[k], expected[k]) << k;
    // The pixels hold the samplers' values at those positions.
    const float xs[] = {3.0f, 3.5f, 4.0f, 3.5f}, ys[] = {3.75f, 3.5f, 3.25f, 4.75f};
    const int32_t px[] = {1, 2, 3, 1}, py[] = {2, 2, 2, 4};
    for (int k = 0; k < 4; ++k) {
        WarpImage one = kernel_image(type_u8, layout_1ch, 1, 1, 0);
        testing::sample_at(build.index, src, one, 0, 0, xs[k], ys[k]);
        EXPECT_EQ(dst.get(0, px[k], py[k]), one.get(0, 0, 0)) << k;
    }
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(dst.get(0, x, 3), 0) << x;
}

// Every format: each covered pixel is the sampler's value at the pixel's
// source position (exact here, the map being dyadic), nothing else changes,
// and the identity copies u8 and u16 images exactly.
TEST_P(CubicKernels, EachPixelIsTheSamplerAtItsPosition) {
    const AffineCoeffs maps[] = {
        {0.75, 0.125, 0.5, -0.125, 0.875, 1.25}, {1, 0, 0, 0, 1, 0}, {-0.5, 0.25, 8.0, 0.375, 0.5, -0.5}};
    std::mt19937 rng(8);
    for (const auto& format : testing::kernel_formats()) {
        SCOPED_TRACE(format.name);
        WarpImage src = kernel_image(format.type_group, format.layout, 9, 8);
        src.fill_channels([&](int32_t, int32_t, int32_t) { return testing::random_sample(format.type_group, rng()); });
        for (const AffineCoeffs& m : maps) {
            const SpanRows rows = testing::spans_inside(m, 10, 9, 8, 7, 0);
            WarpImage dst = kernel_image(format.type_group, format.layout, 10, 9, 0x6B);
            WarpImage expected = dst;
            run_kernel(table_kernel(build.index, format.type_group, format.layout, cubic), src, dst, rows, m);
            for (int32_t y = 0; y < 9; ++y) {
                for (int32_t x = rows.spans[y].first; x <= rows.spans[y].last; ++x) {
                    const float sx = static_cast<float>(m.c0 * x + m.c1 * y + m.c2);
                    const float sy = static_cast<float>(m.c3 * x + m.c4 * y + m.c5);
                    testing::sample_at(build.index, src, expected, x, y, sx, sy);
                }
            }
            EXPECT_TRUE(dst.same_bytes(expected));
            if (m.c0 == 1 && format.type_group != type_f32) {
                for (int32_t y = 0; y < 8; ++y)
                    for (int32_t x = 0; x < 9; ++x)
                        for (int32_t c = 0; c < src.channels; ++c) ASSERT_EQ(dst.get(c, x, y), src.get(c, x, y));
            }
        }
    }
}

// On a turned map the builds agree byte for byte, but for u16, where the
// SSE2 build and the vector builds may differ by one; and each build's u16
// kernel gives the result of its own arithmetic variant.
TEST_P(CubicKernels, EveryBuildGivesTheSameBytesButU16VariantsByOne) {
    std::mt19937 rng(12);
    for (const auto& format : testing::kernel_formats()) {
        SCOPED_TRACE(format.name);
        WarpImage src = kernel_image(format.type_group, format.layout, 31, 23);
        src.fill_channels([&](int32_t, int32_t, int32_t) { return testing::random_sample(format.type_group, rng()); });
        const AffineCoeffs m = testing::turn_about_centre(-23.0, 1.7, 31, 23, 50, 40);
        const SpanRows rows = testing::spans_inside(m, 50, 40, 30, 22);
        WarpImage by_variant[2] = {kernel_image(format.type_group, format.layout, 50, 40, 0x19),
                                   kernel_image(format.type_group, format.layout, 50, 40, 0x19)};
        auto run_variant = [&](int v, auto kernel) {
            testing::KernelDestination d(by_variant[v], rows.yFirst);
            const std::vector<void*> moved = d.moved;
            std::vector<float> scratch(100);
            kernel(src.arg(), d.arg, src.step, by_variant[v].step, rows.yFirst, rows.yLast(), rows.spans.data(), &m,
                   SourceLimits{30, 22}, scratch.data());
            EXPECT_EQ(d.moved, moved);  // the caller's plane array is only read
        };
        const int32_t t = format.type_group, l = format.layout;
#define QMV_VARIANT_CASE(T, L)                                                             \
    if (t == T && l == L) {                                                                \
        run_variant(0, testref::warp_row_cubic_rows<T, L, testref::ArithVariant::sse2>);   \
        run_variant(1, testref::warp_row_cubic_rows<T, L, testref::ArithVariant::vector>); \
    }
#define QMV_VARIANT_LAYOUTS(T)                                                                         \
    QMV_VARIANT_CASE(T, layout_1ch)                                                                    \
    QMV_VARIANT_CASE(T, layout_3ch) QMV_VARIANT_CASE(T, layout_3of4ch) QMV_VARIANT_CASE(T, layout_3pl) \
        QMV_VARIANT_CASE(T, layout_4ch) QMV_VARIANT_CASE(T, layout_4pl)
        QMV_VARIANT_LAYOUTS(type_u8)
        QMV_VARIANT_LAYOUTS(type_f32)
        QMV_VARIANT_LAYOUTS(type_u16)
#undef QMV_VARIANT_LAYOUTS
#undef QMV_VARIANT_CASE
        if (t != type_u16) {
            EXPECT_TRUE(by_variant[0].same_bytes(by_variant[1]));
        }
        int32_t differing = 0;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 50; ++x)
                for (int32_t c = 0; c < src.channels; ++c) {
                    const double a = by_variant[0].get(c, x, y), b = by_variant[1].get(c, x, y);
                    ASSERT_LE(fabs(a - b), 1.0);
                    differing += a != b;
                }
        if (t == type_u16) {
            EXPECT_GT(differing, 0) << "no value tells the variants apart";
        }
        WarpImage dst = kernel_image(format.type_group, format.layout, 50, 40, 0x19);
        run_kernel(table_kernel(build.index, t, l, cubic), src, dst, rows, m);
        EXPECT_TRUE(dst.same_bytes(by_variant[build.index == 0 ? 0 : 1]));
    }
}

// The u16 case of the samplers through the kernels: the 3ch kernels of the
// SSE2 build and of the vector builds store 40901 and 40902.
TEST_P(CubicKernels, U16KernelsOfTheBuildsDifferWhereTheirArithmeticDoes) {
    for (int32_t layout : {layout_1ch, layout_3ch}) {
        WarpImage src = kernel_image(type_u16, layout, 4, 4, 0);
        for (int32_t c = 0; c < src.channels; ++c) {
            src.set(c, 1, 1, 38581);
            src.set(c, 1, 2, 10961);
            src.set(c, 1, 3, 1392);
        }
        WarpImage dst = kernel_image(type_u16, layout, 1, 1, 0);
        run_kernel(table_kernel(build.index, type_u16, layout, cubic), src, dst, SpanRows(0, {{0, 0}}),
                   AffineCoeffs{1, 0, 0.875, 0, 1, 0.875});
        const double expected = layout == layout_3ch && build.index != 0 ? 40902 : 40901;
        for (int32_t c = 0; c < src.channels; ++c) EXPECT_EQ(dst.get(c, 0, 0), expected);
    }
}

}  // namespace
}  // namespace qmv
