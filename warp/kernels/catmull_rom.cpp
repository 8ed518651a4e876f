// This build's Catmull-Rom row kernels (catmull_rom column of every row of
// warp_kernel_table), their per-pixel routines and the tap clamping, all
// made from the templates of warp/kernels/catmull_rom_kernel.h.
#include "warp/kernels/pixel_routines.h"

#include "warp/build.h"
#include "warp/kernels/catmull_rom_kernel.h"
#include "warp/kernels/kernel_table.h"

// Turns the shared templates into named functions in two passes: one over sample types for the
// single-pixel routines, and one over the kernel list for the row kernels. In the second pass the
// interpolation name selects a member macro, and three of the four expand to nothing, leaving 24
// of the 96 entries. The row kernels call catmull_rom_row directly rather than the routines
// defined here. Those routines use the double path in every build, so they need not match the
// inner pixels that a vector variant's row kernel computes.
QMV_BUILD_BEGIN

void cubic_clamp_taps(double coord, int32_t n, CubicTaps* out) { clamp_cubic_taps(coord, n, out); }

// In all four routines the source position is that of the first tap, not of the pixel at the
// centre. The edge routines expect taps already rewritten as column offsets and row deltas: on the
// last of 10 rows, the clamped rows 8, 9, 9, 9 arrive as deltas 1, 1, 0, 0 and give row offsets of
// 0, 1, 1, 1 steps. pixelStride counts samples, while srcStep and the planar offset count bytes
// and x counts destination elements.
#define QMV_DEFINE_CATMULL_ROM_PIXELS(type, T, Frac)                                                           \
    void catmull_rom_pixel_inner_##type(const T* src, int32_t srcStep, int32_t pixelStride, T* dst,            \
                                        int32_t channels, Frac fx, Frac fy) {                                  \
        const TapOffsets taps = consecutive_taps(pixelStride * static_cast<ptrdiff_t>(sizeof(T)), srcStep);    \
        catmull_rom_double_pixel<type_##type>(reinterpret_cast<const unsigned char*>(src), taps,               \
                                              reinterpret_cast<unsigned char*>(dst), channels, fx, fy);        \
    }                                                                                                          \
    void catmull_rom_pixel_edge_##type(const T* src, int32_t srcStep, int32_t pixelStride, T* dst,             \
                                       int32_t channels, Frac fx, Frac fy, const CubicTaps* tapsX,             \
                                       const CubicTaps* tapsY) {                                               \
        const TapOffsets taps =                                                                                \
            clamped_taps(tapsX, tapsY, pixelStride * static_cast<ptrdiff_t>(sizeof(T)), srcStep);              \
        catmull_rom_double_pixel<type_##type>(reinterpret_cast<const unsigned char*>(src), taps,               \
                                              reinterpret_cast<unsigned char*>(dst), channels, fx, fy);        \
    }                                                                                                          \
    void catmull_rom_pixel_inner_##type##_planar(const T* const* src, int32_t srcStep, int32_t offset,         \
                                                 T* const* dst, int32_t x, int32_t planes, Frac fx, Frac fy) { \
        const TapOffsets taps = consecutive_taps(static_cast<ptrdiff_t>(sizeof(T)), srcStep);                  \
        catmull_rom_double_pixel_planar<type_##type>(src, offset, dst, x, planes, taps, fx, fy);               \
    }                                                                                                          \
    void catmull_rom_pixel_edge_##type##_planar(const T* const* src, int32_t srcStep, int32_t offset,          \
                                                T* const* dst, int32_t x, int32_t planes, Frac fx, Frac fy,    \
                                                const CubicTaps* tapsX, const CubicTaps* tapsY) {              \
        const TapOffsets taps = clamped_taps(tapsX, tapsY, static_cast<ptrdiff_t>(sizeof(T)), srcStep);        \
        catmull_rom_double_pixel_planar<type_##type>(src, offset, dst, x, planes, taps, fx, fy);               \
    }
// Each listed type yields an inner and an edge routine, both interleaved and planar. The two forms
// add their row terms in different orders, so swapping one for the other can change the last bits
// of a floating-point result.
QMV_CATMULL_ROM_SAMPLE_TYPES(QMV_DEFINE_CATMULL_ROM_PIXELS)
#undef QMV_DEFINE_CATMULL_ROM_PIXELS

// The catmull_rom members of the kernel list; the other columns are made
// elsewhere.
#define QMV_CATMULL_ROM_MEMBER_nearest(type, layout)
#define QMV_CATMULL_ROM_MEMBER_linear(type, layout)
#define QMV_CATMULL_ROM_MEMBER_cubic(type, layout)
#define QMV_CATMULL_ROM_MEMBER_catmull_rom(type, layout)                                                      \
    void warp_row_catmull_rom_##type##_##layout(const void* src, void* dst, int32_t srcStep, int32_t dstStep, \
                                                int32_t yFirst, int32_t yLast, const WarpRowSpan* spans,      \
                                                const AffineCoeffs* inverse, SourceLimits limits, float*) {   \
        catmull_rom_row<kBuildVariant, type_##type, layout_##layout>(src, dst, srcStep, dstStep, yFirst,      \
                                                                      yLast, spans, inverse, limits);         \
    }
#define QMV_CATMULL_ROM_MEMBER(interp, type, layout) QMV_CATMULL_ROM_MEMBER_##interp(type, layout)
QMV_WARP_KERNELS(QMV_CATMULL_ROM_MEMBER)
#undef QMV_CATMULL_ROM_MEMBER

QMV_BUILD_END
