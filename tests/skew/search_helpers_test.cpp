// The profile arithmetic of the skew search.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "skew/skew_search.h"
#include "tests/support/bit_page.h"

namespace qmv::testing {
namespace {

// The filter works in place: entry i becomes the median of old entries i to i+2, and the last two
// entries, which start no full triple, become 0. For {5, 1, 3, 9, 2} the triples (5, 1, 3), (1, 3,
// 9) and (3, 9, 2) all have median 3.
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
    // Two entries, as in the last table row, are already cleared, so the cut-off for leaving data
    // alone lies between one and two.
    uint16_t one = 5;
    median3_filter(&one, 1);  // below the filter's length: left alone
    EXPECT_EQ(one, 5);
}

TEST(Median3Filter, MatchesSortedTriplesOnLongProfilesOfAnyValue) {
    TestRandom rnd(17);
    for (int32_t n = 2; n < 90; ++n) {
        std::vector<uint16_t> v(static_cast<size_t>(n));
        // Runs, spikes and values on both sides of 0x8000.
        for (auto& x : v) x = static_cast<uint16_t>(rnd.below(4) == 0 ? 0x8000 + rnd.below(3) - 1 : rnd.next());
        // Computed before the call, since the filter overwrites v. The zeros it starts with are
        // the expected last two entries; at n = 2 the loop below never runs and both stay 0.
        std::vector<uint16_t> want(v.size(), 0);
        for (size_t i = 0; i + 2 < v.size(); ++i) {
            uint16_t t[3] = {v[i], v[i + 1], v[i + 2]};
            std::sort(t, t + 3);
            want[i] = t[1];
        }
        // Values next to 0x8000 show up a signed 16-bit compare, which would rank 0x8000 below
        // 0x7FFF and pick another median.
        median3_filter(v.data(), n);
        EXPECT_EQ(v, want) << n;
    }
}

// The last entry is left out of both sums but still counts in n. For {2, 4, 9} the sums are 6 and
// 20, giving (20 - 36 / 3) / 3 = 8 / 3.
TEST(ProfileVariance, SumsAllButTheLastEntryAndDividesByN) {
    const uint16_t a[] = {2, 4, 9};
    EXPECT_DOUBLE_EQ(profile_variance(a, 3), 8.0 / 3.0);
    // Because n counts the unsummed entry, a level profile does not score 0: (196 - 784 / 5) / 5 =
    // 7.84. The 1000 must have no influence.
    const uint16_t flat[] = {7, 7, 7, 7, 1000};
    EXPECT_DOUBLE_EQ(profile_variance(flat, 5), (4 * 49 - 28.0 * 28.0 / 5) / 5);
    // One square of 65535 just fits in 32 unsigned bits, two do not, so the sum of squares needs a
    // wider type.
    const uint16_t big[] = {65535, 0, 65535, 0, 0};
    const double s1 = 2 * 65535.0, s2 = 2 * 65535.0 * 65535.0;
    EXPECT_DOUBLE_EQ(profile_variance(big, 5), (s2 - s1 * s1 / 5) / 5);
    EXPECT_DOUBLE_EQ(profile_variance(a, 1), 0.0);
}

TEST(ProfileVariance, LongProfilesOfAnyValueSumExactly) {
    TestRandom rnd(18);
    for (int32_t n = 1; n < 120; ++n) {
        std::vector<uint16_t> v(static_cast<size_t>(n));
        for (auto& x : v) x = static_cast<uint16_t>(rnd.below(3) == 0 ? 65535 - rnd.below(4) : rnd.next());
        int64_t s1 = 0, s2 = 0;
        for (int32_t i = 0; i + 1 < n; ++i) {
            s1 += v[size_t(i)];
            s2 += int64_t(v[size_t(i)]) * v[size_t(i)];
        }
        const double want = (double(s2) - double(s1) * double(s1) / n) / n;
        // Exact equality is fair here: with at most 118 summed entries, both the sum of squares
        // and the squared sum stay below 2^53, so doubles hold them without rounding.
        EXPECT_EQ(profile_variance(v.data(), n), want) << n;
    }
}

TEST(BlendNeighbourProfiles, LongProfilesMatchTheFormulaAtEveryEntry) {
    TestRandom rnd(19);
    for (int32_t n = 1; n < 40; ++n) {
        const size_t count = static_cast<size_t>(n);
        // The output has one entry more than the profiles; its 0xBEEF must survive, which shows
        // that a long-profile path does not write past n.
        std::vector<uint16_t> prev(count), next(count), mid(count), out(count + 1, 0xBEEF);
        for (int32_t i = 0; i < n; ++i) {
            prev[size_t(i)] = uint16_t(rnd.next());
            next[size_t(i)] = uint16_t(i % 3 ? rnd.next() : 65535);
            mid[size_t(i)] = uint16_t(rnd.next());
        }
        blend_neighbour_profiles(prev.data(), next.data(), n, out.data(), mid.data());
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t half = (uint32_t(prev[size_t(i)]) + next[size_t(i)]) >> 1;
            ASSERT_EQ(out[size_t(i)], uint16_t((mid[size_t(i)] + half) >> 1)) << n << " at " << i;
        }
        EXPECT_EQ(out[size_t(n)], 0xBEEF);
    }
}

