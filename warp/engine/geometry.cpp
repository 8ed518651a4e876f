// Coverage geometry: mapped rectangles, convexity, clipping and scan
// conversion (see geometry.h). Every product, difference and quotient below
// is its own double operation in the order written; the spans depend on it.
#include "warp/engine/geometry.h"

#include <math.h>
#include <stdint.h>

#include "warp/buffers.h"
#include "warp/build.h"
#include "warp/convert.h"

QMV_BUILD_BEGIN

namespace {

// A column whose position lies less than this outside a span boundary is
// still covered.
constexpr double kColumnTolerance = 1e-13;

// Rounding of a crossing: the few double operations that form it err by at
// most this many times the sum of the magnitudes of its base coordinate and
// of its distance from the base (in pixels).
constexpr double kCrossingErrorScale = 0x1p-50;
// A crossing formed from the edge's first end, the classic order, is kept
// when its error bound is this small (well below any column boundary the
// scan can tell apart). Only edges whose first end lies some 2^34 pixels
// away ever go past it.
constexpr double kCrossingKeptError = 0x1p-16;
// Past this error bound (in pixels) even the crossing formed from the end
// nearer the line cannot be placed on a pixel: doubles do not resolve the
// polygon at the region.
constexpr double kCrossingResolution = 1.0;

struct Bounds {
    double min_x, max_x, min_y, max_y;
};

Bounds bounds_of(const PolyVertex* v, int32_t count) {
    Bounds b = {v[0].x, v[0].x, v[0].y, v[0].y};
    for (int32_t i = 1; i < count; ++i) {
        if (v[i].x < b.min_x) b.min_x = v[i].x;
        if (v[i].x > b.max_x) b.max_x = v[i].x;
        if (v[i].y < b.min_y) b.min_y = v[i].y;
        if (v[i].y > b.max_y) b.max_y = v[i].y;
    }
    return b;
}

void copy_vertices(const PolyVertex* from, PolyVertex* to, int32_t count) {
    for (int32_t i = 0; i < count; ++i) to[i] = from[i];
}

void quad_to_polygon(const WarpQuad* quad, PolyVertex* poly) {
    poly[0] = {quad->x0, quad->y0};
    poly[1] = {quad->x1, quad->y1};
    poly[2] = {quad->x2, quad->y2};
    poly[3] = {quad->x3, quad->y3};
}

// The crossing of the edge from `base` to `other` with the line y = line
// (kAlongY) or x = line, formed from `base`, and a bound of its rounding.
struct Crossing {
    double at;
    double error;
};

template <bool kAlongY>
Crossing crossing_from(const PolyVertex& base, const PolyVertex& other, double line) {
    if constexpr (kAlongY) {
        const double run = ((line - base.y) * (other.x - base.x)) / (other.y - base.y);
        return {run + base.x, kCrossingErrorScale * (fabs(base.x) + fabs(run))};
    } else {
        const double run = ((line - base.x) * (other.y - base.y)) / (other.x - base.x);
        return {run + base.y, kCrossingErrorScale * (fabs(base.y) + fabs(run))};
    }
}

// One Sutherland-Hodgman pass. kAlongY: the line is y = line (else
// x = line); kKeepAbove: the kept side is coordinate >= line (else <=).
// A convex polygon gains at most one vertex per pass; the guard keeps any
// input, however malformed, inside the arrays: at most kPolyCapacity - 1
// vertices go in (room for the closing copy) and come out.
//
// A crossing is formed from the edge's first end; when that end lies so far
// away that the result would keep no digit at the region (a map of huge
// scale), it is formed again from the end nearer the line. Either way it is
// clamped between the ends of its edge, where the exact crossing lies, so
// the passes never move a vertex outside the polygon's bounds, and the
// crossings with the x lines (after the y lines) lie on the region's
// boundary. False when a crossing that may lie within low..high, the
// line's extent in the region, cannot be placed within a pixel; one
// certainly beyond it is cut off by a later pass, from its nearer end.
// The caller reports clip_unresolved for a false pass.
template <bool kAlongY, bool kKeepAbove>
bool clip_pass(PolyVertex* in, PolyVertex* out, int32_t* count, double extreme, int32_t line_index, double low,
               double high) {
    const double line = static_cast<double>(line_index);
    int32_t n = *count;
    if (n < 0) n = 0;
    if (n > kPolyCapacity - 1) n = kPolyCapacity - 1;
    const bool all_kept = kKeepAbove ? extreme >= line : extreme <= line;
    if (all_kept) {
        copy_vertices(in, out, n);
        *count = n;
        return true;
    }
    if (n == 0) {
        *count = 0;
        return true;
    }
    auto coord = [](const PolyVertex& v) { return kAlongY ? v.y : v.x; };
    auto free_coord = [](const PolyVertex& v) { return kAlongY ? v.x : v.y; };
    auto strictly_kept = [&](double c) { return kKeepAbove ? c > line : c < line; };
    auto strictly_out = [&](double c) { return kKeepAbove ? c < line : c > line; };
    bool resolved = true;
    int32_t j = 0;
    auto emit = [&](const PolyVertex& v) {
        if (j < kPolyCapacity - 1) out[j++] = v;
    };
    in[n] = in[0];
    for (int32_t i = 1; i <= n; ++i) {
        const PolyVertex prev = in[i - 1];
        const PolyVertex cur = in[i];
        const double p = coord(prev);
        const double c = coord(cur);
        if (!strictly_kept(p) && strictly_out(c)) continue;
        if (c == line) {
            emit(cur);
        } else if (!strictly_out(p) && !strictly_out(c)) {
            emit(cur);
        } else {
            Crossing at = crossing_from<kAlongY>(prev, cur, line);
            if (!(at.error <= kCrossingKeptError)) {
                if (fabs(line - c) < fabs(line - p)) {
                    const Crossing nearer = crossing_from<kAlongY>(cur, prev, line);
                    if (nearer.error < at.error) at = nearer;
                }
                const bool may_lie_within = at.at - at.error <= high && at.at + at.error >= low;
                if (!(at.error <= kCrossingResolution) && may_lie_within) resolved = false;
            }
            const double a = free_coord(prev), b = free_coord(cur);
            const double first_end = a < b ? a : b, last_end = a < b ? b : a;
            if (at.at < first_end) at.at = first_end;
            if (at.at > last_end) at.at = last_end;
            PolyVertex crossing;
            if constexpr (kAlongY) {
                crossing = {at.at, line};
            } else {
                crossing = {line, at.at};
            }
            emit(crossing);
            if (strictly_kept(c)) emit(cur);
        }
    }
    *count = j;
    return resolved;
}

// A whole column position as int32, saturated at both ends (a NaN gives
// INT32_MIN); the same as the plain conversion inside int32.
int32_t saturated_column(double whole) {
    if (whole >= 2147483647.0) return INT32_MAX;
    return trunc_to_int32(whole);
}

// One chain of the scan: its current edge from (xs, ys) with the slope
// dx/dy, ending at vertex `end`; `step` is +1 (forward) or -1 (backward).
struct Chain {
    int32_t end;
    int32_t step;
    double xs, ys, slope;
};

// Where a chain's current edge, ending at `end`, crosses row y. An edge
// whose slope overflows (its height a few subnormals beside its run, which
// only happens at row 0) would give infinity or 0 × infinity there; its
// crossing is formed from the fraction of its height instead, between its
// ends.
double edge_x_at(const Chain& chain, const PolyVertex& end, double y) {
    const double x = (y - chain.ys) * chain.slope + chain.xs;
    if (is_finite(x)) return x;
    double t = (y - chain.ys) / (end.y - chain.ys);
    if (!(t > 0.0)) t = 0.0;
    if (t > 1.0) t = 1.0;
    return t * (end.x - chain.xs) + chain.xs;
}

}  // namespace

