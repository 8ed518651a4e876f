// This build's f64 nearest, linear and cubic row kernels (the f64 block of
// warp_kernel_table but its catmull_rom column) and the cubic pixel
// routines, made from the templates of warp/kernels/f64_kernels.h.
#include "warp/kernels/pixel_routines.h"

#include "warp/build.h"
#include "warp/kernels/f64_kernels.h"
#include "warp/kernels/kernel_table.h"

// Wraps the f64 templates in plain functions along two paths. The single-pixel routines take a
// window and fractions the caller has already worked out, and use the SSE2 arithmetic in every
// build. The row kernels derive both from the spans and the inverse map, and follow kBuildVariant.
QMV_BUILD_BEGIN

void cubic_pixel_f64(const double* src, int32_t srcStep, int32_t pixelStride, double* dst, int32_t channels,
                     double tx, double ty) {
    // src is the window's top-left tap, and tx, ty count from the second one: tx = 0 gives the
    // weights 0, 1, 0, 0. srcStep is in bytes, pixelStride in doubles.
    f64_cubic_pixel<ArithVariant::sse2, SumOrder::sequential, SumOrder::first_last>(
        reinterpret_cast<const unsigned char*>(src), srcStep, pixelStride, reinterpret_cast<unsigned char*>(dst),
        channels, tx, ty);
}

void cubic_pixel_f64_planar(const double* const* srcPlanes, int32_t srcStep, int32_t offset,
                            double* const* dstPlanes, int32_t x, int32_t planes, double tx, double ty) {
    // Both sum orders match CubicF64Order's SSE2 planar case; another order could change the last
    // bits.
    f64_cubic_pixel_planar<ArithVariant::sse2, SumOrder::sequential, SumOrder::sequential>(
        srcPlanes, srcStep, offset, dstPlanes, x, planes, tx, ty);
}

// The nearest, linear and cubic members of the f64 rows of the kernel list.
#define QMV_F64_MEMBER_catmull_rom(layout)
#define QMV_F64_MEMBER_ROW(interp, layout)                                                                    \
    void warp_row_##interp##_f64_##layout(const void* src, void* dst, int32_t srcStep, int32_t dstStep,       \
                                          int32_t yFirst, int32_t yLast, const WarpRowSpan* spans,            \
                                          const AffineCoeffs* inverse, SourceLimits limits, float*) {         \
        f64_##interp##_row<kBuildVariant, layout_##layout>(src, dst, srcStep, dstStep, yFirst, yLast, spans,  \
                                                           inverse, limits);                                  \
    }
#define QMV_F64_MEMBER_nearest(layout) QMV_F64_MEMBER_ROW(nearest, layout)
#define QMV_F64_MEMBER_linear(layout) QMV_F64_MEMBER_ROW(linear, layout)
#define QMV_F64_MEMBER_cubic(layout) QMV_F64_MEMBER_ROW(cubic, layout)
#define QMV_F64_ROW_u8(interp, layout)
#define QMV_F64_ROW_f32(interp, layout)
#define QMV_F64_ROW_u16(interp, layout)
#define QMV_F64_ROW_f64(interp, layout) QMV_F64_MEMBER_##interp(layout)
// Type is tested before interpolation: (cubic, f64, 1ch) reaches QMV_F64_MEMBER_ROW, (cubic, u8,
// 1ch) expands to nothing. That leaves 18 of the 96 entries.
#define QMV_F64_MEMBER(interp, type, layout) QMV_F64_ROW_##type(interp, layout)
QMV_WARP_KERNELS(QMV_F64_MEMBER)
#undef QMV_F64_MEMBER

QMV_BUILD_END
