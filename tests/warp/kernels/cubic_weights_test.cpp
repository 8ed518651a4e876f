// The cubic weight block: the entries the rule pins, the whole table against
// the rule evaluated in double precision, and the coefficient rows.
#define QMV_BUILD testref
#define QMV_BUILD_INDEX 0
#include "warp/kernels/cubic_weights.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stddef.h>
#include <string.h>

#include "warp/kernels/cubic_weight_table.h"

namespace qmv {
namespace {

using testref::cubic_weight_table;
using testref::kCubicTableLast;

struct Weights4 {
    int32_t w0, w1, w2, w3;
    bool operator==(const Weights4& o) const { return w0 == o.w0 && w1 == o.w1 && w2 == o.w2 && w3 == o.w3; }
};

// The table stores only the first two taps; the last two come from the mirrored entry, since tap 3
// at k weighs what tap 0 does at kCubicTableLast - k. At k = 512 the pair is {0, 16384} and its
// mirror, entry 1024, is {0, 0}, giving {0, 16384, 0, 0}. k must lie in 0..kCubicTableLast or the
// reads leave the table.
Weights4 weights_at(int32_t k) {
    const auto lo = cubic_weight_table.pairs[k];
    const auto hi = cubic_weight_table.pairs[kCubicTableLast - k];
    return {lo.a, lo.b, hi.b, hi.a};
}

TEST(CubicWeightTable, PinnedEntries) {
    struct Case {
        int32_t k;
        int32_t a, b;
    };
    // Position d = k / 512 runs from 0 to 3, and weights are scaled by 16384. For k = 256, d =
    // 0.5: a = 1.875 / 6 = 0.3125, or 5120, and b = 1.875 / 2 = 0.9375, or 15360.
    const Case cases[] = {{0, 16384, 0},      {1, 16325, 96},     {256, 5120, 15360}, {512, 0, 16384},
                          {640, -896, 13440}, {768, -1024, 9216}, {1024, 0, 0},       {1536, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(cubic_weight_table.pairs[c.k].a, c.a);
        EXPECT_EQ(cubic_weight_table.pairs[c.k].b, c.b);
    }
    // -95.50048828125 rounds to -96: nearest, not toward zero.
    EXPECT_EQ(cubic_weight_table.pairs[1534].b, -96);
}

TEST(CubicWeightTable, WholePositionsWeighOneTap) {
    EXPECT_EQ(weights_at(0), (Weights4{16384, 0, 0, 0}));
    EXPECT_EQ(weights_at(512), (Weights4{0, 16384, 0, 0}));
    EXPECT_EQ(weights_at(1024), (Weights4{0, 0, 16384, 0}));
    EXPECT_EQ(weights_at(1536), (Weights4{0, 0, 0, 16384}));
    EXPECT_EQ(weights_at(768), (Weights4{-1024, 9216, 9216, -1024}));
}

TEST(CubicWeightTable, EveryEntryIsTheRuleInDoublePrecision) {
    int32_t sums[3] = {0, 0, 0};  // 16383, 16384, 16385
    int32_t a_min = 1 << 20, a_max = -(1 << 20), b_min = 1 << 20, b_max = -(1 << 20);
    for (int32_t k = 0; k <= kCubicTableLast; ++k) {
        SCOPED_TRACE(k);
        const double d = k / 512.0;
        const auto pair = cubic_weight_table.pairs[k];
        EXPECT_EQ(pair.a, nearbyint(16384.0 * (-(d - 1) * (d - 2) * (d - 3) / 6)));
        EXPECT_EQ(pair.b, nearbyint(16384.0 * (d * (d - 2) * (d - 3) / 2)));
        // The mirror reading gives taps 2 and 3 exactly.
        const Weights4 w = weights_at(k);
        EXPECT_EQ(w.w2, nearbyint(16384.0 * (d * (d - 1) * (d - 3) / -2)));
        EXPECT_EQ(w.w3, nearbyint(16384.0 * (d * (d - 1) * (d - 2) / 6)));
        const int32_t sum = w.w0 + w.w1 + w.w2 + w.w3;
        // An assertion that stops the test, not an expectation: sums is indexed with sum - 16383
        // below, which must be 0, 1 or 2. The four taps are rounded separately, so their sum can
        // miss 16384 by one.
        ASSERT_GE(sum, 16383);
        ASSERT_LE(sum, 16385);
        ++sums[sum - 16383];
        a_min = pair.a < a_min ? pair.a : a_min;
        a_max = pair.a > a_max ? pair.a : a_max;
        b_min = pair.b < b_min ? pair.b : b_min;
        b_max = pair.b > b_max ? pair.b : b_max;
    }
    EXPECT_EQ(sums[0], 230);
    EXPECT_EQ(sums[1], 1077);
    EXPECT_EQ(sums[2], 230);
    EXPECT_EQ(weights_at(2).w0 + weights_at(2).w1 + weights_at(2).w2 + weights_at(2).w3, 16383);
    EXPECT_EQ(weights_at(3).w0 + weights_at(3).w1 + weights_at(3).w2 + weights_at(3).w3, 16385);
    EXPECT_EQ(a_min, -1051);
    EXPECT_EQ(a_max, 16384);
    EXPECT_EQ(b_min, -5170);
    EXPECT_EQ(b_max, 17307);
}

TEST(CubicWeightTable, CoefficientRowsFollowThePairsAndAgreeWithThem) {
    const auto& p = cubic_weight_table.cubic_poly_coeffs;
    EXPECT_EQ(offsetof(testref::CubicWeightTable, cubic_poly_coeffs), 6160u);  // 1537 * 4 up to 16
    // The offset alone does not align the rows; the block itself must also start on a multiple of
    // 16.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&p) % 16, 0u);
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(p.index_scale[lane], 512.0f);
        EXPECT_EQ(p.tap_offset[lane], 1.0f);
    }
    const float sixth = 0.1666666716337204f, third = 0.3333333432674408f;
    // Each row holds one power of t, constant first, and each column one lane. At t = 0 only the
    // constant row counts and puts the full weight in lane 2, the tap at offset 0.
    const float expected[4][4] = {
        {0, 0, 1, 0}, {-sixth, 1, -0.5f, -third}, {0, 0.5f, -1, 0.5f}, {sixth, -0.5f, 0.5f, -sixth}};
    for (int r = 0; r < 4; ++r)
        for (int lane = 0; lane < 4; ++lane) EXPECT_EQ(p.c[r][lane], expected[r][lane]) << r << "," << lane;
    // With the exact fractions in place of the stored 1/6 and 1/3, the rows
    // give the table's weights at t = k/512 - 1 (lanes run +2, +1, 0, -1).
    const double exact[4][4] = {
        {0, 0, 1, 0}, {-1.0 / 6, 1, -0.5, -1.0 / 3}, {0, 0.5, -1, 0.5}, {1.0 / 6, -0.5, 0.5, -1.0 / 6}};
    for (int32_t k = 0; k <= kCubicTableLast; ++k) {
        const double t = k / 512.0 - 1;
        const Weights4 w = weights_at(k);
        // Lanes run from the farthest tap back to the first, so the table's weights are listed in
        // reverse. At k = 256, t = -0.5 and lane 3 gives 1/6 + 1/8 + 1/48 = 0.3125, the 5120 of
        // tap 0.
        const int32_t table[4] = {w.w3, w.w2, w.w1, w.w0};
        for (int lane = 0; lane < 4; ++lane) {
            const double v =
                exact[0][lane] + exact[1][lane] * t + exact[2][lane] * t * t + exact[3][lane] * t * t * t;
            EXPECT_EQ(nearbyint(16384.0 * v), table[lane]) << k << "," << lane;
        }
    }
}

TEST(CubicWeightTable, ModuleCopyIsTheBuildsBlock) {
    // The qualified name is needed: the using-declaration above makes the plain one mean the
    // testref block.
    const CubicWeightTable& module_block = ::qmv::cubic_weight_table;
    EXPECT_EQ(memcmp(module_block.pairs, cubic_weight_table.pairs, sizeof module_block.pairs), 0);
    EXPECT_EQ(memcmp(&::qmv::cubic_poly_coeffs, &cubic_weight_table.cubic_poly_coeffs, sizeof(CubicPolyCoeffs)), 0);
    // Equal bytes would also hold for a second copy; equal addresses show that the name refers to
    // the member inside the block.
    EXPECT_EQ(&::qmv::cubic_poly_coeffs, &module_block.cubic_poly_coeffs);
    for (int32_t k : {0, 1, 768, kCubicTableLast}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(module_block[k].a, module_block.pairs[k].a);
        EXPECT_EQ(module_block[k].b, module_block.pairs[k].b);
        EXPECT_EQ(&cubic_weight_table[k], &cubic_weight_table.pairs[k]);
    }
}

}  // namespace
}  // namespace qmv
