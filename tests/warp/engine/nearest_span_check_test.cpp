// The engines' check of nearest spans (rows_keep_nearest_cells_inside): the
// rows it empties on a hand-worked map, and on random maps exactly the rows
// the walk over every position empties. It settles most rows from their
// ends; the walk is kept here as the reference, and the maps include ones
// that shrink far below a pixel, rows ending within rounding of the edge
// of the cells, positions far outside and beyond int32.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <random>
#include <vector>

#include "tests/support/builds.h"
#include "tests/support/fixtures.h"
#include "tests/warp/nearest_cells.h"

namespace qmv {
namespace {

using testing::cell_round;
using testing::cell_trunc;

// The check as it walked before: every position of every row, the start
// biased by 0.5 and truncated (u8, u16, f32); f64 unbiased, then
// trunc(s + 0.5) in the SSE2 build and to nearest in the others.
void reference_check(bool f64, bool sse2_build, WarpRowSpan* spans, int32_t yFirst, int32_t yLast,
                     const AffineCoeffs& m, SourceLimits limits) {
    if (!f64) {
        testing::empty_rows_leaving(spans, yFirst, yLast, m, limits, true, cell_trunc);
    } else if (sse2_build) {
        testing::empty_rows_leaving(spans, yFirst, yLast, m, limits, false,
                                    [](double s) { return cell_trunc(s + 0.5); });
    } else {
        testing::empty_rows_leaving(spans, yFirst, yLast, m, limits, false, cell_round);
    }
}

struct CheckCase {
    AffineCoeffs m;
    int32_t yFirst;
    std::vector<WarpRowSpan> spans;
    SourceLimits limits;
};

class CaseMaker {
public:
    explicit CaseMaker(uint32_t seed) : rng_(seed) {}

