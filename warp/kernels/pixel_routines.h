// Per-pixel routines of the Catmull-Rom and f64 cubic row kernels, and the
// tap clamping they share, every build (defined in
// warp/kernels/pixel_routines.cpp):
//
//   cubic_clamp_taps                         taps of one axis, clamped
//   catmull_rom_pixel_inner_<type>[_planar]  a pixel whose block lies inside
//   catmull_rom_pixel_edge_<type>[_planar]   a pixel from clamped taps
//   cubic_pixel_f64[_planar]                 the f64 4-point Lagrange cubic
//
// The inner routines compute a pixel whose 4x4 block lies inside the
// source (first tap at src, or `offset` bytes into each source plane); the
// edge routines take the block from clamped taps as the kernels rewrite
// them (tapsX: column offsets, tapsY: row deltas). srcStep and offset
// count bytes, pixelStride samples. The SSE2 build's kernels call the
// inner routines; the other builds' kernels compute inner pixels in
// single-precision (f64: scheme V) arithmetic of their own, and their inner
// routines are kept only as the double path. Every build's kernels call
// the edge routines, which compute the same bits in all four builds.
#ifndef QMV_DECLARING_BUILD
#ifndef QMV_WARP_KERNELS_PIXEL_ROUTINES_H
#define QMV_WARP_KERNELS_PIXEL_ROUTINES_H

#include <stdint.h>

#include <type_traits>

#include "warp/contract.h"
#include "warp/pixel_formats.h"

namespace qmv {

// The fraction type of the Catmull-Rom routines of a sample type.
template <int32_t TypeGroup>
using CatmullRomFraction = std::conditional_t<TypeGroup == type_f64, double, float>;

}  // namespace qmv

#define QMV_BUILD_DECLARATIONS "warp/kernels/pixel_routines.h"
#include "warp/declare_builds.h"

#endif  // QMV_WARP_KERNELS_PIXEL_ROUTINES_H
#else   // declarations of build QMV_DECLARING_BUILD

namespace qmv {
namespace QMV_DECLARING_BUILD {

// Taps trunc(1e-7 + coord) - 1 .. + 2, each clamped into 0 .. n - 1.
void cubic_clamp_taps(double coord, int32_t n, CubicTaps* out);

// For every sample type (T its samples, Frac its CatmullRomFraction).
#define QMV_DECLARE_CATMULL_ROM_PIXELS(unused, type, code, T, bytes)                                        \
    void catmull_rom_pixel_inner_##type(const T* src, int32_t srcStep, int32_t pixelStride, T* dst,         \
                                        int32_t channels, CatmullRomFraction<code> fx,                      \
                                        CatmullRomFraction<code> fy);                                       \
    void catmull_rom_pixel_edge_##type(const T* src, int32_t srcStep, int32_t pixelStride, T* dst,          \
                                       int32_t channels, CatmullRomFraction<code> fx,                       \
                                       CatmullRomFraction<code> fy, const CubicTaps* tapsX,                 \
                                       const CubicTaps* tapsY);                                             \
    void catmull_rom_pixel_inner_##type##_planar(const T* const* src, int32_t srcStep, int32_t offset,      \
                                                 T* const* dst, int32_t x, int32_t planes,                  \
                                                 CatmullRomFraction<code> fx, CatmullRomFraction<code> fy); \
    void catmull_rom_pixel_edge_##type##_planar(const T* const* src, int32_t srcStep, int32_t offset,       \
                                                T* const* dst, int32_t x, int32_t planes,                   \
                                                CatmullRomFraction<code> fx, CatmullRomFraction<code> fy,   \
                                                const CubicTaps* tapsX, const CubicTaps* tapsY);
QMV_SAMPLE_TYPES(QMV_DECLARE_CATMULL_ROM_PIXELS, ~)
#undef QMV_DECLARE_CATMULL_ROM_PIXELS

// The f64 4-point Lagrange cubic of one pixel in the SSE2 build's
// arithmetic: src is the window's first sample of channel 0 (planar: the
// window starts `offset` bytes into every source plane), tx and ty the
// position relative to the window's second tap.
void cubic_pixel_f64(const double* src, int32_t srcStep, int32_t pixelStride, double* dst, int32_t channels,
                     double tx, double ty);
void cubic_pixel_f64_planar(const double* const* srcPlanes, int32_t srcStep, int32_t offset,
                            double* const* dstPlanes, int32_t x, int32_t planes, double tx, double ty);

}  // namespace QMV_DECLARING_BUILD
}  // namespace qmv

#endif
