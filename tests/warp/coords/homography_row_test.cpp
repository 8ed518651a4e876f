#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <limits>
#include <random>
#include <vector>

#include "tests/support/fixtures.h"

namespace qmv::testing {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr uint32_t kMarkerBits = 0x7fc0dead;  // a NaN no computation produces

// Pixel i has the coordinates (x0 + i * dx) / (w0 + i * dw) and (y0 + i * dy) / (w0 + i * dw),
// apart from rounding.
struct Row {
    int32_t n;
    double w0, dw, x0, dx, y0, dy;
};

// Runs a build on `row` in a buffer with two marked floats on each side,
// checks the markers and returns the 2 * n floats' bits.
std::vector<uint32_t> perspective_bits(int build, const Row& row) {
    const size_t count = static_cast<size_t>(row.n > 0 ? 2 * row.n : 0);
    std::vector<uint32_t> buffer(count + 4, kMarkerBits);
    std::vector<float> out(count + 4);
    memcpy(out.data(), buffer.data(), out.size() * 4);
    QMV_PER_BUILD(perspective_coord_row)
    [build](out.data() + 2, row.n, row.w0, row.dw, row.x0, row.dx, row.y0, row.dy);
    memcpy(buffer.data(), out.data(), out.size() * 4);
    for (size_t guard : {size_t{0}, size_t{1}, count + 2, count + 3}) EXPECT_EQ(buffer[guard], kMarkerBits);
    return std::vector<uint32_t>(buffer.begin() + 2, buffer.end() - 2);
}

// The 2 * n floats of a build on `row`, which are the SSE2 build's bit for bit.
std::vector<float> perspective_row(int build, const Row& row) {
    const std::vector<uint32_t> bits = perspective_bits(build, row);
    EXPECT_EQ(bits, perspective_bits(0, row)) << "against the SSE2 build";
    std::vector<float> values(bits.size());
    if (!values.empty()) memcpy(values.data(), bits.data(), values.size() * 4);
    return values;
}

void expect_same_floats(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        if (isnan(want[i])) {
            EXPECT_TRUE(isnan(got[i])) << "element " << i;
        } else {
            EXPECT_EQ(got[i], want[i]) << "element " << i;  // -0.0 == 0.0: signs are checked where they matter
        }
    }
}

class PerspectiveCoordRow : public PerBuild {};
QMV_INSTANTIATE_PER_BUILD(PerspectiveCoordRow);

TEST_P(PerspectiveCoordRow, NonPositiveCountsWriteNothing) {
    for (int32_t n : {0, -1, INT32_MIN}) EXPECT_TRUE(perspective_row(build.index, {n, 1, 0, 1, 0, 1, 0}).empty());
    QMV_PER_BUILD(perspective_coord_row)[build.index](nullptr, 0, 1, 0, 1, 0, 1, 0);
}

TEST_P(PerspectiveCoordRow, WorkedRows) {
    const double third = 1.0 / 3.0;
    const struct {
        const char* what;
        Row row;
        std::vector<float> expected;
    } cases[] = {
        {"one pixel: its own division",
         {1, 3, 9, 2, 9, 5, 9},
         {static_cast<float>(third * 2), static_cast<float>(third * 5)}},
        {"two pixels: all x, then all y", {2, 1, 1, 4, 2, 6, 6}, {4.0f, 3.0f, 6.0f, 6.0f}},
        {"zero denominator in a pair",
         {4, 1, -0.5, 1, 1, 1, 1},
         {1, 4, kInf, std::nanf(""), 1, 4, kInf, std::nanf("")}},
        {"zero denominator on the unpaired last pixel", {3, 2, -1, 4, 0, 2, -1}, {2, 4, kInf, 1, 1, std::nanf("")}},
        {"denominator -0.0", {1, -0.0, 0, 2, 0, 0, 0}, {-kInf, std::nanf("")}},
        {"product of denominators overflows", {2, 1e200, 0, 5, 1, -7, 0}, {0, 0, 0, 0}},
        {"reciprocal of the product overflows", {2, 1e-200, 0, 1, 0, 0, 0}, {kInf, kInf, std::nanf(""), std::nanf("")}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        expect_same_floats(perspective_row(build.index, t.row), t.expected);
    }
    const std::vector<float> minus_zero = perspective_row(build.index, {1, -0.0, 0, 2, 0, 0, 0});
    EXPECT_TRUE(signbit(minus_zero[0]));
}

// Which NaN a product of two NaNs carries depends on the order a build's
// compiler gives the operands; every NaN coordinate is stored as the
// processor's default NaN, so that all builds store the same bits
// (perspective_row checks them against the SSE2 build's).
TEST_P(PerspectiveCoordRow, EveryNaNCoordinateIsTheDefaultNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        // An infinite reciprocal times a zero denominator gives the default
        // NaN, which then meets the NaN numerator.
        {2, 0, 1.49e123, 270, -53.5, nan, -99.9},
        {3, nan, 1, -nan, 2, nan, -1},
        {2, 1, 0, nan, 0, 0, 0},
        {1, 0, 0, 0, 0, nan, 0},
    };
    for (const Row& row : rows) {
        const std::vector<float> out = perspective_row(build.index, row);
        for (size_t i = 0; i < out.size(); ++i) {
            if (!isnan(out[i])) continue;
            uint32_t bits;
            memcpy(&bits, &out[i], sizeof bits);
            EXPECT_EQ(bits, 0xffc00000u) << "element " << i;
        }
    }
}

