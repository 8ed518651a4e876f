// The nearest, linear and 4-point Lagrange cubic row kernels of one build
// for f64 samples in the six layouts (the f64 Catmull-Rom kernels are in
// warp/kernels/catmull_rom_kernel.h).
//
//   f64_nearest_row                        copy of the nearest source pixel
//   F64LinearAxis, f64_linear_axis, f64_linear_row
//                                          bilinear, unrounded, unclamped
//   cubic_window_origin, lagrange_weights, f64_cubic_pixel[_planar],
//   f64_cubic_row                          the cubic over a 4x4 window
//   RowKernel<nearest|linear|cubic, type_f64, L>
//                                          the family's table members
//
// Results are doubles stored as computed; the variants differ only in how
// a position becomes an index (and, for the cubic, in the weight forms and
// the association of the sums), each noted where it happens.
//
// The engines keep positions inside the source up to rounding, except
// under maps that shrink the whole region far below one destination pixel,
// where they can lie further out. Nearest reads the cell it finds (in
// nearest_cells.h), without the limits, and the engines leave out the rows
// that would reach outside; linear pins such a position to the border (the
// results for positions inside the image up to rounding are those of the
// rules below); the cubic window is kept inside the image by its origin
// rule. Linear and cubic return at once, reading and writing nothing, for a
// source smaller than their 2 x 2 or 4 x 4 taps (source_lacks_taps).
#ifndef QMV_WARP_KERNELS_F64_KERNELS_H
#define QMV_WARP_KERNELS_F64_KERNELS_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "warp/build.h"
#include "warp/contract.h"
#include "warp/convert.h"
#include "warp/kernels/catmull_rom_arith.h"
#include "warp/kernels/row_kernel.h"
#include "warp/nearest_cells.h"
#include "warp/pixel_access.h"
#include "warp/row_walk.h"

QMV_BUILD_BEGIN

template <ArithVariant V, int32_t L>
inline void f64_nearest_row(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                            int32_t yLast, const WarpRowSpan* spans, const AffineCoeffs* inverse,
                            SourceLimits) {
    using Lay = Layout<L>;
    if (yLast < yFirst) return;  // nothing read, not even the plane-address arrays
    const SourcePixels<double, L> source(src, srcStep);
    DestinationRow<double, L> row(dst);
    walk_spans<false>(row, dstStep, yFirst, yLast, spans, inverse, 0.0,
                      [&](DestinationRow<double, L>& out, ptrdiff_t x, double sx, double sy) {
        const int32_t ix = f64_nearest_index<V>(sx);
        const int32_t iy = f64_nearest_index<V>(sy);
        for (int32_t c = 0; c < Lay::kChannels; ++c) memcpy(out.at(c, x), source.at(c, ix, iy), sizeof(double));
    });
}

// Left (top) neighbour and fraction of one axis for the bilinear kernels.
struct F64LinearAxis {
    int32_t i;
    double f;
};

// SSE2 variant: i = trunc(s + 1e-7); from max on the pair max - 1, max is
// used with fraction exactly 1. Vector variant: i = trunc(s), and only
// i == max moves in, so positions past max extrapolate with a fraction
// above 1. Below the image (SSE2: s + 1e-7 <= -1; vector: s <= -1), at or
// past max + 1 in the vector variant, and for a NaN, the position is
// pinned to the border pixel: fraction 0 on the first pair, 1 on the last.
template <ArithVariant V>
inline F64LinearAxis f64_linear_axis(double s, int32_t max) {
    if constexpr (V == ArithVariant::sse2) {
        const double biased = s + 1e-7;
        if (biased >= max) return {max - 1, 1.0};
        if (!(biased > -1.0)) return {0, 0.0};
        const int32_t i = trunc_to_int32(biased);
        return {i, s - static_cast<double>(i)};
    } else {
        if (!(s > -1.0)) return {0, 0.0};
        if (s >= max + 1.0) return {max - 1, 1.0};
        int32_t i = trunc_to_int32(s);
        if (i == max) i = max - 1;
        return {i, s - static_cast<double>(i)};
    }
}