void map_rect_corners(const AffineCoeffs* map, int32_t x0, int32_t y0, int32_t x1, int32_t y1, WarpQuad* out) {
    const AffineCoeffs m = *map;
    auto map_x = [&](double x, double y) { return (m.c0 * x + m.c1 * y) + m.c2; };
    auto map_y = [&](double x, double y) { return (m.c3 * x + m.c4 * y) + m.c5; };
    const double left = x0, top = y0, right = x1, bottom = y1;
    out->x0 = map_x(left, top);
    out->y0 = map_y(left, top);
    out->x1 = map_x(right, top);
    out->y1 = map_y(right, top);
    out->x2 = map_x(right, bottom);
    out->y2 = map_y(right, bottom);
    out->x3 = map_x(left, bottom);
    out->y3 = map_y(left, bottom);
}

int32_t map_roi_to_quad(int32_t x, int32_t y, int32_t width, int32_t height, WarpQuad* out, const AffineCoeffs* map) {
    if (x < 0 || y < 0 || width <= 0 || height <= 0) return status_size_error;
    // The far corner must be an int32 column and row.
    const int64_t right = static_cast<int64_t>(x) + width - 1;
    const int64_t bottom = static_cast<int64_t>(y) + height - 1;
    if (right > INT32_MAX || bottom > INT32_MAX) return status_size_error;
    map_rect_corners(map, x, y, static_cast<int32_t>(right), static_cast<int32_t>(bottom), out);
    const int32_t check = check_quad(out);
    if (check == quad_degenerate || check == quad_not_convex) return status_bad_coefficients;
    return status_ok;
}

