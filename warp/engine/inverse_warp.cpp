// affine_warp_inverse: the warp of affine_warp_forward given the map from
// destination positions to source positions, the form the row kernels take.
//
// The coverage is the image of the clipped source region under the exact
// inverse of the caller's map; the kernel gets the caller's map itself. No
// minimum region size: a region one pixel wide or high maps to a degenerate
// quadrilateral and is refused as such. Catmull-Rom is not offered and the
// smooth_edges bit is ignored. Every refusal happens before anything is
// allocated or written.
#include "warp/engine/affine_warp.h"

#include <stdint.h>

#include "warp/build.h"
#include "warp/engine/engine_steps.h"
#include "warp/engine/geometry.h"
#include "warp/kernels/kernel_table.h"

QMV_BUILD_BEGIN

namespace {

// The exact inverse of m (source to destination positions).
AffineCoeffs invert_map(const AffineCoeffs& m) {
    const double f = 1.0 / (m.c0 * m.c4 - m.c1 * m.c3);
    AffineCoeffs a;
    a.c0 = m.c4 * f;
    a.c1 = 0.0 - m.c1 * f;
    a.c2 = (m.c1 * m.c5 - m.c4 * m.c2) * f;
    a.c3 = 0.0 - m.c3 * f;
    a.c4 = m.c0 * f;
    a.c5 = (m.c3 * m.c2 - m.c0 * m.c5) * f;
    return a;
}

}  // namespace

int32_t affine_warp_inverse(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep, int32_t srcX,
                            int32_t srcY, int32_t srcW, int32_t srcH, void* dst, int32_t dstStep, int32_t dstX,
                            int32_t dstY, int32_t dstW, int32_t dstH, int32_t pixel_format,
                            const AffineCoeffs* inverse, int32_t interpolation) {
    const SourceImage source = {src, srcWidth, srcHeight, srcStep};
    const ImageRegion source_region = {srcX, srcY, srcW, srcH};
    const DestinationImage destination = {dst, dstStep};
    const ImageRegion destination_region = {dstX, dstY, dstW, dstH};
    int32_t code;
    int32_t status = check_affine_call(source, source_region, destination, destination_region, pixel_format,
                                       interpolation, {false, false}, inverse, &code);
    if (status != status_ok) return status;

    WarpRect clipped;
    status = clip_source_region(source, source_region, 1, &clipped);
    if (status != status_ok) return status;
    const AffineCoeffs forward = invert_map(*inverse);
    WarpQuad quad;
    map_rect_corners(&forward, clipped.left, clipped.top, clipped.right, clipped.bottom, &quad);
    const int32_t orientation = check_quad(&quad);
    if (orientation == quad_degenerate || orientation == quad_not_convex) return status_bad_coefficients;

    const RowKernelRun run = {warp_kernel_table[warp_kernel_index(pixel_format, code)], pixel_format, code == cubic,
                              code == nearest};
    WarpRect dst_rect;
    return run_over_quad(run, source, destination, destination_region, &quad, orientation, inverse, &dst_rect);
}

QMV_BUILD_END
