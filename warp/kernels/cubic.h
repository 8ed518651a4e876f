// The cubic warp row kernel of u8, f32 and u16, the family's RowKernel (f64
// has kernels of its own, in f64_kernels.h): for each destination row it
// lays the source positions of the row's span out in the scratch row (all x,
// then all y, rounded to single precision) and hands them to the cubic row
// sampler of its format in one call.
//
// The positions come from the row walk in double precision; the sampler sees
// each as the nearest float. The u16 kernels call the sampler of the build's
// arithmetic variant V, which is a template parameter so that both variants
// can be run on any processor. Skip bounds: -1 and the source width and
// height, which the engines' spans never reach.
#ifndef QMV_WARP_KERNELS_CUBIC_H
#define QMV_WARP_KERNELS_CUBIC_H

#include <float.h>
#include <math.h>
#include <stdint.h>

#include "warp/kernels/cubic_sampling.h"
#include "warp/kernels/row_kernel.h"

QMV_BUILD_BEGIN

// Double to the nearest float, overflowing to infinity (a plain conversion
// of a value beyond the float range is undefined).
inline float narrow_to_float(double v) {
    constexpr double kHalfUlpAboveMax = static_cast<double>(FLT_MAX) + 0x1p103;
    if (v >= kHalfUlpAboveMax) return INFINITY;
    if (v <= -kHalfUlpAboveMax) return -INFINITY;
    if (v > static_cast<double>(FLT_MAX)) return FLT_MAX;
    if (v < -static_cast<double>(FLT_MAX)) return -FLT_MAX;
    return static_cast<float>(v);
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
    double bx = static_cast<double>(yFirst) * m.c1 + m.c2;
    double by = static_cast<double>(yFirst) * m.c4 + m.c5;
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
        if (n > 0) {
            double x = static_cast<double>(span.first) * m.c0 + bx;
            double y = static_cast<double>(span.first) * m.c3 + by;
            for (int32_t j = 0; j < n; ++j) {
                scratch[j] = narrow_to_float(x);
                scratch[n + j] = narrow_to_float(y);
                x += m.c0;
                y += m.c3;
            }
            ys = scratch + n;
        }
        void* planes[Lay::kPlanes];
        for (int32_t p = 0; p < Lay::kPlanes; ++p) planes[p] = row.at(p, first);
        void* row_dst = Lay::kPlanar ? static_cast<void*>(planes) : planes[0];
        cubic_sample_row_layout<TypeGroup, L, V>(src, srcStep, row_dst, xs, ys, n, -1, -1, limits.xMax + 1,
                                                 limits.yMax + 1, limits.xMax, limits.yMax);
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
        warp_row_cubic_rows<TypeGroup, L>(src, dst, srcStep, dstStep, yFirst, yLast, spans, inverse, limits,
                                          scratch);
    }
};

QMV_BUILD_END

#endif  // QMV_WARP_KERNELS_CUBIC_H