    CheckCase make(int kind) {
        CheckCase c;
        c.limits = {static_cast<int32_t>(integer(0, 40)), static_cast<int32_t>(integer(0, 40))};
        c.yFirst = static_cast<int32_t>(integer(-50, 50));
        const int rows = static_cast<int>(integer(1, 9));
        switch (kind) {
            case 0:  // any map over the image
                c.m = {scale(-16, 1), scale(-16, 1), unit() * (c.limits.xMax + 6) - 3,
                       scale(-16, 1), scale(-16, 1), unit() * (c.limits.yMax + 6) - 3};
                add_spans(c, rows, -5, 60, 80);
                break;
            case 1: {  // shrinking far below a pixel, next to an edge of the cells
                c.m = {scale(-16, -9), scale(-16, -9), edge(c.limits.xMax) + scale(-16, -6),
                       scale(-16, -9), scale(-16, -9), edge(c.limits.yMax) + scale(-16, -6)};
                add_spans(c, rows, -3000000, 3000000, 3000);
                break;
            }
            case 2: {  // rows of up to 4000 pixels ending within rounding of an edge
                c.limits = {static_cast<int32_t>(integer(0, 5000)), static_cast<int32_t>(integer(0, 5000))};
                const int32_t first = static_cast<int32_t>(integer(-100, 100));
                const int64_t additions = integer(1, 3999);
                c.spans.assign(rows, WarpRowSpan{first, static_cast<int32_t>(first + additions)});
                c.m.c0 = (unit() - 0.5) * 4;
                c.m.c3 = (unit() - 0.5) * 4;
                c.m.c1 = scale(-15, -11);
                c.m.c4 = coin() ? scale(-15, -11) : (unit() - 0.5) * 2;
                const bool y_too = coin();
                const double end_x = near_edge(c.limits.xMax, additions, c.m.c0);
                const double end_y = y_too ? near_edge(c.limits.yMax, additions, c.m.c3) : unit() * c.limits.yMax;
                // Solved in doubles: the walk lands within rounding of these ends.
                const double rows_down = static_cast<double>(c.yFirst);
                c.m.c2 = (end_x - additions * c.m.c0) - first * c.m.c0 - rows_down * c.m.c1;
                c.m.c5 = (end_y - additions * c.m.c3) - first * c.m.c3 - rows_down * c.m.c4;
                if (coin()) {  // or start there and walk away from or along the edge
                    c.m.c2 = end_x - first * c.m.c0 - rows_down * c.m.c1;
                    if (y_too) c.m.c5 = end_y - first * c.m.c3 - rows_down * c.m.c4;
                }
                break;
            }
            case 3: {  // every addition rounding the same way, the rows ending near the last column
                c.limits = {static_cast<int32_t>(integer(7000, 8000)), static_cast<int32_t>(integer(0, 40))};
                const int32_t first = static_cast<int32_t>(integer(0, 100));
                const int64_t additions = integer(1000, 2000);
                c.spans.assign(rows, WarpRowSpan{first, static_cast<int32_t>(first + additions)});
                // Every position lies in [4096, 8192), where sums round to multiples of 2^-40.
                const double ulp = 0x1p-40;
                c.m.c0 = floor((0.25 + unit() * 0.75) / ulp) * ulp + (0.25 + unit() * 0.5) * ulp;
                c.m.c1 = scale(-15, -12);
                c.m.c3 = scale(-15, -3);
                c.m.c4 = scale(-15, -1);
                const double drift = static_cast<double>(additions) * ulp;
                const double end_x = c.limits.xMax + (coin() ? 0.5 : 1.0) + (unit() - 0.5) * 2 * drift;
                const double rows_down = static_cast<double>(c.yFirst);
                c.m.c2 = (end_x - additions * c.m.c0) - first * c.m.c0 - rows_down * c.m.c1;
                c.m.c5 = c.limits.yMax * 0.5 - first * c.m.c3 - rows_down * c.m.c4;
                break;
            }
            case 4: {  // far outside, beyond int32, up to overflow
                const double far = scale(0, coin() ? 12 : 307);
                c.m = {scale(-3, coin() ? 3 : 306), scale(-3, 3), far, scale(-3, 3), scale(-3, 3),
                       coin() ? far : unit() * c.limits.yMax};
                add_spans(c, rows, coin() ? -2147483647 : -100, coin() ? 2147483600 : 100, 40);
                break;
            }
            default:  // steep: cells jump by whole pixels
                c.m = {scale(-1, 2), scale(-3, 1), unit() * (c.limits.xMax + 2) - 1,
                       scale(-1, 2), scale(-3, 1), unit() * (c.limits.yMax + 2) - 1};
                add_spans(c, rows, -10, 30, 12);
                break;
        }
        if (integer(0, 15) == 0) c.m.c0 = coin() ? 0.0 : -0.0;
        if (integer(0, 15) == 0) c.m.c3 = coin() ? 0.0 : -0.0;
        return c;
    }

private:
    int64_t integer(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng_); }
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }
    bool coin() { return (rng_() & 1) != 0; }
    // A random sign times 10 to a power in [lo, hi).
    double scale(double lo, double hi) { return (coin() ? 1 : -1) * pow(10.0, lo + unit() * (hi - lo)); }
    // A position where some cell rule changes cell, or an end of the image.
    double edge(int32_t max) {
        const double edges[] = {-1.5, -0.5, 0.0, max - 0.5, static_cast<double>(max), max + 0.5, max + 1.0};
        return edges[integer(0, 6)];
    }
    // An end of a walk of `additions` steps of `step` that lies as far from
    // an edge as the walk's rounding can carry it, or up to 1e-9 away.
    double near_edge(int32_t max, int64_t additions, double step) {
        const double at = edge(max);
        if (coin()) return at + scale(-14, -9);
        const double rounding = sqrt(static_cast<double>(additions)) * 0x1p-52 * (fabs(at) + additions * fabs(step));
        return at + (unit() - 0.5) * 8 * rounding;
    }
    void add_spans(CheckCase& c, int rows, int64_t lo, int64_t hi, int64_t longest) {
        for (int r = 0; r < rows; ++r) {
            const int64_t first = integer(lo, hi);
            const int64_t last = first + integer(-3, longest);
            c.spans.push_back(WarpRowSpan{static_cast<int32_t>(first),
                                          static_cast<int32_t>(last > INT32_MAX ? INT32_MAX : last)});
        }
    }

