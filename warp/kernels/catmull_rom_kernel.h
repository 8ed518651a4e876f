// The Catmull-Rom row kernels (interpolation code 6) of one build, for u8,
// u16, f32 and f64 samples in the six layouts.
//
//   CatmullRomSample<TypeGroup>        sample, fraction and result rules
//   catmull_rom_fraction               the fraction of each build
//   catmull_rom_double_pixel[_planar]  the double path of one pixel
//   catmull_rom_row<Variant, TypeGroup, Layout>   the row kernel
//   RowKernel<catmull_rom, TypeGroup, L>           the family's table member
//
// Each destination pixel maps through the row walk to (sx, sy); its integer
// position is trunc(s + 1e-7). A pixel whose 4x4 block lies inside the
// source with a tap to spare on every side (0 < ix < xMax - 1, likewise
// iy) is inner; every other pixel clamps its taps into the image and takes
// the double edge path, in every build, so no read ever leaves the source.
// The SSE2 variant computes inner pixels by the same double path; the
// vector variant computes them in single precision with scheme V weights
// (f64: in double with scheme V), and rounds ties to even where the double
// path rounds them up. The two variants also take their fractions
// differently (catmull_rom_fraction). Both are instantiated from this one
// template; a build uses kBuildVariant.
#ifndef QMV_WARP_KERNELS_CATMULL_ROM_KERNEL_H
#define QMV_WARP_KERNELS_CATMULL_ROM_KERNEL_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <type_traits>

#include "warp/build.h"
#include "warp/contract.h"
#include "warp/convert.h"
#include "warp/kernels/catmull_rom_arith.h"
#include "warp/kernels/row_kernel.h"
#include "warp/pixel_access.h"
#include "warp/row_walk.h"

QMV_BUILD_BEGIN

// Per sample type: Frac carries the fractions, Inner is the arithmetic of
// the vector variant's inner pixel; double_weights is the double path's
// weight form, from_double and from_inner the conversions of a total.
template <int32_t TypeGroup>
struct CatmullRomSample;

// The integer types round half up on the double path and to even in the
// vector variant, saturating at the type's largest value.
template <typename Sample, int32_t Max>
struct IntegerCatmullRomSample {
    using T = Sample;
    using Frac = float;
    using Inner = float;
    static void double_weights(float f, double w[4]) { weights_scheme_d(f, w); }
    static T from_double(double v) { return static_cast<T>(saturate_round_up<Max>(v)); }
    static T from_inner(float v) { return static_cast<T>(round_even_saturate<Max>(v)); }
};

template <>
struct CatmullRomSample<type_u8> : IntegerCatmullRomSample<uint8_t, 255> {};

template <>
struct CatmullRomSample<type_u16> : IntegerCatmullRomSample<uint16_t, 65535> {};

template <>
struct CatmullRomSample<type_f32> {
    using T = float;
    using Frac = float;
    using Inner = float;
    static void double_weights(float f, double w[4]) { weights_scheme_d(f, w); }
    static T from_double(double v) { return flush_to_single(v); }
    // Inner pixels keep subnormals, -0, infinities and NaN as computed.
    static T from_inner(float v) { return v; }
};

template <>
struct CatmullRomSample<type_f64> {
    using T = double;
    using Frac = double;
    using Inner = double;
    static void double_weights(double f, double w[4]) { weights_f64_form(f, w); }
    static T from_double(double v) { return v; }
    static T from_inner(double v) { return v; }
};

// How the vector variant's inner pixel associates its sums. The u8, u16
// and f32 members sum the taps of a row in adjacent pairs for every layout;
// 1ch and the planes pair the row terms 0 + 2 and 1 + 3, the interleaved
// layouts 0 + 1 and 2 + 3. The f64 members pair taps and terms 0 + 2 and
// 1 + 3 for 1ch and the planes, and sum both in sequence for the
// interleaved layouts.
template <int32_t TypeGroup, int32_t L>
struct CatmullRomInnerOrder {
    static constexpr bool kOneLane = L == layout_1ch || Layout<L>::kPlanar;
    static constexpr SumOrder kRow = TypeGroup == type_f64
                                         ? (kOneLane ? SumOrder::split_pairs : SumOrder::sequential)
                                         : SumOrder::adjacent_pairs;
    static constexpr SumOrder kTerm = TypeGroup == type_f64
                                          ? (kOneLane ? SumOrder::split_pairs : SumOrder::sequential)
                                          : (kOneLane ? SumOrder::split_pairs : SumOrder::adjacent_pairs);
};

