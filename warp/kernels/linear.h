// The linear (bilinear) row kernels of one build for u8, f32 and u16: one
// template over the sample type and the layout, the family's RowKernel, for
// the 18 members warp_row_linear_<u8|f32|u16>_<layout> of the table's
// linear column (f64 has kernels of its own, in f64_kernels.h).
//
// Cell: ix, iy are the position truncated toward zero; a cell on the last
// column (row) moves one back, so the position there gets the fraction 1.
// The fractions are the exact differences to the cell.
//
// Arithmetic per sample type, every operation in the order written:
//   u8   Q14 weights round(f*16384), ties to even; two passes of 16 x 16-bit
//        products: the row values lose their low 8 bits, the final sum is
//        rounded half up by 2^19 before the shift by 20.
//   u16, f32  single precision on the fractions rounded to single; the
//        difference form (p01 - p00)*fx + p00 for the multi-channel members,
//        weight forms for the two 1ch members (f32 rows first, u16 columns
//        first). The forms differ in the last bit; u16 rounds to the
//        nearest integer, ties to even.
//
// Positions: the engines keep every position inside the source rectangle up
// to rounding, and for those the results above hold unchanged. A map that
// shrinks a region far below a pixel can amplify that rounding to whole
// pixels; such a position (at or beyond -1 or xMax + 1, or not a number) is
// moved onto the rectangle's edge before the cell is taken, so no read ever
// leaves the source image. u8 weights stay in 0..16384 and u16 results in
// 0..65535 for positions between the edge and that limit, so no sample
// wraps; inside the rectangle and within rounding error of it (u8: within
// 1/32768) no clamp changes a result. A source of one column or one row has
// no 2 x 2 block: every member then returns at once (source_lacks_taps).
#ifndef QMV_WARP_KERNELS_LINEAR_H
#define QMV_WARP_KERNELS_LINEAR_H

#include <stddef.h>
#include <stdint.h>

#include "warp/convert.h"
#include "warp/kernels/linear_u8.h"
#include "warp/kernels/row_kernel.h"
#include "warp/pixel_access.h"
#include "warp/row_walk.h"

QMV_BUILD_BEGIN

// Pixels whose cells and weights are formed together, in plain loops over
// arrays that the compiler turns into vector code; the samples are then
// fetched pixel by pixel.
constexpr int32_t kLinearRun = 64;

// The position on one axis, moved onto [0, last] when it lies where the
// cell rule could not keep the four neighbours inside the image (or is not
// a number). The result converts to int32 without a range test.
inline double linear_axis_position(double s, double last, double beyond) {
    const double a = s > -1.0 ? s : 0.0;
    return a < beyond ? a : last;
}

// 1.5 * 2^52: adding and subtracting it rounds a double below 2^51 in
// magnitude to a whole number, to nearest with ties to even, in a form the
// vector units share.
constexpr double kRoundToWhole = 6755399441055744.0;

// Cells (after the edge rule) of a run of positions, with the Q14 weights
// (u8) or the fractions rounded to single precision (u16, f32).
struct LinearRunCells {
    alignas(32) int32_t ix[kLinearRun];
    alignas(32) int32_t iy[kLinearRun];
    alignas(32) int32_t wx[kLinearRun];
    alignas(32) int32_t wy[kLinearRun];
    alignas(32) float fx[kLinearRun];
    alignas(32) float fy[kLinearRun];
};

template <bool kQ14>
inline void linear_cells(const double* sx, const double* sy, int32_t count, SourceLimits limits,
                         LinearRunCells& cells) {
    const int32_t x_last = limits.xMax, y_last = limits.yMax;
    const double x_last_d = x_last, y_last_d = y_last;
    const double x_beyond = x_last_d + 1.0, y_beyond = y_last_d + 1.0;
    for (int32_t k = 0; k < count; ++k) {
        const double px = linear_axis_position(sx[k], x_last_d, x_beyond);
        const double py = linear_axis_position(sy[k], y_last_d, y_beyond);
        int32_t ix = static_cast<int32_t>(px);
        int32_t iy = static_cast<int32_t>(py);
        ix = ix == x_last ? x_last - 1 : ix;
        iy = iy == y_last ? y_last - 1 : iy;
        const double fx = px - static_cast<double>(ix);
        const double fy = py - static_cast<double>(iy);
        cells.ix[k] = ix;
        cells.iy[k] = iy;
        if constexpr (kQ14) {
            double wx = (fx * 16384.0 + kRoundToWhole) - kRoundToWhole;
            double wy = (fy * 16384.0 + kRoundToWhole) - kRoundToWhole;
            wx = wx < 0.0 ? 0.0 : wx > 16384.0 ? 16384.0 : wx;
            wy = wy < 0.0 ? 0.0 : wy > 16384.0 ? 16384.0 : wy;
            cells.wx[k] = static_cast<int32_t>(wx);
            cells.wy[k] = static_cast<int32_t>(wy);
        } else {
            cells.fx[k] = static_cast<float>(fx);
            cells.fy[k] = static_cast<float>(fy);
        }
    }
}

