// Fixed-position cubic kernels: the 4-point Lagrange cubic over 4 x 4
// windows at one sub-pixel position shared by every output.
//
//   fixed_cubic_run_u8, fixed_cubic_run_f32     windows sliding along a row
//   fixed_cubic_list_u8, fixed_cubic_list_f32   windows and outputs taken
//                                               from two arrays of rows
//
// The weights are formed once per call: Q14 weights from the table for u8
// (index 512*s to nearest, ties to even, kept inside the table), the tap
// polynomials at t for f32. Each output is then the 16 products of its
// window, with the arithmetic of the cubic row samplers: given the same
// window and the same index or t, both give the same value. The list forms
// go from the last output to the first.
#include "warp/kernels/cubic_fixed.h"

#include <stddef.h>
#include <string.h>

#include "warp/build.h"
#include "warp/kernels/cubic_sampling.h"

QMV_BUILD_BEGIN

namespace {

inline int32_t fixed_table_index(double s) {
    int32_t k = round_to_int32(s * static_cast<double>(kCubicIndexScale));
    if (k < 0) k = 0;
    if (k > kCubicTableLast) k = kCubicTableLast;
    return k;
}

// One output from the window whose top-left sample is at `window`; taps
// tapBytes apart, rows srcStep apart.
struct FixedU8 {
    using Sample = uint8_t;
    CubicQ14Weights wx, wy;

    FixedU8(double sx, double sy)
        : wx(cubic_q14_weights(fixed_table_index(sx))), wy(cubic_q14_weights(fixed_table_index(sy))) {}

    uint8_t operator()(const unsigned char* window, ptrdiff_t srcStep, ptrdiff_t tapBytes) const {
        int32_t row[4];
        for (int32_t i = 0; i < 4; ++i) {
            const unsigned char* p = window + i * srcStep;
            row[i] = cubic_q14_row(p[0], p[tapBytes], p[2 * tapBytes], p[3 * tapBytes], wx);
        }
        return cubic_q14_column(row, wy);
    }
};

struct FixedF32 {
    using Sample = float;
    CubicFloatWeights wx, wy;

    FixedF32(float tx, float ty)
        : wx(cubic_float_weights<CubicWeightForm::polynomial>(tx)),
          wy(cubic_float_weights<CubicWeightForm::polynomial>(ty)) {}

    static float load(const unsigned char* p) {
        float v;
        memcpy(&v, p, sizeof v);
        return v;
    }

    float operator()(const unsigned char* window, ptrdiff_t srcStep, ptrdiff_t tapBytes) const {
        float l[4];
        for (int32_t i = 0; i < 4; ++i) {
            const unsigned char* p = window + i * srcStep;
            const float r = (load(p) * wx.w[0] + load(p + tapBytes) * wx.w[1]) +
                            (load(p + 2 * tapBytes) * wx.w[2] + load(p + 3 * tapBytes) * wx.w[3]);
            l[i] = r * wy.w[i];
        }
        // Deliberately not the samplers' column order.
        return (l[1] + l[3]) + (l[0] + l[2]);
    }
};

template <class Cubic>
void fixed_run(const Cubic& cubic, const void* src, int32_t srcStep, int32_t tapStep, void* dst, int32_t count) {
    using T = typename Cubic::Sample;
    constexpr ptrdiff_t kSize = static_cast<ptrdiff_t>(sizeof(T));
    const unsigned char* in = static_cast<const unsigned char*>(src);
    unsigned char* out = static_cast<unsigned char*>(dst);
    const ptrdiff_t tapBytes = static_cast<ptrdiff_t>(tapStep) * kSize;
    for (ptrdiff_t m = 0; m < count; ++m) {
        const T v = cubic(in + m * kSize, srcStep, tapBytes);
        memcpy(out + m * kSize, &v, sizeof v);
    }
}

template <class Cubic, class SrcRow, class DstRow>
void fixed_list(const Cubic& cubic, const SrcRow* srcList, int32_t srcStep, int32_t srcAdd, const DstRow* dstList,
                int32_t dstCol, int32_t count) {
    using T = typename Cubic::Sample;
    constexpr ptrdiff_t kSize = static_cast<ptrdiff_t>(sizeof(T));
    for (ptrdiff_t m = static_cast<ptrdiff_t>(count) - 1; m >= 0; --m) {
        const unsigned char* window = reinterpret_cast<const unsigned char*>(srcList[m]) + srcAdd;
        const T v = cubic(window, srcStep, kSize);
        memcpy(reinterpret_cast<unsigned char*>(dstList[m]) + static_cast<ptrdiff_t>(dstCol) * kSize, &v, sizeof v);
    }
}

}  // namespace

void fixed_cubic_run_u8(const uint8_t* src, int32_t srcStep, int32_t tapStep, uint8_t* dst, int32_t count, double sx,
                        double sy) {
    if (count <= 0) return;
    fixed_run(FixedU8(sx, sy), src, srcStep, tapStep, dst, count);
}

void fixed_cubic_list_u8(const uint8_t* const* srcList, int32_t srcStep, int32_t srcAdd, uint8_t* const* dstList,
                         int32_t dstCol, int32_t count, double sx, double sy) {
    if (count <= 0) return;
    fixed_list(FixedU8(sx, sy), srcList, srcStep, srcAdd, dstList, dstCol, count);
}

void fixed_cubic_run_f32(const float* src, int32_t srcStep, int32_t tapStep, float* dst, int32_t count, float tx,
                         float ty) {
    if (count <= 0) return;
    fixed_run(FixedF32(tx, ty), src, srcStep, tapStep, dst, count);
}

void fixed_cubic_list_f32(const float* const* srcList, int32_t srcStep, int32_t srcAdd, float* const* dstList,
                          int32_t dstCol, int32_t count, float tx, float ty) {
    if (count <= 0) return;
    fixed_list(FixedF32(tx, ty), srcList, srcStep, srcAdd, dstList, dstCol, count);
}

QMV_BUILD_END