// The fraction of a coordinate s with integer position i = trunc(biased),
// biased = s + 1e-7. The SSE2 variant rounds the unbiased difference to
// single; the vector variant subtracts in single from the biased
// coordinate, so a position just below a whole number gets fraction 0 and
// the fraction moves in the coordinate's single-precision steps. f64
// members take the unbiased double difference in every build.
template <ArithVariant V, class Frac>
inline Frac catmull_rom_fraction(double s, double biased, int32_t i) {
    if constexpr (std::is_same_v<Frac, double>) {
        return s - static_cast<double>(i);
    } else if constexpr (V == ArithVariant::sse2) {
        return to_single(s - static_cast<double>(i));
    } else {
        return to_single(biased) - static_cast<float>(i);
    }
}

// The double path of one interleaved pixel: channel c starts c samples
// into the first tap; the row terms are added as ((T0 + T3) + T1) + T2.
template <int32_t TypeGroup>
inline void catmull_rom_double_pixel(const unsigned char* first_tap, const TapOffsets& taps, unsigned char* out,
                                     int32_t channels, typename CatmullRomSample<TypeGroup>::Frac fx,
                                     typename CatmullRomSample<TypeGroup>::Frac fy) {
    using S = CatmullRomSample<TypeGroup>;
    using T = typename S::T;
    double wx[4], wy[4];
    S::double_weights(fx, wx);
    S::double_weights(fy, wy);
    for (int32_t c = 0; c < channels; ++c) {
        const ptrdiff_t sample = c * static_cast<ptrdiff_t>(sizeof(T));
        const double v = separable_sum<T, double, SumOrder::sequential, SumOrder::first_last>(first_tap + sample,
                                                                                                taps, wx, wy);
        const T result = S::from_double(v);
        memcpy(out + sample, &result, sizeof(T));
    }
}

// The double path of one planar pixel: plane p from `offset` bytes into
// source plane p, to element x of destination row p; the row terms are
// added in sequence.
template <int32_t TypeGroup, class SrcPlane, class DstPlane>
inline void catmull_rom_double_pixel_planar(const SrcPlane* src, ptrdiff_t offset, const DstPlane* dst, ptrdiff_t x,
                                            int32_t planes, const TapOffsets& taps,
                                            typename CatmullRomSample<TypeGroup>::Frac fx,
                                            typename CatmullRomSample<TypeGroup>::Frac fy) {
    using S = CatmullRomSample<TypeGroup>;
    using T = typename S::T;
    double wx[4], wy[4];
    S::double_weights(fx, wx);
    S::double_weights(fy, wy);
    for (int32_t p = 0; p < planes; ++p) {
        const unsigned char* first_tap = reinterpret_cast<const unsigned char*>(src[p]) + offset;
        const double v =
            separable_sum<T, double, SumOrder::sequential, SumOrder::sequential>(first_tap, taps, wx, wy);
        const T result = S::from_double(v);
        memcpy(reinterpret_cast<unsigned char*>(dst[p]) + x * static_cast<ptrdiff_t>(sizeof(T)), &result, sizeof(T));
    }
}

