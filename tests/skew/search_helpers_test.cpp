// The profile arithmetic of the skew search.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "skew/skew_search.h"

namespace qmv::testing {
namespace {

TEST(Median3Filter, TakesMediansOfTheUnfilteredValuesAndZeroesTheTail) {
    struct Case {
        std::vector<uint16_t> in, out;
    };
    const Case cases[] = {
        {{5, 1, 3, 9, 2}, {3, 3, 3, 0, 0}},
        // A one-entry spike is erased; a plateau of two survives.
        {{0, 0, 7, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {{0, 7, 7, 0, 0, 0}, {7, 7, 0, 0, 0, 0}},
        // Each median lands on the first of its three entries.
        {{9, 2, 1, 3, 8, 4}, {2, 2, 3, 4, 0, 0}},
        {{65535, 65535, 65535, 1}, {65535, 65535, 0, 0}},
        {{4, 6}, {0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> v = c.in;
        median3_filter(v.data(), static_cast<int32_t>(v.size()));
        EXPECT_EQ(v, c.out);
    }
    uint16_t one = 5;
    median3_filter(&one, 1);  // below the filter's length: left alone
    EXPECT_EQ(one, 5);
}

TEST(ProfileVariance, SumsAllButTheLastEntryAndDividesByN) {
    const uint16_t a[] = {2, 4, 9};
    EXPECT_DOUBLE_EQ(profile_variance(a, 3), 8.0 / 3.0);
    const uint16_t flat[] = {7, 7, 7, 7, 1000};
    EXPECT_DOUBLE_EQ(profile_variance(flat, 5), (4 * 49 - 28.0 * 28.0 / 5) / 5);
    const uint16_t big[] = {65535, 0, 65535, 0, 0};
    const double s1 = 2 * 65535.0, s2 = 2 * 65535.0 * 65535.0;
    EXPECT_DOUBLE_EQ(profile_variance(big, 5), (s2 - s1 * s1 / 5) / 5);
    EXPECT_DOUBLE_EQ(profile_variance(a, 1), 0.0);
}

TEST(BlendNeighbourProfiles, HalvesTruncateInTheirOrder) {
    const uint16_t prev[] = {3, 1, 65535, 0};
    const uint16_t next[] = {4, 2, 65535, 1};
    const uint16_t mid[] = {5, 0, 65535, 1};
    uint16_t out[4] = {};
    blend_neighbour_profiles(prev, next, 4, out, mid);
    EXPECT_EQ(out[0], 4);      // (5 + (7 >> 1)) >> 1
    EXPECT_EQ(out[1], 0);      // (0 + (3 >> 1)) >> 1
    EXPECT_EQ(out[2], 65535);  // no 16-bit wrap inside
    EXPECT_EQ(out[3], 0);      // (1 + (1 >> 1)) >> 1
}

TEST(FindPeakInterval, BracketsTheFirstLargestScore) {
    struct Case {
        std::vector<double> scores;
        int32_t lo, hi;
    };
    const Case cases[] = {
        {{9, 1, 2, 3}, 0, 1},
        {{1, 2, 3, 9}, 2, 3},
        {{1, 9, 3, 9}, 0, 2},  // the first of equal maxima
        {{5, 5, 5, 5}, 0, 1},
        {{1, 2, 8, 2, 1}, 1, 3},
        {{4}, 0, 1},
        {{}, 0, 1},
    };
    for (const Case& c : cases) {
        int32_t lo = -7, hi = -7;
        find_peak_interval(static_cast<int32_t>(c.scores.size()), c.scores.data(), &lo, &hi);
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
    }
}

TEST(ShearMargin, CoversTheSteepestShear) {
    EXPECT_EQ(shear_margin(10, 125), 177);  // (int)(0.17632698 * 1000 + 1)
    EXPECT_EQ(shear_margin(10, 310), 438);  // an A4 page at 300 dpi, 2480 pixels
    EXPECT_EQ(shear_margin(0, 310), 1);
    for (int32_t bytes = 4; bytes < 400; bytes += 13) {
        const int32_t m = shear_margin(10, bytes);
        EXPECT_GT(m, static_cast<int32_t>((bytes * 8 - 1) * tan(10 / 180.0 * 3.141592653589793)));
    }
}

}  // namespace
}  // namespace qmv::testing
