// affine_warp_quads: maps a source quadrilateral onto a destination
// quadrilateral by the affine map of their first three vertex pairs.
//
// The fourth vertices only decide the warning status_quads_not_affine: the
// area written is always the image of the source quadrilateral (as far as it
// lies in the clipped source region) under that map, never the destination
// quadrilateral's own fourth vertex. When the source quadrilateral lies
// inside the clipped source region, its image is scan-converted like a
// mapped rectangle and may be smoothed; otherwise the source quadrilateral is
// first clipped to the region, mapped vertex by vertex and clipped again to
// the destination region (up to 12 vertices), and no smoothing is done.
// Every refusal happens before anything is allocated or written.
#include "warp/engine/affine_warp.h"

#include <math.h>
#include <stdint.h>

#include "warp/build.h"
#include "warp/convert.h"
#include "warp/engine/affine_maps.h"
#include "warp/engine/engine_steps.h"
#include "warp/engine/geometry.h"
#include "warp/kernels/kernel_table.h"
#include "warp/engine/smoothing.h"

QMV_BUILD_BEGIN

namespace {

// Relative agreement of a computed coordinate p with a given one q.
constexpr double kAgreeRelative = 1e-10;
constexpr double kAgreeTiny = 1e-200;

bool coordinates_agree(double p, double q) {
    if (fabs(p) > kAgreeTiny) return fabs((p - q) / p) <= kAgreeRelative;
    return fabs(q) <= kAgreeRelative;
}

bool map_is_finite(const AffineCoeffs& m) {
    return is_finite(m.c0) && is_finite(m.c1) && is_finite(m.c2) && is_finite(m.c3) && is_finite(m.c4) &&
           is_finite(m.c5);
}

PolyVertex apply(const AffineCoeffs& m, double x, double y) {
    return {(m.c0 * x + m.c1 * y) + m.c2, (m.c3 * x + m.c4 * y) + m.c5};
}

bool vertex_inside(double x, double y, const WarpRect& r) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

}  // namespace

int32_t affine_warp_quads(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep, int32_t srcX,
                          int32_t srcY, int32_t srcW, int32_t srcH, const WarpQuad* srcQuad, void* dst,
                          int32_t dstStep, int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH,
                          const WarpQuad* dstQuad, int32_t pixel_format, int32_t interpolation) {
    const SourceImage source = {src, srcWidth, srcHeight, srcStep};
    const ImageRegion source_region = {srcX, srcY, srcW, srcH};
    const DestinationImage destination = {dst, dstStep};
    const ImageRegion destination_region = {dstX, dstY, dstW, dstH};
    int32_t status = check_warp_arguments(source, source_region, destination, destination_region, pixel_format,
                                          interpolation, {false, false});
    if (status != status_ok) return status;
    if (!srcQuad) return status_null_pointer;
    const int32_t src_turn = check_quad(srcQuad);
    if (src_turn == quad_degenerate || src_turn == quad_not_convex) return status_bad_quad;
    if (!dstQuad) return status_null_pointer;
    const int32_t dst_turn = check_quad(dstQuad);
    if (dst_turn == quad_degenerate || dst_turn == quad_not_convex) return status_bad_quad;

    // F: source vertices 0, 1, 2 onto destination vertices 0, 1, 2.
    AffineCoeffs to_dst;
    int32_t unused_orientation;
    affine_from_triangles(dstQuad, srcQuad, &to_dst, &unused_orientation);
    // G: the way back, for the kernel; orientation of the destination triangle.
    AffineCoeffs to_src;
    int32_t orientation;
    affine_from_triangles(srcQuad, dstQuad, &to_src, &orientation);
    // A triangle so small that a coefficient overflows is as unusable as a
    // flat one.
    if (!map_is_finite(to_dst) || !map_is_finite(to_src)) return status_bad_quad;
    const PolyVertex fourth = apply(to_dst, srcQuad->x3, srcQuad->y3);
    const int32_t result = coordinates_agree(fourth.x, dstQuad->x3) && coordinates_agree(fourth.y, dstQuad->y3)
                               ? status_ok
                               : status_quads_not_affine;

    int32_t code = interpolation & kInterpolationCodeMask;
    if (srcWidth == 1 || srcHeight == 1) {
        code = nearest;
    } else {
        code = effective_code(code, source);
    }
    WarpRect clipped;
    status = clip_source_region(source, source_region, 1, &clipped);
    if (status != status_ok) return status;
    const bool inside =
        vertex_inside(srcQuad->x0, srcQuad->y0, clipped) && vertex_inside(srcQuad->x1, srcQuad->y1, clipped) &&
        vertex_inside(srcQuad->x2, srcQuad->y2, clipped) && vertex_inside(srcQuad->x3, srcQuad->y3, clipped);

    const RowKernelRun run = {warp_kernel_table[warp_kernel_index(pixel_format, code)], pixel_format, code == cubic,
                              code == nearest};

    // Its far corner is first formed for the spans: every earlier test decides.
    WarpRect dst_rect;
    status = destination_rect(destination_region, &dst_rect);
    if (status != status_ok) return status;
    WarpRowSpan* spans;
    int32_t yFirst, yLast;
    // The image of srcQuad: destination vertices 0, 1, 2 and F of vertex 3.
    const WarpQuad coverage = {dstQuad->x0, dstQuad->y0, dstQuad->x1, dstQuad->y1,
                               dstQuad->x2, dstQuad->y2, fourth.x,    fourth.y};
    if (inside) {
        const int32_t built = build_row_spans(&coverage, dst_rect.left, dst_rect.top, dst_rect.right,
                                              dst_rect.bottom, orientation, &spans, &yFirst, &yLast);
        if (built == clip_unresolved) return status_bad_coefficients;
        if (built != 1) return status_no_destination_overlap;
    } else {
        // Two clips of a quadrilateral: at most 8 vertices after the first,
        // 12 after the second; the arrays hold kPolyCapacity.
        PolyVertex poly[kPolyCapacity];
        PolyVertex work[kPolyCapacity];
        int32_t count = 4;
        poly[0] = {srcQuad->x0, srcQuad->y0};
        poly[1] = {srcQuad->x1, srcQuad->y1};
        poly[2] = {srcQuad->x2, srcQuad->y2};
        poly[3] = {srcQuad->x3, srcQuad->y3};
        clip_polygon_to_rect(poly, work, &count, clipped.left, clipped.top, clipped.right, clipped.bottom);
        if (count == clip_unresolved) return status_bad_coefficients;
        if (count <= 0) return status_no_destination_overlap;
        for (int32_t i = 0; i < count; ++i) poly[i] = apply(to_dst, poly[i].x, poly[i].y);
        clip_polygon_to_rect(poly, work, &count, dst_rect.left, dst_rect.top, dst_rect.right, dst_rect.bottom);
        if (count == clip_unresolved) return status_bad_coefficients;
        if (!build_polygon_spans(poly, count, dst_rect.left, dst_rect.top, dst_rect.right, dst_rect.bottom,
                                 orientation, &spans, &yFirst, &yLast)) {
            return status_no_destination_overlap;
        }
    }
    status = run_row_kernel(run, source, destination, destination_region.width, spans, yFirst, yLast, &to_src);
    if (status != status_ok) return status;
    if (inside && (static_cast<uint32_t>(interpolation) & smooth_edges)) {
        smooth_warp_edges(dst, dstStep, pixel_format, &coverage, dst_rect.left, dst_rect.top, dst_rect.right,
                          dst_rect.bottom, orientation);
    }
    return result;
}

QMV_BUILD_END
