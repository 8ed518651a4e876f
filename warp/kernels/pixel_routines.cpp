// This build's per-pixel routines of the Catmull-Rom and f64 cubic row
// kernels (see pixel_routines.h), made from the kernels' own templates:
//
//   cubic_clamp_taps                         clamp_cubic_taps
//   catmull_rom_pixel_inner/edge_<type>[_planar]
//                                            the double path of
//                                            catmull_rom_kernel.h, on
//                                            consecutive or clamped taps
//   cubic_pixel_f64[_planar]                 f64_cubic_pixel of
//                                            f64_kernels.h in the SSE2
//                                            build's arithmetic
#include "warp/kernels/pixel_routines.h"

#include <stddef.h>
#include <stdint.h>

#include "warp/build.h"
#include "warp/kernels/catmull_rom_arith.h"
#include "warp/kernels/catmull_rom_kernel.h"
#include "warp/kernels/f64_kernels.h"

// Turns the shared pixel templates into plain functions with typed pointers, one set for each
// build that compiles this code. The functions hold no state and do no arithmetic on samples
// themselves: each one settles the tap offsets or the summation orders and passes the rest to a
// template. An edge pixel takes two steps: cubic_clamp_taps fills one CubicTaps per axis, and the
// edge routine then reads them after the calling kernel has rewritten them as column offsets and
// row deltas. Inner pixels and the f64 cubic need no taps from the caller.
QMV_BUILD_BEGIN

void cubic_clamp_taps(double coord, int32_t n, CubicTaps* out) { clamp_cubic_taps(coord, n, out); }

// The four bodies differ only in where the taps come from and how the column distance is formed.
// Interleaved routines scale pixelStride from samples to bytes, so u16 with a stride of 3 steps 3
// * 2 = 6 bytes per column; in a plane neighbouring samples are adjacent, so sizeof(T) alone is
// the step. Casting sizeof to ptrdiff_t keeps the product signed and pointer-wide. srcStep goes in
// unscaled because it already counts bytes.
#define QMV_DEFINE_CATMULL_ROM_PIXELS(unused, type, code, T, bytes)                                          \
    void catmull_rom_pixel_inner_##type(const T* src, int32_t srcStep, int32_t pixelStride, T* dst,          \
                                        int32_t channels, CatmullRomFraction<code> fx,                       \
                                        CatmullRomFraction<code> fy) {                                       \
        const TapOffsets taps = consecutive_taps(pixelStride * static_cast<ptrdiff_t>(sizeof(T)), srcStep);  \
        catmull_rom_double_pixel<code>(reinterpret_cast<const unsigned char*>(src), taps,                    \
                                       reinterpret_cast<unsigned char*>(dst), channels, fx, fy);             \
    }                                                                                                        \
    void catmull_rom_pixel_edge_##type(const T* src, int32_t srcStep, int32_t pixelStride, T* dst,           \
                                       int32_t channels, CatmullRomFraction<code> fx,                        \
                                       CatmullRomFraction<code> fy, const CubicTaps* tapsX,                  \
                                       const CubicTaps* tapsY) {                                             \
        const TapOffsets taps =                                                                              \
            clamped_taps(tapsX, tapsY, pixelStride * static_cast<ptrdiff_t>(sizeof(T)), srcStep);            \
        catmull_rom_double_pixel<code>(reinterpret_cast<const unsigned char*>(src), taps,                    \
                                       reinterpret_cast<unsigned char*>(dst), channels, fx, fy);             \
    }                                                                                                        \
    void catmull_rom_pixel_inner_##type##_planar(const T* const* src, int32_t srcStep, int32_t offset,       \
                                                 T* const* dst, int32_t x, int32_t planes,                   \
                                                 CatmullRomFraction<code> fx, CatmullRomFraction<code> fy) { \
        const TapOffsets taps = consecutive_taps(static_cast<ptrdiff_t>(sizeof(T)), srcStep);                \
        catmull_rom_double_pixel_planar<code>(src, offset, dst, x, planes, taps, fx, fy);                    \
    }                                                                                                        \
    void catmull_rom_pixel_edge_##type##_planar(const T* const* src, int32_t srcStep, int32_t offset,        \
                                                T* const* dst, int32_t x, int32_t planes,                    \
                                                CatmullRomFraction<code> fx, CatmullRomFraction<code> fy,    \
                                                const CubicTaps* tapsX, const CubicTaps* tapsY) {            \
        const TapOffsets taps = clamped_taps(tapsX, tapsY, static_cast<ptrdiff_t>(sizeof(T)), srcStep);      \
        catmull_rom_double_pixel_planar<code>(src, offset, dst, x, planes, taps, fx, fy);                    \
    }
// Expands to sixteen functions, four for each of u8, f32, u16 and f64. The ~ only fills the
// leading argument that the list passes through. The row's code selects the template and the
// fraction type, so f64 takes double fractions and the others float.
QMV_SAMPLE_TYPES(QMV_DEFINE_CATMULL_ROM_PIXELS, ~)
#undef QMV_DEFINE_CATMULL_ROM_PIXELS

void cubic_pixel_f64(const double* src, int32_t srcStep, int32_t pixelStride, double* dst, int32_t channels,
                     double tx, double ty) {
    // The variant is fixed to sse2 whichever build compiles this. pixelStride is passed on in
    // samples, unlike in the Catmull-Rom routines above.
    f64_cubic_pixel<ArithVariant::sse2, SumOrder::sequential, SumOrder::first_last>(
        reinterpret_cast<const unsigned char*>(src), srcStep, pixelStride, reinterpret_cast<unsigned char*>(dst),
        channels, tx, ty);
}

void cubic_pixel_f64_planar(const double* const* srcPlanes, int32_t srcStep, int32_t offset,
                            double* const* dstPlanes, int32_t x, int32_t planes, double tx, double ty) {
    // The second summation order differs from the interleaved routine's. Floating-point sums
    // depend on order (in double, 1e16 + 1 - 1e16 gives 0, but 1e16 - 1e16 + 1 gives 1), so making
    // the two alike can change the low bits of results.
    f64_cubic_pixel_planar<ArithVariant::sse2, SumOrder::sequential, SumOrder::sequential>(
        srcPlanes, srcStep, offset, dstPlanes, x, planes, tx, ty);
}

QMV_BUILD_END
