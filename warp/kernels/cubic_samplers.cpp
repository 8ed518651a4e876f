// The named cubic row samplers of this build:
//
//   cubic_sample_row_u8_<layout>     Q14 table weights, one per layout
//   cubic_sample_row_f32[_planar]    polynomial weights, any stride / planes
//   cubic_sample_row_u16[_planar]    the SSE2 build's u16 arithmetic
//   cubic_sample_row_u16_<layout>    the vector builds' u16 arithmetic
//
// Every build holds both u16 forms; its warp_row_cubic_u16_* kernels call
// the one of its own arithmetic variant (warp/kernels/cubic.h).
#include "warp/kernels/cubic_samplers.h"

#include "warp/build.h"
#include "warp/kernels/cubic_sampling.h"
#include "warp/kernels/cubic_u8.h"
#include "warp/pixel_formats.h"

// Forwards each named sampler to a template instance and does no arithmetic of its own. The layout
// list stamps out a u8 and a vector-variant u16 function per layout, with stride and channel count
// fixed by the layout, while the four functions written out below take them at run time. The
// argument macro passes on, by name and in order, what the parameter macro declares, so the two
// lists must change together.
QMV_BUILD_BEGIN

#define QMV_CUBIC_SAMPLER_ARGS src, srcStep, dst, xs, ys, n, xLo, yLo, xHi, yHi, xMax, yMax

#define QMV_DEFINE_LAYOUT_SAMPLER(type, layout, variant)                                        \
    void cubic_sample_row_##type##_##layout(QMV_CUBIC_SAMPLER_PARAMS) {                         \
        cubic_sample_row_layout<type_##type, layout_##layout, variant>(QMV_CUBIC_SAMPLER_ARGS); \
    }
#define QMV_DEFINE_SAMPLERS_OF_LAYOUT(unused, layout, ...)                          \
    void cubic_sample_row_u8_##layout(QMV_CUBIC_SAMPLER_PARAMS) {                   \
        cubic_sample_row_u8<layout_##layout>(QMV_CUBIC_SAMPLER_ARGS);               \
    }                                                                               \
    QMV_DEFINE_LAYOUT_SAMPLER(u16, layout, ArithVariant::vector)

#define QMV_CUBIC_SAMPLER_PARAMS                                                                           \
    const void* src, int32_t srcStep, void* dst, const float* xs, const float* ys, int32_t n, int32_t xLo, \
        int32_t yLo, int32_t xHi, int32_t yHi, int32_t xMax, int32_t yMax

QMV_LAYOUTS(QMV_DEFINE_SAMPLERS_OF_LAYOUT, ~)

void cubic_sample_row_f32(QMV_CUBIC_SAMPLER_PARAMS, int32_t pixelStride, int32_t channels) {
    // Channels below pixelStride leave the rest of each destination pixel untouched: with stride 4
    // and 3 channels, taps lie 16 bytes apart and the fourth float is not written.
    cubic_sample_row_float<float, CubicWeightForm::polynomial, CubicColumnSum::even_odd, false>(
        QMV_CUBIC_SAMPLER_ARGS, pixelStride, channels);
}

void cubic_sample_row_f32_planar(QMV_CUBIC_SAMPLER_PARAMS, int32_t planes) {
    // src and dst are arrays of plane addresses here. The stride argument 1 has no effect, since
    // the planar form steps by one sample; all planes share srcStep and each position's weights.
    cubic_sample_row_float<float, CubicWeightForm::polynomial, CubicColumnSum::even_odd, true>(QMV_CUBIC_SAMPLER_ARGS,
                                                                                               1, planes);
}

void cubic_sample_row_u16(QMV_CUBIC_SAMPLER_PARAMS, int32_t pixelStride, int32_t channels) {
    using Arith = U16CubicArith<ArithVariant::sse2, layout_1ch>;
    // layout_1ch does not limit the stride or channels: under the sse2 variant the form and sum
    // are polynomial and even_odd for every layout.
    cubic_sample_row_float<uint16_t, Arith::kForm, Arith::kSum, false>(QMV_CUBIC_SAMPLER_ARGS, pixelStride, channels);
}

void cubic_sample_row_u16_planar(QMV_CUBIC_SAMPLER_PARAMS, int32_t planes) {
    using Arith = U16CubicArith<ArithVariant::sse2, layout_3pl>;
    // Totals round to even and clamp per plane: 2.5 stores 2, 3.5 stores 4, -3 stores 0.
    cubic_sample_row_float<uint16_t, Arith::kForm, Arith::kSum, true>(QMV_CUBIC_SAMPLER_ARGS, 1, planes);
}

#undef QMV_CUBIC_SAMPLER_PARAMS
#undef QMV_DEFINE_SAMPLERS_OF_LAYOUT
#undef QMV_DEFINE_LAYOUT_SAMPLER
#undef QMV_CUBIC_SAMPLER_ARGS

QMV_BUILD_END