inline uint8_t linear_u8(int32_t p00, int32_t p01, int32_t p10, int32_t p11, int32_t wx, int32_t wy) {
    const int32_t top = (p00 * (16384 - wx) + p01 * wx) >> 8;
    const int32_t bottom = (p10 * (16384 - wx) + p11 * wx) >> 8;
    return static_cast<uint8_t>((top * (16384 - wy) + bottom * wy + 0x80000) >> 20);
}

// The single-precision forms; which one a member takes is fixed by its type
// and layout.
enum class LinearForm { difference, weights_rows_first, weights_columns_first };

template <LinearForm kForm>
inline float linear_float(float p00, float p01, float p10, float p11, float fx, float fy) {
    if constexpr (kForm == LinearForm::difference) {
        const float top = (p01 - p00) * fx + p00;
        const float bottom = (p11 - p10) * fx + p10;
        return (bottom - top) * fy + top;
    } else if constexpr (kForm == LinearForm::weights_rows_first) {
        const float top = p00 * (1.0f - fx) + p01 * fx;
        const float bottom = p10 * (1.0f - fx) + p11 * fx;
        return top * (1.0f - fy) + bottom * fy;
    } else {
        const float left = p00 * (1.0f - fy) + p10 * fy;
        const float right = p01 * (1.0f - fy) + p11 * fy;
        return left * (1.0f - fx) + right * fx;
    }
}

inline uint16_t u16_from_float(float r) {
    int32_t v = round_to_int32(static_cast<double>(r));
    if (v < 0) v = 0;
    if (v > 65535) v = 65535;
    return static_cast<uint16_t>(v);
}

template <int32_t TypeGroup, int32_t L>
void linear_rows(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst, int32_t yLast,
                 const WarpRowSpan* spans, const AffineCoeffs* inverse, SourceLimits limits) {
    using T = typename SampleOf<TypeGroup>::type;
    using Lay = Layout<L>;
    constexpr LinearForm kForm = L != layout_1ch          ? LinearForm::difference
                                 : TypeGroup == type_f32 ? LinearForm::weights_rows_first
                                                         : LinearForm::weights_columns_first;
    if (source_lacks_taps(limits, kLinearTaps)) return;
    if constexpr (TypeGroup == type_u8 && (L == layout_1ch || L == layout_3ch)) {
        // The page rotation's two members.
        linear_u8_rows<L>(src, dst, srcStep, dstStep, yFirst, yLast, spans, inverse, limits);
        return;
    }
    // Before the plane arrays are read: no rows touch no memory at all.
    if (static_cast<int64_t>(yLast) - yFirst < 0) return;
    const SourcePixels<T, L> source(src, srcStep);
    DestinationRow<T, L> row(dst);
    LinearRunCells cells;
    walk_span_runs<false, kLinearRun>(
        row, dstStep, yFirst, yLast, spans, inverse, 0.0,
        [&](DestinationRow<T, L>& out, ptrdiff_t x0, int32_t count, const double* sx, const double* sy) {
            linear_cells<TypeGroup == type_u8>(sx, sy, count, limits, cells);
            for (int32_t k = 0; k < count; ++k) {
                const ptrdiff_t i = cells.ix[k], j = cells.iy[k], x = x0 + k;
                for (int32_t c = 0; c < Lay::kChannels; ++c) {
                    if constexpr (TypeGroup == type_u8) {
                        out.store(c, x,
                                  linear_u8(source.load(c, i, j), source.load(c, i + 1, j), source.load(c, i, j + 1),
                                            source.load(c, i + 1, j + 1), cells.wx[k], cells.wy[k]));
                    } else {
                        const float r = linear_float<kForm>(static_cast<float>(source.load(c, i, j)),
                                                            static_cast<float>(source.load(c, i + 1, j)),
                                                            static_cast<float>(source.load(c, i, j + 1)),
                                                            static_cast<float>(source.load(c, i + 1, j + 1)),
                                                            cells.fx[k], cells.fy[k]);
                        if constexpr (TypeGroup == type_u16) {
                            out.store(c, x, u16_from_float(r));
                        } else {
                            out.store(c, x, r);
                        }
                    }
                }
            }
        });
}

template <int32_t TypeGroup, int32_t L>
struct RowKernel<linear, TypeGroup, L> {
    static_assert(TypeGroup != type_f64, "f64 takes the kernels of f64_kernels.h");
    static void rows(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst, int32_t yLast,
                     const WarpRowSpan* spans, const AffineCoeffs* inverse, SourceLimits limits, float*) {
        linear_rows<TypeGroup, L>(src, dst, srcStep, dstStep, yFirst, yLast, spans, inverse, limits);
    }
};

QMV_BUILD_END

#endif  // QMV_WARP_KERNELS_LINEAR_H