int32_t check_quad(const WarpQuad* quad) {
    const double x0 = quad->x0, y0 = quad->y0, x1 = quad->x1, y1 = quad->y1;
    const double x2 = quad->x2, y2 = quad->y2, x3 = quad->x3, y3 = quad->y3;
    const double k3 = (x3 - x2) * (y0 - y3) - (x0 - x3) * (y3 - y2);
    const double k0 = (x0 - x3) * (y1 - y0) - (y0 - y3) * (x1 - x0);
    const double k1 = (x1 - x0) * (y2 - y1) - (y1 - y0) * (x2 - x1);
    const double k2 = (y3 - y2) * (x2 - x1) - (x3 - x2) * (y2 - y1);
    if (k0 == 0.0 || k1 == 0.0 || k2 == 0.0 || k3 == 0.0) return quad_degenerate;
    // A NaN or infinite vertex (or a corner product that overflows to one)
    // gives no usable sign; such a quadrilateral is treated as degenerate so
    // that no caller clips or scans it.
    if (!is_finite(k0) || !is_finite(k1) || !is_finite(k2) || !is_finite(k3)) return quad_degenerate;
    const bool turn = k3 > 0.0;
    if ((k0 > 0.0) != turn || (k1 > 0.0) != turn || (k2 > 0.0) != turn) return quad_not_convex;
    return turn ? 1 : 0;
}

void clip_polygon_to_rect(PolyVertex* poly, PolyVertex* work, int32_t* count, int32_t left, int32_t top,
                          int32_t right, int32_t bottom) {
    if (*count <= 0) {
        *count = 0;
        return;
    }
    if (*count > kPolyCapacity - 1) *count = kPolyCapacity - 1;
    const Bounds b = bounds_of(poly, *count);
    const double l = left, t = top, r = right, btm = bottom;
    if (t > b.max_y || b.min_y > btm || l > b.max_x || b.min_x > r) {
        *count = 0;
        return;
    }
    if (b.max_y <= btm && b.min_y >= t && b.max_x <= r && b.min_x >= l) {
        copy_vertices(poly, work, *count);
        return;
    }
    if (!clip_pass<true, true>(poly, work, count, b.min_y, top, l, r) ||
        !clip_pass<true, false>(work, poly, count, b.max_y, bottom, l, r) ||
        !clip_pass<false, true>(poly, work, count, b.min_x, left, t, btm) ||
        !clip_pass<false, false>(work, poly, count, b.max_x, right, t, btm)) {
        *count = clip_unresolved;
        return;
    }
    int32_t n = *count;
    int32_t i = 1;
    while (i < n) {
        if (poly[i].x == poly[i - 1].x && poly[i].y == poly[i - 1].y) {
            for (int32_t k = i; k + 1 < n; ++k) poly[k] = poly[k + 1];
            --n;
        } else {
            ++i;
        }
    }
    *count = n;
}