// Both halvings round down. Rounding the first one up would turn entry 1 into (0 + 2) >> 1 = 1
// instead of 0.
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

// The interval runs from the entry before the peak to the one after it, cut off at the ends of the
// list. With fewer than two scores it is still 0 to 1, so hi may then name an entry that does not
// exist.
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
        // Starting values no case expects, so both outputs must be written even for an empty list.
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
        // The last pixel column shifts furthest. The margin must exceed that shift, so that a
        // sheared sample stays within the rows added above and below.
        EXPECT_GT(m, static_cast<int32_t>((bytes * 8 - 1) * tan(10 / 180.0 * 3.141592653589793)));
    }
}


// ---- the two projections against a plain per-sample loop ----

double ref_tan(double degrees) { return tan(degrees / 180.0 * 3.141592653589793); }

// A map of random bytes (margins included) whose margins hold every shear up
// to 45 degrees either way.
struct ProjectionMap {
    CABitmap map;
    // Only `rows` rows are projected; projected row i at zero shear is map row margin + i, with
    // `margin` further rows on either side.
    int32_t rows = 0, margin = 0;
    // Bytes below byteLimit, a third of them 0, or all from 200 up when `large`.
    ProjectionMap(TestRandom& rnd, int32_t width, int32_t rows_, uint32_t byteLimit, bool large = false)
        : rows(rows_) {
        const int32_t bytes = (width + 7) / 8;
        margin = shear_margin(45, bytes);
        // The row length passed in exceeds the needed bytes by a varying amount, so code that
        // steps by the pixel bytes instead of the stride reads wrong data.
        EXPECT_EQ(map.Create(width, rows + 2 * margin, 1, bytes + rnd.below(6)), 0);
        for (int32_t i = 0; i < map.height * map.stride; ++i) {
            map.data[i] = static_cast<uint8_t>(large ? 200 + rnd.below(56)
                                               : rnd.below(3) == 0 ? 0 : rnd.next() % byteLimit);
        }
    }
    uint8_t byte(int32_t row, int32_t col) const { return map.data[static_cast<size_t>(row) * map.stride + col]; }
};

// No angle may pass 45 degrees either way, because ProjectionMap sizes its margins for that. At
// 0.05 degrees the shift first reaches one row at column 1146, so narrower maps see a nonzero
// angle with no shear.
std::vector<double> projection_angles(TestRandom& rnd) {
    std::vector<double> angles = {0, 10, -10, 45, -45, 0.05, -0.05, 3.3, -7.25, 9.999};
    for (int32_t k = 0; k < 12; ++k) angles.push_back(90.0 * rnd.unit() - 45.0);
    return angles;
}

