// The cubic warp row kernel of u8, f32 and u16, the family's RowKernel (f64
// has kernels of its own, in f64_kernels.h): for each destination row it
// lays the source positions of the row's span out in the scratch row (all x,
// then all y, rounded to single precision) and has the cubic sampler of its
// format evaluate them.
//
//   narrow_positions4                    double positions to single
//   cubic_walk_row                       one row's positions, four at a time
//   warp_row_cubic_rows                  the member body
//
// The positions come from the row walk in double precision; the sampler sees
// each as the nearest float. The walk stays sequential, each position the
// one before plus (c0, c3), the x and y additions side by side in one
// register. u8 rows are sampled while they are walked, four positions at a
// time straight from the registers (warp/kernels/cubic_u8.h), with the very
// values the scratch row receives; f32 and u16 rows are walked first and
// then handed to their sampler in one call. The u16 kernels call the
// sampler of the build's arithmetic variant V, which is a template
// parameter so that both variants can be run on any processor. Skip
// bounds: -1 and the source width and height, which the engines' spans
// never reach.
#ifndef QMV_WARP_KERNELS_CUBIC_H
#define QMV_WARP_KERNELS_CUBIC_H

#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>

#include "warp/convert.h"
#include "warp/kernels/cubic_sampling.h"
#include "warp/kernels/cubic_u8.h"
#include "warp/kernels/row_kernel.h"

QMV_BUILD_BEGIN

// Four positions (x, y) to single precision, by the conversion of
// narrow_to_float (warp/convert.h): the x values in x, the y values in y,
// in order.
inline void narrow_positions4(__m128d p0, __m128d p1, __m128d p2, __m128d p3, __m128& x, __m128& y) {
    x = _mm_movelh_ps(_mm_cvtpd_ps(_mm_unpacklo_pd(p0, p1)), _mm_cvtpd_ps(_mm_unpacklo_pd(p2, p3)));
    y = _mm_movelh_ps(_mm_cvtpd_ps(_mm_unpackhi_pd(p0, p1)), _mm_cvtpd_ps(_mm_unpackhi_pd(p2, p3)));
}

// The n positions of one row from p = (x, y) on, p gaining `along` =
// (c0, c3) after each, narrowed into xs[0..n-1] and ys[0..n-1]. Each group
// of four also goes to four(j, x, y) (positions j .. j + 3 in the lanes),
// then done() is called, then each of the last n % 4 goes to one(j, x, y).
template <class Four, class Done, class One>
inline void cubic_walk_row(__m128d p, __m128d along, int32_t n, float* xs, float* ys, Four&& four, Done&& done,
                           One&& one) {
    int32_t j = 0;
    for (; n - j >= 4; j += 4) {
        const __m128d p0 = p, p1 = _mm_add_pd(p0, along), p2 = _mm_add_pd(p1, along), p3 = _mm_add_pd(p2, along);
        p = _mm_add_pd(p3, along);
        __m128 x, y;
        narrow_positions4(p0, p1, p2, p3, x, y);
        _mm_storeu_ps(xs + j, x);
        _mm_storeu_ps(ys + j, y);
        four(j, x, y);
    }
    done();
    for (; j < n; ++j) {
        const float x = narrow_to_float(_mm_cvtsd_f64(p)), y = narrow_to_float(_mm_cvtsd_f64(_mm_unpackhi_pd(p, p)));
        xs[j] = x;
        ys[j] = y;
        one(j, x, y);
        p = _mm_add_pd(p, along);
    }
}

template <int32_t TypeGroup, int32_t L, ArithVariant V = kBuildVariant>
static inline void warp_row_cubic_rows(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                                       int32_t yLast, const WarpRowSpan* spans, const AffineCoeffs* inverse,
                                       SourceLimits limits, float* scratch) {
    using T = typename SampleOf<TypeGroup>::type;
    using Lay = Layout<L>;
    if (static_cast<int64_t>(yLast) - yFirst < 0) return;
    const AffineCoeffs m = *inverse;
    DestinationRow<T, L> row(dst);
    const __m128d along = _mm_setr_pd(m.c0, m.c3);
    double bx = static_cast<double>(yFirst) * m.c1 + m.c2;
    double by = static_cast<double>(yFirst) * m.c4 + m.c5;
    const CubicBounds bounds = cubic_bounds(-1, -1, limits.xMax + 1, limits.yMax + 1, limits.xMax, limits.yMax);
    // A source without a 4 x 4 block of taps gets its positions walked and
    // nothing sampled, as the samplers do.
    const bool sampled = !source_lacks_taps(limits, kCubicTaps);
    const CubicU8Sampler<L> u8_sampler(src, srcStep, bounds);
    const int64_t rows = static_cast<int64_t>(yLast) - yFirst + 1;
    for (int64_t i = 0; i < rows; ++i) {
        const WarpRowSpan span = spans[i];
        const int64_t count = static_cast<int64_t>(span.last) - span.first + 1;
        const int32_t n = count < INT32_MIN ? INT32_MIN : static_cast<int32_t>(count);
        const float* xs = scratch;
        const float* ys = scratch;
        // An empty row's sampler call reads and writes nothing; it gets the
        // row's start as its destination.
        const ptrdiff_t first = n > 0 ? span.first : 0;
        void* planes[Lay::kPlanes];
        for (int32_t p = 0; p < Lay::kPlanes; ++p) planes[p] = row.at(p, first);
        void* row_dst = Lay::kPlanar ? static_cast<void*>(planes) : planes[0];
        if (n > 0) {
            const double x = static_cast<double>(span.first) * m.c0 + bx;
            const double y = static_cast<double>(span.first) * m.c3 + by;
            const __m128d p = _mm_setr_pd(x, y);
            if constexpr (TypeGroup == type_u8) {
                const DestinationRow<uint8_t, L> out(row_dst);
                if (sampled) {
                    CubicU8Groups<L> groups{u8_sampler, out, scratch, scratch + n};
                    cubic_walk_row(
                        p, along, n, scratch, scratch + n,
                        [&](int32_t j, __m128 fx, __m128 fy) { groups.add(j, fx, fy); }, [&] { groups.finish(); },
                        [&](int32_t j, float fx, float fy) { u8_sampler.one(out, j, fx, fy); });
                } else {
                    cubic_walk_row(
                        p, along, n, scratch, scratch + n, [](int32_t, __m128, __m128) {}, [] {},
                        [](int32_t, float, float) {});
                }
            } else {
                cubic_walk_row(
                    p, along, n, scratch, scratch + n, [](int32_t, __m128, __m128) {}, [] {},
                    [](int32_t, float, float) {});
            }
            ys = scratch + n;
        }
        if constexpr (TypeGroup != type_u8) {
            cubic_sample_row_layout<TypeGroup, L, V>(src, srcStep, row_dst, xs, ys, n, -1, -1, limits.xMax + 1,
                                                     limits.yMax + 1, limits.xMax, limits.yMax);
        }
        bx += m.c1;
        by += m.c4;
        row.next_row(dstStep);
    }
}

template <int32_t TypeGroup, int32_t L>
struct RowKernel<cubic, TypeGroup, L> {
    static_assert(TypeGroup != type_f64, "f64 takes the kernels of f64_kernels.h");
    static void rows(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst, int32_t yLast,
                     const WarpRowSpan* spans, const AffineCoeffs* inverse, SourceLimits limits, float* scratch) {
        warp_row_cubic_rows<TypeGroup, L>(src, dst, srcStep, dstStep, yFirst, yLast, spans, inverse, limits, scratch);
    }
};

QMV_BUILD_END

#endif  // QMV_WARP_KERNELS_CUBIC_H