void scan_convex_polygon(const PolyVertex* v, int32_t count, int32_t orientation, WarpRowSpan* spans) {
    if (count <= 0) return;
    int32_t top_vertex = 0;
    for (int32_t i = 1; i < count; ++i) {
        if (v[i].y < v[top_vertex].y) top_vertex = i;
    }
    const int32_t row0 = ceil_to_int32(v[top_vertex].y);
    if (count == 1) {
        spans[0] = {floor_to_int32(v[0].x), floor_to_int32(v[0].x)};
        return;
    }
    {
        const double xa = v[0].x, xb = v[1].x;
        spans[0] = {ceil_to_int32(xa < xb ? xa : xb), floor_to_int32(xa > xb ? xa : xb)};
    }
    auto neighbour = [count](int32_t index, int32_t step) {
        const int32_t n = index + step;
        return n == count ? 0 : n < 0 ? count - 1 : n;
    };
    Chain forward = {top_vertex, +1, 0.0, 0.0, 0.0};
    Chain backward = {top_vertex, -1, 0.0, 0.0, 0.0};
    // False when a horizontal edge leads onto the other chain's end: the
    // polygon is done.
    auto advance = [&](Chain& chain, const Chain& other) {
        int32_t e = chain.end;
        int32_t n = neighbour(e, chain.step);
        while (v[n].y - v[e].y == 0.0) {
            if (n == other.end) return false;
            e = n;
            n = neighbour(n, chain.step);
        }
        chain.xs = v[e].x;
        chain.ys = v[e].y;
        chain.slope = (v[n].x - v[e].x) / (v[n].y - v[e].y);
        chain.end = n;
        return true;
    };
    int64_t row = row0;
    // Each round moves at least one chain on by a vertex, and the chains meet
    // after count moves; the bound only matters for malformed polygons.
    for (int32_t round = 0; round < 2 * count + 2; ++round) {
        if (v[forward.end].y >= v[backward.end].y) {
            const double left_behind = v[backward.end].y;
            if (!advance(backward, forward)) return;
            if (left_behind >= v[forward.end].y && !advance(forward, backward)) return;
        } else {
            if (!advance(forward, backward)) return;
        }
        const double lower_end = v[forward.end].y < v[backward.end].y ? v[forward.end].y : v[backward.end].y;
        const int64_t stop = floor_to_int32(lower_end);
        for (int64_t r = row; r <= stop; ++r) {
            const double y = static_cast<double>(r);
            const double xb = edge_x_at(backward, v[backward.end], y);
            const double xf = edge_x_at(forward, v[forward.end], y);
            const double left = orientation == 1 ? xb : xf;
            const double right = orientation == 1 ? xf : xb;
            int32_t first = saturated_column(ceil(left));
            if (first > INT32_MIN && (left + 1.0) - first < kColumnTolerance) first -= 1;
            int32_t last = saturated_column(floor(right));
            if (last < INT32_MAX && (1.0 - right) + last < kColumnTolerance) last += 1;
            spans[r - row0] = {first, last};
        }
        row = stop + 1;
        if (forward.end == backward.end) return;
    }
}

int32_t build_polygon_spans(const PolyVertex* poly, int32_t count, int32_t left, int32_t top, int32_t right,
                            int32_t bottom, int32_t orientation, WarpRowSpan** spans, int32_t* yFirst,
                            int32_t* yLast) {
    *spans = nullptr;
    if (count <= 0) return 0;
    const Bounds b = bounds_of(poly, count);
    *yFirst = ceil_to_int32(b.min_y);
    *yLast = floor_to_int32(b.max_y);
    const int64_t rows = static_cast<int64_t>(*yLast) - *yFirst + 1;
    if (rows <= 0) return 0;
    if (floor_to_int32(b.max_x) < ceil_to_int32(b.min_x)) return 0;
    // Two int32 per row; a count past int32 is a block that cannot be taken.
    if (2 * rows > INT32_MAX) return 0;
    int32_t* block = buffer_alloc_int32(static_cast<int32_t>(2 * rows));
    if (!block) return 0;
    WarpRowSpan* rows_out = reinterpret_cast<WarpRowSpan*>(block);
    // A convex polygon fills every row once, inside the region. The empty
    // preset and the clamp only keep the kernels inside the region should
    // rounding ever leave a row unfilled or a column a whole pixel beyond.
    for (int64_t i = 0; i < rows; ++i) rows_out[i] = {0, -1};
    scan_convex_polygon(poly, count, orientation, rows_out);
    for (int64_t i = 0; i < rows; ++i) {
        const int64_t y = *yFirst + i;
        WarpRowSpan& span = rows_out[i];
        if (y < top || y > bottom) {
            span = {0, -1};
            continue;
        }
        if (span.first < left) span.first = left;
        if (span.last > right) span.last = right;
    }
    *spans = rows_out;
    return 1;
}

int32_t build_row_spans(const WarpQuad* quad, int32_t left, int32_t top, int32_t right, int32_t bottom,
                        int32_t orientation, WarpRowSpan** spans, int32_t* yFirst, int32_t* yLast) {
    *spans = nullptr;
    PolyVertex poly[kPolyCapacity];
    PolyVertex work[kPolyCapacity];
    int32_t count = 4;
    quad_to_polygon(quad, poly);
    clip_polygon_to_rect(poly, work, &count, left, top, right, bottom);
    if (count == clip_unresolved) return clip_unresolved;
    return build_polygon_spans(poly, count, left, top, right, bottom, orientation, spans, yFirst, yLast);
}

QMV_BUILD_END
