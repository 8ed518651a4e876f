// The u8 1ch and 3ch linear members, whose row-window path (vector builds)
// and pixel path must give the bytes of one per-pixel rule, against that
// rule written out pixel by pixel: the row walk, the cell and its edge
// rule, positions at or beyond a pixel outside taken on the edge, Q14
// weights rounded to even, and the two integer passes.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>

#include <random>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/warp/kernels/kernel_calls.h"
#include "tests/warp/warp_image.h"

namespace qmv {
namespace {

using testing::RowOrder;
using testing::SpanRows;
using testing::WarpImage;

// Cell and Q14 weight of one axis, the scalar rule.
void reference_axis(double s, int32_t last, int32_t* cell, int32_t* weight) {
    double a = s > -1.0 ? s : 0.0;
    a = a < last + 1.0 ? a : static_cast<double>(last);
    int32_t i = static_cast<int32_t>(a);
    if (i == last) i = last - 1;
    double w = nearbyint((a - i) * 16384.0);
    w = w < 0.0 ? 0.0 : w > 16384.0 ? 16384.0 : w;
    *cell = i;
    *weight = static_cast<int32_t>(w);
}

// The destination as the rule writes it: `expected` holds the pixels
// outside the spans as they were.
void reference_rows(const WarpImage& src, WarpImage& expected, const SpanRows& rows, const AffineCoeffs& m) {
    double base_x = rows.yFirst * m.c1 + m.c2, base_y = rows.yFirst * m.c4 + m.c5;
    for (size_t r = 0; r < rows.spans.size(); ++r, base_x += m.c1, base_y += m.c4) {
        const WarpRowSpan span = rows.spans[r];
        if (span.last < span.first) continue;
        double sx = span.first * m.c0 + base_x, sy = span.first * m.c3 + base_y;
        for (int32_t x = span.first; x <= span.last; ++x, sx += m.c0, sy += m.c3) {
            int32_t ix, iy, wx, wy;
            reference_axis(sx, src.width - 1, &ix, &wx);
            reference_axis(sy, src.height - 1, &iy, &wy);
            for (int32_t c = 0; c < src.channels; ++c) {
                const int32_t p00 = static_cast<int32_t>(src.get(c, ix, iy));
                const int32_t p01 = static_cast<int32_t>(src.get(c, ix + 1, iy));
                const int32_t p10 = static_cast<int32_t>(src.get(c, ix, iy + 1));
                const int32_t p11 = static_cast<int32_t>(src.get(c, ix + 1, iy + 1));
                const int32_t top = (p00 * (16384 - wx) + p01 * wx) >> 8;
                const int32_t bottom = (p10 * (16384 - wx) + p11 * wx) >> 8;
                expected.set(c, x, rows.yFirst + static_cast<int32_t>(r),
                             (top * (16384 - wy) + bottom * wy + 0x80000) >> 20);
            }
        }
    }
}

enum class MapKind {
    page_turn,       // a few degrees either way, scale about 1
    any_turn,        // any angle, scale 0.3 to 3
    far_shrink,      // a region shrunk far below one pixel
    steep,           // many source pixels per destination pixel
    shear,           // independent coefficients
    fraction_edges,  // translations whose fractions round to 0, to 16384 and to ties
};
constexpr MapKind kMapKinds[] = {MapKind::page_turn, MapKind::any_turn,      MapKind::far_shrink,
                                 MapKind::steep,     MapKind::shear,          MapKind::fraction_edges};

enum class SpanKind { inside, inside_exactly, whole_rows, pieces };

struct Trial {
    int32_t sw, sh, dw, dh, y_first;
    RowOrder order;  // of the source rows
    AffineCoeffs map;
    SpanRows rows;
};

Trial random_trial(std::mt19937& rng, MapKind kind, SpanKind spans) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto pick = [&](std::initializer_list<int32_t> list) { return *(list.begin() + rng() % list.size()); };
    Trial t;
    t.sw = rng() % 4 == 0 ? pick({2, 3, 5, 6, 7, 15, 16, 17}) : 2 + static_cast<int32_t>(rng() % 90);
    t.sh = 2 + static_cast<int32_t>(rng() % 30);
    if (rng() % 16 == 0) t.sw = 150 + static_cast<int32_t>(rng() % 200), t.sh = 40 + static_cast<int32_t>(rng() % 40);
    t.dw = 1 + static_cast<int32_t>(rng() % (t.sw + 20));
    t.dh = 1 + static_cast<int32_t>(rng() % 14);
    t.y_first = static_cast<int32_t>(rng() % 3);
    t.order = rng() % 4 == 0 ? RowOrder::bottom_up : RowOrder::top_down;
    const double sign = rng() % 2 ? 1.0 : -1.0;
    auto turn = [&](double degrees, double scale) {
        return testing::turn_about_centre(degrees, scale, t.sw, t.sh, t.dw, t.dh + t.y_first);
    };
    switch (kind) {
        case MapKind::page_turn:
            t.map = turn(sign * pick({1, 2, 3, 4, 7}) * (0.5 + unit(rng)), 0.97 + 0.06 * unit(rng));
            break;
        case MapKind::any_turn: t.map = turn(360 * unit(rng), 0.3 + 2.7 * unit(rng)); break;
        case MapKind::far_shrink: {
            const double tiny = pow(10.0, -3 - 5 * unit(rng));
            t.map = {tiny * sign, tiny * unit(rng), unit(rng) * (t.sw - 1), -tiny * unit(rng), tiny,
                     unit(rng) * (t.sh - 1)};
            break;
        }
        case MapKind::steep: t.map = turn(360 * unit(rng), 0.04 + 0.2 * unit(rng)); break;
        case MapKind::shear:
            t.map = {2 * unit(rng) - 1, 2 * unit(rng) - 1, t.sw * unit(rng), 2 * unit(rng) - 1, 2 * unit(rng) - 1,
                     t.sh * unit(rng)};
            break;
        case MapKind::fraction_edges: {
            const double fractions[] = {0.0, 1.0 / 32768, 3.0 / 32768, 0.5, 1 - 1.0 / 32768, 1 - 3.0 / 32768,
                                        1 - 0x1p-20, 0x1p-20, 1 - 1.0 / 16384, 1 - 1.0 / 16384 + 0x1p-30};
            const double fx = fractions[rng() % 10], fy = fractions[rng() % 10];
            const double along = rng() % 3 == 0 ? 1.0 : 1.0 + (unit(rng) - 0.5) * 1e-9;
            t.map = {along, 0.0, static_cast<double>(rng() % t.sw) - 1 + fx, 0.0, 1.0,
                     static_cast<double>(rng() % t.sh) - 1 - t.y_first + fy};
            break;
        }
    }
    const int32_t rows_walked = t.dh;
    switch (spans) {
        case SpanKind::inside:
        case SpanKind::inside_exactly: {
            const SpanRows all = testing::spans_inside(t.map, t.dw, t.y_first + rows_walked, t.sw - 1, t.sh - 1,
                                                       spans == SpanKind::inside ? 1e-9 : 0.0);
            t.rows = SpanRows(t.y_first, std::vector<WarpRowSpan>(all.spans.begin() + t.y_first, all.spans.end()));
            break;
        }
        case SpanKind::whole_rows:
            t.rows = SpanRows(t.y_first, std::vector<WarpRowSpan>(rows_walked, WarpRowSpan{0, t.dw - 1}));
            break;
        case SpanKind::pieces: {
            std::vector<WarpRowSpan> pieces;
            for (int32_t r = 0; r < rows_walked; ++r) {
                const int32_t a = static_cast<int32_t>(rng() % t.dw), b = static_cast<int32_t>(rng() % t.dw);
                pieces.push_back(rng() % 5 == 0 ? WarpRowSpan{1, 0} : WarpRowSpan{a < b ? a : b, a < b ? b : a});
            }
            t.rows = SpanRows(t.y_first, pieces);
            break;
        }
    }
    return t;
}

class LinearU8Paths : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(LinearU8Paths);

// The source of a trial, samples from `seed`, no padding (the sanitizer
// build sees any read past the last row), and the destination as the rule
// leaves it, bytes outside the spans as they were.
struct TrialImages {
    WarpImage src, expected;
    TrialImages(const Trial& t, int32_t layout, unsigned seed)
        : src(make_pixel_format(type_u8, layout), t.sw, t.sh, 0, 0, t.order),
          expected(testing::kernel_image(type_u8, layout, t.dw, t.y_first + t.dh, 0x5A, 5)) {
        src.fill([&](int32_t k, int32_t x, int32_t y) {
            return static_cast<double>((static_cast<unsigned>(x * 7919 + y * 104729 + k * 31) * 2654435761u ^ seed) >>
                                       24);
        });
        reference_rows(src, expected, t.rows, t.map);
    }
};

// Random maps and spans of every kind, both layouts: every destination byte
// as the rule gives it, and nothing outside the spans touched.
TEST_P(LinearU8Paths, GiveThePerPixelRuleOnRandomMaps) {
    std::mt19937 rng(1405);
    const SpanKind span_kinds[] = {SpanKind::inside, SpanKind::inside_exactly, SpanKind::whole_rows, SpanKind::pieces};
    int trial_number = 0;
    for (int round = 0; round < 25; ++round) {
        for (MapKind kind : kMapKinds) {
            for (SpanKind spans : span_kinds) {
                const Trial t = random_trial(rng, kind, spans);
                ++trial_number;
                for (int32_t layout : {layout_1ch, layout_3ch}) {
                    TrialImages images(t, layout, static_cast<unsigned>(rng()));
                    WarpImage got = testing::kernel_image(type_u8, layout, t.dw, t.y_first + t.dh, 0x5A, 5);
                    testing::run_kernel(testing::table_kernel(build.index, type_u8, layout, linear), images.src, got,
                                        t.rows, t.map);
                    ASSERT_TRUE(got.same_bytes(images.expected))
                        << testing::layout_name(layout) << " trial " << trial_number << " map kind "
                        << static_cast<int>(kind) << " spans " << static_cast<int>(spans) << " source " << t.sw
                        << "x" << t.sh << (t.order == RowOrder::bottom_up ? " bottom-up" : "") << " destination "
                        << t.dw << "x" << t.dh;
                }
            }
        }
    }
}

// A page-sized turn by 3.5 degrees either way, the case the page rotation
// makes: long spans whose groups cross source rows, start near column 0
// and end near the last column. And a small page turned by 3.5 degrees
// about a point off its corner, its spans kept 1e-9 inside (1ch only).
TEST_P(LinearU8Paths, GiveThePerPixelRuleOnPageTurns) {
    struct PageTurn {
        double degrees;
        AffineCoeffs m;
        int32_t sw, sh, dw, dh;
        double margin;  // how far inside the source the spans keep
        std::vector<int32_t> layouts;
    };
    std::vector<PageTurn> turns;
    for (double degrees : {3.5, -3.5, 176.5}) {
        const int32_t sw = 211, sh = 157;
        const double a = degrees * 3.14159265358979323846 / 180;
        const int32_t dw = static_cast<int32_t>(sw * fabs(cos(a)) + sh * fabs(sin(a))) + 1;
        const int32_t dh = static_cast<int32_t>(sh * fabs(cos(a)) + sw * fabs(sin(a))) + 1;
        turns.push_back({degrees, testing::turn_about_centre(degrees, 1.0, sw, sh, dw, dh), sw, sh, dw, dh, 0.0,
                         {layout_1ch, layout_3ch}});
    }
    const double a = 3.5 * 3.14159265358979323846 / 180;
    turns.push_back({3.5, {cos(a), sin(a), -2.3, -sin(a), cos(a), 1.7}, 31, 23, 36, 30, 1e-9, {layout_1ch}});
    for (const PageTurn& t : turns) {
        const SpanRows rows = testing::spans_inside(t.m, t.dw, t.dh, t.sw - 1, t.sh - 1, t.margin);
        for (int32_t layout : t.layouts) {
            SCOPED_TRACE(testing::layout_name(layout));
            WarpImage src(make_pixel_format(type_u8, layout), t.sw, t.sh, 0);
            src.fill([](int32_t k, int32_t x, int32_t y) { return static_cast<double>((x * x * 7 + y * 13 + k * 101) % 256); });
            WarpImage expected = testing::kernel_image(type_u8, layout, t.dw, t.dh, 0xFF, 0);
            reference_rows(src, expected, rows, t.m);
            WarpImage got = testing::kernel_image(type_u8, layout, t.dw, t.dh, 0xFF, 0);
            testing::run_kernel(testing::table_kernel(build.index, type_u8, layout, linear), src, got, rows, t.m);
            EXPECT_TRUE(got.same_bytes(expected)) << t.degrees << " degrees, source " << t.sw << "x" << t.sh;
        }
    }
}

}  // namespace
}  // namespace qmv
