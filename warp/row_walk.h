// The row walk of the warp row kernels: rows yFirst..yLast, each span from
// first to last, the inverse map evaluated by additions only.
//
//   RowBases, span_start     the row bases and the start of a span, the two
//                            pieces every walk is made of
//   for_each_span            every span that is not empty, with its start
//   walk_spans               every pixel of every span, one at a time
//   walk_span_runs           the same positions, handed over in runs
//   SpanInFlight, walk_row_pairs, walk_rest
//                            the same positions, two rows in flight: the
//                            rows come in pairs and a kernel walks both
//   WalkBounds, walked_position_bounds
//                            where a walk can have got to after n additions,
//                            for deciding about a row from its ends
//
// The row base starts at (yFirst*c1 + c2, yFirst*c4 + c5) and gains
// (c1, c4) after every row, empty rows included; the position of pixel
// `first` is (first*c0 + base.x, first*c3 + base.y), then it gains (c0, c3)
// per pixel. Each product and sum is its own double operation in exactly
// this order: the positions, and so the results, depend on it.
//
// Along one span the positions of an axis are monotone: fl(s + d) is never
// below s for d >= 0 and never above it for d <= 0, and infinities stay
// where they are. So whatever a monotone rule makes of the positions (a
// cell, a test against an interval), the pixels between a span's ends get
// values between those of the ends.
//
// The engines keep the positions inside the source rectangle up to
// rounding, but a map that shrinks a region far below one pixel magnifies
// the scan's column tolerance: positions can then lie whole pixels outside
// (tests/warp/engine has such a map). Every kernel keeps its reads inside
// the image for any position, as the linear kernels do.
#ifndef QMV_WARP_ROW_WALK_H
#define QMV_WARP_ROW_WALK_H

#include <emmintrin.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include "warp/build.h"
#include "warp/contract.h"

QMV_BUILD_BEGIN

// The bases of rows yFirst, yFirst + 1, ...: next() moves to the next row.
struct RowBases {
    double x, y;
    double step_x, step_y;

    RowBases(const AffineCoeffs& m, int32_t yFirst)
        : x(static_cast<double>(yFirst) * m.c1 + m.c2),
          y(static_cast<double>(yFirst) * m.c4 + m.c5),
          step_x(m.c1),
          step_y(m.c4) {}

    void next() {
        x += step_x;
        y += step_y;
    }
};

// The position of pixel `first` of the row with base `base`; with kBiased,
// `start_bias` is then added to both coordinates.
struct SpanStart {
    double x, y;
};
template <bool kBiased>
inline SpanStart span_start(const AffineCoeffs& m, const RowBases& base, int32_t first, double start_bias) {
    double sx = static_cast<double>(first) * m.c0 + base.x;
    double sy = static_cast<double>(first) * m.c3 + base.y;
    if constexpr (kBiased) {
        sx = sx + start_bias;
        sy = sy + start_bias;
    }
    return {sx, sy};
}

// Calls span_fn(row, span, start) for every span that is not empty, with
// the position of its first pixel; `start_bias` is added once to that
// start, after the base (nearest kernels add 0.5 there); with kBiased
// false nothing is added. The walks below are made of it.
template <bool kBiased, class Row, class SpanFn>
inline void for_each_span(Row& row, int32_t dstStep, int32_t yFirst, int32_t yLast, const WarpRowSpan* spans,
                          const AffineCoeffs& m, double start_bias, SpanFn&& span_fn) {
    if (static_cast<int64_t>(yLast) - yFirst < 0) return;
    RowBases base(m, yFirst);
    const int64_t rows = static_cast<int64_t>(yLast) - yFirst + 1;
    for (int64_t i = 0; i < rows; ++i) {
        const WarpRowSpan span = spans[i];
        if (span.last >= span.first) span_fn(row, span, span_start<kBiased>(m, base, span.first, start_bias));
        base.next();
        row.next_row(dstStep);
    }
}

// Calls pixel(row, x, sx, sy) for every pixel of every span.
template <bool kBiased, class Row, class PixelFn>
inline void walk_spans(Row& row, int32_t dstStep, int32_t yFirst, int32_t yLast, const WarpRowSpan* spans,
                       const AffineCoeffs* inverse, double start_bias, PixelFn&& pixel) {
    if (static_cast<int64_t>(yLast) - yFirst < 0) return;
    const AffineCoeffs m = *inverse;
    for_each_span<kBiased>(row, dstStep, yFirst, yLast, spans, m, start_bias,
                           [&](Row& at_row, WarpRowSpan span, SpanStart start) {
        double sx = start.x;
        double sy = start.y;
        for (int64_t x = span.first; x <= span.last; ++x) {
            pixel(at_row, static_cast<ptrdiff_t>(x), sx, sy);
            sx += m.c0;
            sy += m.c3;
        }
    });
}