    std::mt19937 rng_;
};

class NearestSpanCheck : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(NearestSpanCheck);

// The engines' check of nearest spans: a row in which some pixel's cell
// leaves the image is emptied, every other row is kept as it was. The rows
// of this map run along x from sx = -1.6 + 0.7y in steps of 1.1 on row y.
TEST_P(NearestSpanCheck, EmptiesExactlyTheRowsWhoseCellsLeaveTheImage) {
    const AffineCoeffs inverse{1.1, 0.7, -1.6, 0, 1, 0};
    struct Case {
        const char* what;
        int32_t format;
        int32_t first, last;  // the same columns on every row
        bool sse2_kept[4], vector_kept[4];
    };
    const Case cases[] = {
        // u8 (cells trunc(s + 0.5)), xMax 2: row 0 starts at -1.6 (cell -1); row 1 runs
        // -0.9, 0.2, 1.3 (cells 0, 0, 1); row 2 runs -0.2, 0.9, 2.0 (0, 1, 2); row 3 runs
        // 0.5, 1.6, 2.7 (1, 2, 3).
        {"u8 1ch", 0, 0, 2, {false, true, true, false}, {false, true, true, false}},
        // f64: SSE2 trunc(s + 0.5) as above; vector round half even: -1.6 gives -2, -0.9
        // gives -1 (row 1 out), 0.5 gives 0 and 2.7 gives 3.
        {"f64 1ch", 24, 0, 2, {false, true, true, false}, {false, false, true, false}},
        // Columns 1..2 only: row 0 runs -0.5, 0.6 (cells 0, 1).
        {"u8 1ch, columns 1..2", 0, 1, 2, {true, true, true, false}, {true, true, true, false}},
    };
    const auto check = QMV_PER_BUILD(rows_keep_nearest_cells_inside);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<WarpRowSpan> spans(4, WarpRowSpan{c.first, c.last});
        check[build.index](c.format, spans.data(), 0, 3, &inverse, SourceLimits{2, 5});
        const bool* kept = build.index == 0 ? c.sse2_kept : c.vector_kept;
        for (int32_t y = 0; y < 4; ++y) {
            if (kept[y]) {
                EXPECT_EQ(spans[y].first, c.first) << y;
                EXPECT_EQ(spans[y].last, c.last) << y;
            } else {
                EXPECT_LT(spans[y].last, spans[y].first) << y;
            }
        }
    }
}

TEST_P(NearestSpanCheck, EmptiesTheRowsTheWalkOverEveryPositionEmpties) {
    const auto check = QMV_PER_BUILD(rows_keep_nearest_cells_inside);
    const int32_t formats[] = {0, 8, 16, 24};  // u8, f32, u16, f64 (1ch: the check looks at the type only)
    CaseMaker maker(14);
    int64_t emptied = 0, kept = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const CheckCase c = maker.make(trial % 6);
        const int32_t yLast = c.yFirst + static_cast<int32_t>(c.spans.size()) - 1;
        for (int32_t format : formats) {
            std::vector<WarpRowSpan> expected = c.spans, spans = c.spans;
            reference_check(format == 24, build.index == 0, expected.data(), c.yFirst, yLast, c.m, c.limits);
            check[build.index](format, spans.data(), c.yFirst, yLast, &c.m, c.limits);
            for (size_t r = 0; r < spans.size(); ++r) {
                ASSERT_TRUE(spans[r].first == expected[r].first && spans[r].last == expected[r].last)
                    << "trial " << trial << " format " << format << " row " << r << ": kept "
                    << (spans[r].last >= spans[r].first) << ", the walk " << (expected[r].last >= expected[r].first);
                if (c.spans[r].last >= c.spans[r].first) ++(expected[r].last >= expected[r].first ? kept : emptied);
            }
        }
    }
    // Both outcomes are well represented, so neither can pass by default.
    EXPECT_GT(emptied, kept / 10);
    EXPECT_GT(kept, emptied / 10);
}

}  // namespace
}  // namespace qmv