template <ArithVariant V, int32_t L>
inline void f64_linear_row(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                           int32_t yLast, const WarpRowSpan* spans, const AffineCoeffs* inverse,
                           SourceLimits limits) {
    using Lay = Layout<L>;
    if (yLast < yFirst) return;  // nothing read, not even the plane-address arrays
    if (source_lacks_taps(limits, kLinearTaps)) return;
    const SourcePixels<double, L> source(src, srcStep);
    DestinationRow<double, L> row(dst);
    walk_spans<false>(row, dstStep, yFirst, yLast, spans, inverse, 0.0,
                      [&](DestinationRow<double, L>& out, ptrdiff_t x, double sx, double sy) {
        const F64LinearAxis ax = f64_linear_axis<V>(sx, limits.xMax);
        const F64LinearAxis ay = f64_linear_axis<V>(sy, limits.yMax);
        for (int32_t c = 0; c < Lay::kChannels; ++c) {
            const double a = source.load(c, ax.i, ay.i);
            const double b = source.load(c, ax.i + 1, ay.i);
            const double cc = source.load(c, ax.i, ay.i + 1);
            const double d = source.load(c, ax.i + 1, ay.i + 1);
            const double top = (b - a) * ax.f + a;
            const double bottom = (d - cc) * ax.f + cc;
            out.store(c, x, (bottom - top) * ay.f + top);
        }
    });
}

// First column (row) of the 4-tap window: the last four columns from
// max - 1 on, the first four at or left of column 0, else i - 1. This keeps
// 0 <= origin <= max - 3 for every integer position.
inline int32_t cubic_window_origin(int32_t i, int32_t max) {
    if (i >= max - 1) return max - 3;
    if (i <= 0) return 0;
    return i - 1;
}

// Lagrange weights of the nodes -1, 0, 1, 2 at t, in each variant's form.
template <ArithVariant V>
inline void lagrange_weights(double t, double w[4]) {
    constexpr double kSixth = 1.0 / 6.0;
    constexpr double kThird = 1.0 / 3.0;
    if constexpr (V == ArithVariant::sse2) {
        w[0] = ((t * -kSixth + 0.5) * t + -kThird) * t;
        w[1] = (((t * 0.5) * t - t) - 0.5) * t + 1.0;
        w[2] = ((t * -0.5 + 0.5) * t) * t + t;
        w[3] = ((t * t) * t - t) * kSixth;
    } else {
        w[0] = (0.5 - kSixth * t) * (t * t) - kThird * t;
        w[1] = (0.5 * t - 1.0) * (t * t - 1.0);
        w[2] = (0.5 * t) * (t - t * t) + t;
        w[3] = (t * t - 1.0) * (kSixth * t);
    }
}

// The association of the cubic's sums (taps of a row, then row terms).
// SSE2 variant: taps in sequence; row terms ((q0 + q3) + q1) + q2 for the
// interleaved routine, in sequence for the planar one. Vector variant: 1ch
// and the planes pair both 0 + 2 and 1 + 3, interleaved layouts sum both
// in sequence.
template <ArithVariant V, int32_t L>
struct CubicF64Order {
    static constexpr bool kOneLane = L == layout_1ch || Layout<L>::kPlanar;
    static constexpr SumOrder kRow =
        V == ArithVariant::sse2 ? SumOrder::sequential : kOneLane ? SumOrder::split_pairs : SumOrder::sequential;
    static constexpr SumOrder kTerm =
        V == ArithVariant::sse2 ? (Layout<L>::kPlanar ? SumOrder::sequential : SumOrder::first_last)
                                : (kOneLane ? SumOrder::split_pairs : SumOrder::sequential);
};

// One interleaved pixel, `channels` samples from the window whose first
// sample of channel 0 is first_tap.
template <ArithVariant V, SumOrder RowOrder, SumOrder TermOrder>
inline void f64_cubic_pixel(const unsigned char* first_tap, ptrdiff_t srcStep, int32_t pixelStride,
                            unsigned char* out, int32_t channels, double tx, double ty) {
    double wx[4], wy[4];
    lagrange_weights<V>(tx, wx);
    lagrange_weights<V>(ty, wy);
    const TapOffsets taps = consecutive_taps(pixelStride * static_cast<ptrdiff_t>(sizeof(double)), srcStep);
    for (int32_t c = 0; c < channels; ++c) {
        const ptrdiff_t sample = c * static_cast<ptrdiff_t>(sizeof(double));
        const double v = separable_sum<double, double, RowOrder, TermOrder>(first_tap + sample, taps, wx, wy);
        memcpy(out + sample, &v, sizeof(double));
    }
}