// The same walk, handing the positions over in runs of up to kRun pixels of
// one span: run(row, x, count, sx, sy) with the positions of pixels
// x .. x + count - 1 in sx[0..count-1], sy[0..count-1]. The positions are
// the very values walk_spans produces (the same additions in the same
// order); a kernel can then work on a whole run at a time.
template <bool kBiased, int32_t kRun, class Row, class RunFn>
inline void walk_span_runs(Row& row, int32_t dstStep, int32_t yFirst, int32_t yLast, const WarpRowSpan* spans,
                           const AffineCoeffs* inverse, double start_bias, RunFn&& run) {
    if (static_cast<int64_t>(yLast) - yFirst < 0) return;
    const AffineCoeffs m = *inverse;
    alignas(32) double sx_run[kRun];
    alignas(32) double sy_run[kRun];
    for_each_span<kBiased>(row, dstStep, yFirst, yLast, spans, m, start_bias,
                           [&](Row& at_row, WarpRowSpan span, SpanStart start) {
        double sx = start.x;
        double sy = start.y;
        for (int64_t x = span.first; x <= span.last; x += kRun) {
            const int64_t left = static_cast<int64_t>(span.last) - x + 1;
            const int32_t count = left < kRun ? static_cast<int32_t>(left) : kRun;
            for (int32_t k = 0; k < count; ++k) {
                sx_run[k] = sx;
                sy_run[k] = sy;
                sx += m.c0;
                sy += m.c3;
            }
            run(at_row, static_cast<ptrdiff_t>(x), count, sx_run, sy_run);
        }
    });
}

// The part of a span still to be walked while its row is in flight: the
// destination row, the next pixel, how many pixels are left (0 for an empty
// span) and the next pixel's position, x in the low lane and y in the high
// lane of one vector. A lane adds as the scalar walk does, so adding `step`
// (c0, c3) once per pixel gives the very positions of walk_spans.
template <class Row>
struct SpanInFlight {
    Row row;
    ptrdiff_t x;
    int64_t left;
    __m128d at;

    // Moves on by n pixels whose positions the caller has formed from `at`
    // by the same additions, ending at `next`.
    void advance(int64_t n, __m128d next) {
        x += static_cast<ptrdiff_t>(n);
        left -= n;
        at = next;
    }
};

// The walk with two rows in flight: calls pair(a, b, step) for rows
// yFirst, yFirst + 1, then the next two, and so on (a last row alone comes
// with an empty b), `step` being (c0, c3). The call walks every pixel of
// both spans, one addition of `step` per pixel; with two rows' chains of
// additions in step with each other, neither waits on the other's.
template <bool kBiased, class Row, class PairFn>
inline void walk_row_pairs(Row& row, int32_t dstStep, int32_t yFirst, int32_t yLast, const WarpRowSpan* spans,
                           const AffineCoeffs* inverse, double start_bias, PairFn&& pair) {
    if (static_cast<int64_t>(yLast) - yFirst < 0) return;
    const AffineCoeffs m = *inverse;
    const __m128d step = _mm_set_pd(m.c3, m.c0);
    RowBases base(m, yFirst);
    const int64_t rows = static_cast<int64_t>(yLast) - yFirst + 1;
    const auto in_flight = [&](const Row& at_row, WarpRowSpan span) {
        const SpanStart start = span_start<kBiased>(m, base, span.first, start_bias);
        const int64_t left = span.last >= span.first ? static_cast<int64_t>(span.last) - span.first + 1 : 0;
        return SpanInFlight<Row>{at_row, static_cast<ptrdiff_t>(span.first), left, _mm_set_pd(start.y, start.x)};
    };
    for (int64_t i = 0; i < rows; i += 2) {
        SpanInFlight<Row> a = in_flight(row, spans[i]);
        base.next();
        row.next_row(dstStep);
        if (i + 1 < rows) {
            SpanInFlight<Row> b = in_flight(row, spans[i + 1]);
            base.next();
            row.next_row(dstStep);
            pair(a, b, step);
        } else {
            SpanInFlight<Row> none{a.row, 0, 0, a.at};
            pair(a, none, step);
        }
    }
}

// Walks what is left of a span pixel by pixel: pixel(row, x, position,
// more), `more` true when the span goes on after x (only then may the
// pixel's stores reach into pixel x + 1, which is written after it).
template <class Row, class PixelFn>
inline void walk_rest(SpanInFlight<Row>& span, __m128d step, PixelFn&& pixel) {
    __m128d at = span.at;
    for (int64_t k = 0; k < span.left; ++k) {
        pixel(span.row, span.x + static_cast<ptrdiff_t>(k), at, k + 1 < span.left);
        at = _mm_add_pd(at, step);
    }
    span.advance(span.left, at);
}

// Bounds of the position a walk reaches from `start` after `additions`
// additions of `step`: low <= reached <= high, unless a bound is not a
// finite number (then there is no bound). The estimate start +
// additions*step differs from the walk by the walk's roundings, each at
// most half a unit in the last place of a sum no larger than
// size = |start| + additions*|step| (to a factor below 1 + 2^-20 for any
// span of int32 pixels), and by its own two roundings: in all by less than
// (2*additions + 1) * 2^-53 * size. The room, 8*(additions + 3) * 2^-53 *
// (size + 1), is several times that, also after its own roundings and
// those of the two sums it goes into; the 1 covers sums below the normal
// range.
struct WalkBounds {
    double low, high;
};
inline WalkBounds walked_position_bounds(double start, double step, int64_t additions) {
    const double k = static_cast<double>(additions);
    const double reach = start + k * step;
    const double size = fabs(start) + k * fabs(step);
    const double room = (size + 1.0) * ((k + 3.0) * 0x1p-50);
    return {reach - room, reach + room};
}

QMV_BUILD_END

#endif  // QMV_WARP_ROW_WALK_H