// One warp: every pixel of every span, rows yFirst..yLast.
template <ArithVariant V, int32_t TypeGroup, int32_t L>
inline void catmull_rom_row(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                            int32_t yLast, const WarpRowSpan* spans, const AffineCoeffs* inverse,
                            SourceLimits limits) {
    using S = CatmullRomSample<TypeGroup>;
    using T = typename S::T;
    using Frac = typename S::Frac;
    using Inner = typename S::Inner;
    using Lay = Layout<L>;
    using Order = CatmullRomInnerOrder<TypeGroup, L>;
    constexpr ptrdiff_t kSample = sizeof(T);
    constexpr ptrdiff_t kPixel = Lay::kSamplesPerPixel * kSample;  // one sample for a plane

    if (yLast < yFirst) return;  // nothing read, not even the plane-address arrays
    const SourcePixels<T, L> source(src, srcStep);
    const int32_t xMax = limits.xMax;
    const int32_t yMax = limits.yMax;
    const TapOffsets inner_taps = consecutive_taps(kPixel, srcStep);
    DestinationRow<T, L> row(dst);

    walk_spans<false>(row, dstStep, yFirst, yLast, spans, inverse, 0.0,
                      [&](DestinationRow<T, L>& out, ptrdiff_t x, double sx, double sy) {
        const double bx = sx + 1e-7;
        const double by = sy + 1e-7;
        const int32_t ix = trunc_to_int32(bx);
        const int32_t iy = trunc_to_int32(by);
        const Frac fx = catmull_rom_fraction<V, Frac>(sx, bx, ix);
        const Frac fy = catmull_rom_fraction<V, Frac>(sy, by, iy);

        if (ix > 0 && ix < xMax - 1 && iy > 0 && iy < yMax - 1) {
            if constexpr (V == ArithVariant::sse2) {
                if constexpr (Lay::kPlanar) {
                    const ptrdiff_t offset = (iy - 1) * source.step + (ix - 1) * kSample;
                    catmull_rom_double_pixel_planar<TypeGroup>(source.plane, offset, out.plane, x, Lay::kPlanes,
                                                               inner_taps, fx, fy);
                } else {
                    catmull_rom_double_pixel<TypeGroup>(source.at(0, ix - 1, iy - 1), inner_taps, out.at(0, x),
                                                        Lay::kChannels, fx, fy);
                }
            } else {
                Inner wx[4], wy[4];
                weights_scheme_v<Inner>(fx, wx);
                weights_scheme_v<Inner>(fy, wy);
                for (int32_t c = 0; c < Lay::kChannels; ++c) {
                    const Inner v = separable_sum<T, Inner, Order::kRow, Order::kTerm>(
                        source.at(c, ix - 1, iy - 1), inner_taps, wx, wy);
                    out.store(c, x, S::from_inner(v));
                }
            }
            return;
        }

        CubicTaps taps_x, taps_y;
        clamp_cubic_taps(sx, xMax + 1, &taps_x);
        clamp_cubic_taps(sy, yMax + 1, &taps_y);
        const int32_t first_x = taps_x.tap[0];
        const int32_t first_y = taps_y.tap[0];
        taps_as_column_offsets(&taps_x);
        taps_as_row_deltas(&taps_y);
        const TapOffsets edge_taps = clamped_taps(&taps_x, &taps_y, kPixel, srcStep);
        if constexpr (Lay::kPlanar) {
            const ptrdiff_t offset = first_y * source.step + first_x * kSample;
            catmull_rom_double_pixel_planar<TypeGroup>(source.plane, offset, out.plane, x, Lay::kPlanes, edge_taps,
                                                       fx, fy);
        } else {
            catmull_rom_double_pixel<TypeGroup>(source.at(0, first_x, first_y), edge_taps, out.at(0, x),
                                                Lay::kChannels, fx, fy);
        }
    });
}

template <int32_t TypeGroup, int32_t L>
struct RowKernel<catmull_rom, TypeGroup, L> {
    static void rows(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst, int32_t yLast,
                     const WarpRowSpan* spans, const AffineCoeffs* inverse, SourceLimits limits, float*) {
        catmull_rom_row<kBuildVariant, TypeGroup, L>(src, dst, srcStep, dstStep, yFirst, yLast, spans, inverse,
                                                     limits);
    }
};

QMV_BUILD_END

#endif  // QMV_WARP_KERNELS_CATMULL_ROM_KERNEL_H
