// The forward affine warp engines: affine_warp_forward for every valid
// pixel_format, affine_warp_forward_f64 for the f64 formats.
//
// The caller's map takes source positions to destination positions. The
// clipped source region is mapped to a quadrilateral; the inverse map is
// derived from three of its vertices so that it takes them back exactly
// onto the region's corners, the part of the quadrilateral inside the
// destination region becomes one span per row, and one row kernel fills all
// rows. Every refusal happens before anything is allocated or written.
#include "warp/engine/affine_warp.h"

#include <stdint.h>

#include "warp/build.h"
#include "warp/convert.h"
#include "warp/engine/engine_steps.h"
#include "warp/engine/geometry.h"
#include "warp/kernels/kernel_table.h"
#include "warp/engine/smoothing.h"

QMV_BUILD_BEGIN

namespace {

// The destination-to-source map that takes P0, P1, P2 to (X0, Y0), (X1, Y0),
// (X1, Y1), and the orientation. False when a coefficient is not a finite
// number (a determinant so small that its reciprocal overflows).
bool inverse_from_quad(const WarpQuad& quad, const WarpRect& clipped, AffineCoeffs* inverse, int32_t* orientation) {
    const double x0 = quad.x0, y0 = quad.y0;
    const double a = quad.x1 - quad.x0, b = quad.x2 - quad.x1;
    const double c = quad.y1 - quad.y0, d = quad.y2 - quad.y1;
    const double g = 1.0 / (a * d - b * c);
    const double h = static_cast<double>(clipped.right - clipped.left) * g;
    const double k = static_cast<double>(clipped.bottom - clipped.top) * g;
    AffineCoeffs m;
    m.c0 = d * h;
    m.c1 = 0.0 - b * h;
    m.c2 = (static_cast<double>(clipped.left) - m.c0 * x0) - m.c1 * y0;
    m.c3 = 0.0 - c * k;
    m.c4 = a * k;
    m.c5 = (static_cast<double>(clipped.top) - m.c3 * x0) - m.c4 * y0;
    if (!is_finite(g) || !is_finite(m.c0) || !is_finite(m.c1) || !is_finite(m.c2) || !is_finite(m.c3) ||
        !is_finite(m.c4) || !is_finite(m.c5)) {
        return false;
    }
    *inverse = m;
    *orientation = g > 0.0 ? 1 : 0;
    return true;
}

template <bool kF64>
int32_t forward_warp(const SourceImage& source, const ImageRegion& source_region, const DestinationImage& destination,
                     const ImageRegion& destination_region, int32_t pixel_format, const AffineCoeffs* forward,
                     int32_t interpolation) {
    int32_t code;
    int32_t status = check_affine_call(source, source_region, destination, destination_region, pixel_format,
                                       interpolation, {true, kF64}, forward, &code);
    if (status != status_ok) return status;

    WarpRect clipped;
    status = clip_source_region(source, source_region, 2, &clipped);
    if (status != status_ok) return status;
    WarpQuad quad;
    status = map_roi_to_quad(clipped.left, clipped.top, clipped.right - clipped.left + 1,
                             clipped.bottom - clipped.top + 1, &quad, forward);
    if (status != status_ok) return status;
    AffineCoeffs inverse;
    int32_t orientation;
    if (!inverse_from_quad(quad, clipped, &inverse, &orientation)) return status_bad_coefficients;

    const int32_t entry = kF64 ? warp_f64_kernel_index(pixel_format, code) : warp_kernel_index(pixel_format, code);
    const RowKernelRun run = {warp_kernel_table[entry], pixel_format, !kF64 && code == cubic, code == nearest};
    WarpRect dst_rect;
    status = run_over_quad(run, source, destination, destination_region, &quad, orientation, &inverse, &dst_rect);
    if (status != status_ok) return status;
    if (static_cast<uint32_t>(interpolation) & smooth_edges) {
        smooth_warp_edges(destination.base, destination.step, pixel_format, &quad, dst_rect.left, dst_rect.top,
                          dst_rect.right, dst_rect.bottom, orientation);
    }
    return status_ok;
}

}  // namespace

int32_t affine_warp_forward(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep, int32_t srcX,
                            int32_t srcY, int32_t srcW, int32_t srcH, void* dst, int32_t dstStep, int32_t dstX,
                            int32_t dstY, int32_t dstW, int32_t dstH, int32_t pixel_format,
                            const AffineCoeffs* forward, int32_t interpolation) {
    return forward_warp<false>({src, srcWidth, srcHeight, srcStep}, {srcX, srcY, srcW, srcH}, {dst, dstStep},
                               {dstX, dstY, dstW, dstH}, pixel_format, forward, interpolation);
}

int32_t affine_warp_forward_f64(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep,
                                int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH, void* dst, int32_t dstStep,
                                int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH, int32_t pixel_format,
                                const AffineCoeffs* forward, int32_t interpolation) {
    return forward_warp<true>({src, srcWidth, srcHeight, srcStep}, {srcX, srcY, srcW, srcH}, {dst, dstStep},
                              {dstX, dstY, dstW, dstH}, pixel_format, forward, interpolation);
}

QMV_BUILD_END