// The stored values follow the steps exactly: running sums per parity, one
// division per pair, reciprocal times numerator, then rounding to float.
std::vector<float> stepwise(const Row& r) {
    std::vector<float> out(static_cast<size_t>(2 * r.n));
    // Index 0 serves the even pixels and index 1 the odd ones; both advance by two steps at a
    // time.
    double w[2] = {r.w0, r.w0 + r.dw}, x[2] = {r.x0, r.x0 + r.dx}, y[2] = {r.y0, r.y0 + r.dy};
    for (int32_t i = 0; i < r.n; i += 2) {
        double reciprocal[2];
        if (i + 1 < r.n) {
            const double q = 1.0 / (w[0] * w[1]);
            reciprocal[0] = q * w[1];
            reciprocal[1] = q * w[0];
        } else {
            // Only an odd n gets here, on its last pixel. reciprocal[1] stays unset, and the loop
            // below stops before reading it.
            reciprocal[0] = 1.0 / w[0];
        }
        for (int32_t p = 0; p < 2 && i + p < r.n; ++p) {
            out[i + p] = static_cast<float>(reciprocal[p] * x[p]);
            out[r.n + i + p] = static_cast<float>(reciprocal[p] * y[p]);
        }
        for (int32_t p = 0; p < 2; ++p) {
            // Accumulating the step keeps the rounding of each addition, which w0 + i * dw would
            // not reproduce.
            w[p] += r.dw + r.dw;
            x[p] += r.dx + r.dx;
            y[p] += r.dy + r.dy;
        }
    }
    return out;
}

TEST_P(PerspectiveCoordRow, RandomRowsFollowTheStepsAndTheQuotientToOneUlp) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> base(0.5, 2.0), slope(-2e-3, 2e-3), numerator(-500.0, 500.0),
        step(-1.5, 1.5);
    for (int32_t n : {1, 2, 7, 64, 301}) {
        for (int trial = 0; trial < 20; ++trial) {
            const Row row{n, base(rng), slope(rng), numerator(rng), step(rng), numerator(rng), step(rng)};
            const std::vector<float> got = perspective_row(build.index, row);
            ASSERT_EQ(got.size(), static_cast<size_t>(2 * n));
            expect_same_floats(got, stepwise(row));
            for (int32_t i = 0; i < n; ++i) {
                const double w = row.w0 + i * row.dw;
                const float x = static_cast<float>((row.x0 + i * row.dx) / w);
                const float y = static_cast<float>((row.y0 + i * row.dy) / w);
                EXPECT_LE(fabsf(got[i] - x), fabsf(nextafterf(x, 2 * x) - x)) << "x of pixel " << i;
                EXPECT_LE(fabsf(got[n + i] - y), fabsf(nextafterf(y, 2 * y) - y)) << "y of pixel " << i;
            }
        }
    }
}

// 1 - 10 * 0.1 is 0, but the running denominator of pixel 10, 1 followed
// by five additions of -0.2, is 2^-54: its coordinate is large, not infinite.
TEST_P(PerspectiveCoordRow, RunningSumsDecideTheDenominators) {
    const Row row{12, 1.0, -0.1, 1.0, 0.0, 0.0, 1.0};
    const std::vector<float> got = perspective_row(build.index, row);
    expect_same_floats(got, stepwise(row));
    EXPECT_TRUE(std::isfinite(got[10]));
    EXPECT_GT(got[10], 1e16f);
}

// Numerators m * w with m halfway between two floats: the direct quotient
// is m exactly and rounds to even, while the product of the shared
// reciprocal and the numerator lands on either side. The steps decide.
TEST_P(PerspectiveCoordRow, SharedDivisionDecidesValuesNextToARoundingBoundary) {
    std::mt19937 rng(32);
    std::uniform_int_distribution<int> denominator(3, 999), mantissa(1 << 23, (1 << 24) - 1);
    int differ = 0;
    for (int trial = 0; trial < 200; ++trial) {
        const double w0 = denominator(rng), w1 = denominator(rng);
        const double m = (mantissa(rng) + 0.5) / (1 << 23);  // halfway between two floats in [1, 2)
        const Row row{2, w0, w1 - w0, m * w0, m * w1 - m * w0, m * w0, 0.0};
        const std::vector<float> got = perspective_row(build.index, row);
        expect_same_floats(got, stepwise(row));
        differ += got[0] != static_cast<float>(m) || got[1] != static_cast<float>(m);
    }
    EXPECT_GT(differ, 0);
}

}  // namespace
}  // namespace qmv::testing