TEST(ProjectEdgesAtAngle, CountsEvenColumnsAlongTheShearOnEveryPath) {
    TestRandom rnd(91);
    for (int32_t round = 0; round < 40; ++round) {
        const int32_t width = round < 30 ? 1 + rnd.below(90) : 200 + rnd.below(900);
        const ProjectionMap m(rnd, width, 1 + rnd.below(30), 256);
        for (double angle : projection_angles(rnd)) {
            const double slope = ref_tan(angle);
            std::vector<uint16_t> want(size_t(m.rows));
            for (int32_t i = 0; i < m.rows; ++i) {
                uint32_t c = 0;
                for (int32_t j = 0; j < width; j += 2) {
                    // The shift truncates toward zero, so -0.9 rows means no shift, not -1. Pixels
                    // are stored high bit first: column 10 is bit 5 of byte 1.
                    c += (m.byte(m.margin + i + int32_t(j * slope), j / 8) >> (7 - j % 8)) & 1;
                }
                want[size_t(i)] = uint16_t(c);
            }
            std::vector<int32_t> shear(static_cast<size_t>(width));
            std::vector<ShearRun> runs(static_cast<size_t>(width));
            // Filled with 0xBEEF so that a row the projection skips, or adds to without clearing,
            // fails the comparison.
            std::vector<uint16_t> by_runs(size_t(m.rows), 0xBEEF), one_by_one(size_t(m.rows), 0xBEEF);
            EXPECT_EQ(project_edges_at_angle(m.map, angle, m.margin, by_runs.data(), shear.data(), runs.data()), 0);
            EXPECT_EQ(by_runs, want) << width << " columns at " << angle;
            // The call leaves its shear table filled for odd columns too, as byte offsets: whole
            // rows of shift times the stride. This is checked before the second call reuses the
            // table.
            for (int32_t j = 0; j < width; ++j) ASSERT_EQ(shear[size_t(j)], int32_t(j * slope) * m.map.stride);
            // Without the run buffer the same counts must come out.
            EXPECT_EQ(project_edges_at_angle(m.map, angle, m.margin, one_by_one.data(), shear.data()), 0);
            EXPECT_EQ(one_by_one, want) << width << " columns at " << angle;
        }
    }
}

TEST(ProjectCountsAtAngle, SumsShearedByteColumnsInSixteenBits) {
    TestRandom rnd(92);
    for (int32_t round = 0; round < 24; ++round) {
        // Wide rows of large bytes make sums past 65535, which wrap.
        const bool wide = round >= 20;
        // At least 3000 pixels make 375 bytes of 200 or more, so each wide row sums to at least
        // 75000 and wraps. Narrow rows stay far below: 38 bytes of at most 8 give 304.
        const int32_t width = wide ? 3000 + rnd.below(400) : 1 + rnd.below(300);
        const ProjectionMap m(rnd, width, 1 + rnd.below(wide ? 6 : 40), 9, wide);
        const int32_t bytes = (width + 7) / 8;
        for (double angle : projection_angles(rnd)) {
            // A byte column is eight pixels wide, so the slope per column is eight times the
            // tangent. At 10 degrees byte column 3 shifts by int(3 * 1.41) = 4 rows.
            const double t8 = ref_tan(angle) * 8.0;
            std::vector<uint16_t> want(size_t(m.rows));
            bool wrapped = false;
            for (int32_t i = 0; i < m.rows; ++i) {
                uint32_t sum = 0;
                for (int32_t l = 0; l < bytes; ++l) sum += m.byte(m.margin + i + int32_t(l * t8), l);
                wrapped |= sum > 0xFFFF;
                want[size_t(i)] = uint16_t(sum);
            }
            if (wide) {
                EXPECT_TRUE(wrapped);
            }
            // One entry per byte column here, not per pixel column as in the edge projection.
            std::vector<int32_t> shear(static_cast<size_t>(bytes));
            std::vector<uint16_t> got(size_t(m.rows), 0xBEEF);
            EXPECT_EQ(project_counts_at_angle(m.map, angle, m.margin, got.data(), shear.data()), 0);
            EXPECT_EQ(got, want) << width << " columns at " << angle;
        }
    }
}

}  // namespace
}  // namespace qmv::testing