// One planar pixel: plane p from `offset` bytes into source plane p, to
// element x of destination row p.
template <ArithVariant V, SumOrder RowOrder, SumOrder TermOrder, class SrcPlane, class DstPlane>
inline void f64_cubic_pixel_planar(const SrcPlane* src, ptrdiff_t srcStep, ptrdiff_t offset, const DstPlane* dst,
                                   ptrdiff_t x, int32_t planes, double tx, double ty) {
    double wx[4], wy[4];
    lagrange_weights<V>(tx, wx);
    lagrange_weights<V>(ty, wy);
    const TapOffsets taps = consecutive_taps(static_cast<ptrdiff_t>(sizeof(double)), srcStep);
    for (int32_t p = 0; p < planes; ++p) {
        const unsigned char* first_tap = reinterpret_cast<const unsigned char*>(src[p]) + offset;
        const double v = separable_sum<double, double, RowOrder, TermOrder>(first_tap, taps, wx, wy);
        memcpy(reinterpret_cast<unsigned char*>(dst[p]) + x * static_cast<ptrdiff_t>(sizeof(double)), &v,
               sizeof(double));
    }
}

// The engines turn cubic into linear for sources smaller than the taps.
template <ArithVariant V, int32_t L>
inline void f64_cubic_row(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                          int32_t yLast, const WarpRowSpan* spans, const AffineCoeffs* inverse, SourceLimits limits) {
    using Lay = Layout<L>;
    using Order = CubicF64Order<V, L>;
    if (yLast < yFirst) return;  // nothing read, not even the plane-address arrays
    if (source_lacks_taps(limits, kCubicTaps)) return;
    const SourcePixels<double, L> source(src, srcStep);
    const int32_t xMax = limits.xMax;
    const int32_t yMax = limits.yMax;
    DestinationRow<double, L> row(dst);
    walk_spans<false>(row, dstStep, yFirst, yLast, spans, inverse, 0.0,
                      [&](DestinationRow<double, L>& out, ptrdiff_t x, double sx, double sy) {
        int32_t ix, iy;
        if constexpr (V == ArithVariant::sse2) {
            ix = trunc_to_int32(sx + 1e-7);
            iy = trunc_to_int32(sy + 1e-7);
        } else {
            // A pixel mapped more than a pixel outside keeps its old value.
            if (sx < -1.0 || sy < -1.0 || sx > static_cast<double>(xMax) + 1.0 ||
                sy > static_cast<double>(yMax) + 1.0) {
                return;
            }
            ix = trunc_to_int32(sx);
            iy = trunc_to_int32(sy);
        }
        const int32_t win_x = cubic_window_origin(ix, xMax);
        const int32_t win_y = cubic_window_origin(iy, yMax);
        double tx, ty;
        if constexpr (V == ArithVariant::sse2) {
            tx = (sx - 1.0) - static_cast<double>(win_x);
            ty = (sy - 1.0) - static_cast<double>(win_y);
        } else {
            tx = (sx - static_cast<double>(win_x)) - 1.0;
            ty = (sy - static_cast<double>(win_y)) - 1.0;
        }
        if constexpr (Lay::kPlanar) {
            const ptrdiff_t offset = win_y * source.step + win_x * static_cast<ptrdiff_t>(sizeof(double));
            f64_cubic_pixel_planar<V, Order::kRow, Order::kTerm>(source.plane, source.step, offset, out.plane, x,
                                                                 Lay::kPlanes, tx, ty);
        } else {
            f64_cubic_pixel<V, Order::kRow, Order::kTerm>(source.at(0, win_x, win_y), source.step,
                                                          Lay::kSamplesPerPixel, out.at(0, x), Lay::kChannels, tx,
                                                          ty);
        }
    });
}

// The family's RowKernel members: f64 nearest, linear and cubic in the
// build's variant.
template <int32_t L>
struct RowKernel<nearest, type_f64, L> {
    static void rows(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst, int32_t yLast,
                     const WarpRowSpan* spans, const AffineCoeffs* inverse, SourceLimits limits, float*) {
        f64_nearest_row<kBuildVariant, L>(src, dst, srcStep, dstStep, yFirst, yLast, spans, inverse, limits);
    }
};
template <int32_t L>
struct RowKernel<linear, type_f64, L> {
    static void rows(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst, int32_t yLast,
                     const WarpRowSpan* spans, const AffineCoeffs* inverse, SourceLimits limits, float*) {
        f64_linear_row<kBuildVariant, L>(src, dst, srcStep, dstStep, yFirst, yLast, spans, inverse, limits);
    }
};
template <int32_t L>
struct RowKernel<cubic, type_f64, L> {
    static void rows(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst, int32_t yLast,
                     const WarpRowSpan* spans, const AffineCoeffs* inverse, SourceLimits limits, float*) {
        f64_cubic_row<kBuildVariant, L>(src, dst, srcStep, dstStep, yFirst, yLast, spans, inverse, limits);
    }
};

QMV_BUILD_END

#endif  // QMV_WARP_KERNELS_F64_KERNELS_H
