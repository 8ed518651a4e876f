// The named cubic row samplers of every build (defined in
// warp/kernels/cubic_samplers.cpp from the templates of
// warp/kernels/cubic_sampling.h):
//
//   cubic_sample_row_u8_<layout>     Q14 table weights, one per layout
//   cubic_sample_row_f32[_planar]    polynomial weights, any stride / planes
//   cubic_sample_row_u16[_planar]    the SSE2 build's u16 arithmetic
//   cubic_sample_row_u16_<layout>    the vector builds' u16 arithmetic
#ifndef QMV_DECLARING_BUILD
#ifndef QMV_WARP_KERNELS_CUBIC_SAMPLERS_H
#define QMV_WARP_KERNELS_CUBIC_SAMPLERS_H

#include <stdint.h>

#include "warp/pixel_formats.h"

#define QMV_BUILD_DECLARATIONS "warp/kernels/cubic_samplers.h"
#include "warp/declare_builds.h"

#endif  // QMV_WARP_KERNELS_CUBIC_SAMPLERS_H
#else   // declarations of build QMV_DECLARING_BUILD

namespace qmv {
namespace QMV_DECLARING_BUILD {

// The cubic sampler call: the 4-point Lagrange cubic at the n positions
// (xs[r], ys[r]) into destination pixels 0..n-1. src and dst are the address
// of pixel (0, 0) and of the pixel of position 0, or arrays of plane
// addresses. Positions outside [xLo, xHi] x [yLo, yHi] leave their pixel
// untouched; xMax and yMax are the last source column and row. A source
// narrower or lower than 4 pixels (xMax or yMax below 3) is left unread and
// nothing is written.
#define QMV_CUBIC_SAMPLER_PARAMS                                                                           \
    const void* src, int32_t srcStep, void* dst, const float* xs, const float* ys, int32_t n, int32_t xLo, \
        int32_t yLo, int32_t xHi, int32_t yHi, int32_t xMax, int32_t yMax
#define QMV_DECLARE_SAMPLER(type, layout, ...) void cubic_sample_row_##type##_##layout(QMV_CUBIC_SAMPLER_PARAMS);
// One per layout.
QMV_LAYOUTS(QMV_DECLARE_SAMPLER, u8)
// pixelStride samples per pixel, the first `channels` of them computed.
void cubic_sample_row_f32(QMV_CUBIC_SAMPLER_PARAMS, int32_t pixelStride, int32_t channels);
void cubic_sample_row_f32_planar(QMV_CUBIC_SAMPLER_PARAMS, int32_t planes);
// The u16 samplers in the SSE2 build's arithmetic (the samplers of that
// build's warp_row_cubic_u16_* kernels) ...
void cubic_sample_row_u16(QMV_CUBIC_SAMPLER_PARAMS, int32_t pixelStride, int32_t channels);
void cubic_sample_row_u16_planar(QMV_CUBIC_SAMPLER_PARAMS, int32_t planes);
// ... and in the arithmetic of the SSSE3, SSE4.1 and AVX builds, whose
// kernels call these; a result can differ from the SSE2 form's by one.
QMV_LAYOUTS(QMV_DECLARE_SAMPLER, u16)
#undef QMV_DECLARE_SAMPLER
#undef QMV_CUBIC_SAMPLER_PARAMS

}  // namespace QMV_DECLARING_BUILD
}  // namespace qmv

#endif
