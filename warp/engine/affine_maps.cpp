// Builders of affine maps (one copy per build):
//
//   affine_from_triangles   the map taking vertices 0, 1, 2 of one
//                           quadrilateral to vertices 0, 1, 2 of another
//   affine_from_rect        between a rectangle and a parallelogram given by
//                           three vertices, in either direction
//
// Both also report the orientation (1 when the source triangle of the
// direction taken runs clockwise on the screen). Neither tests its
// arguments: a degenerate triangle or an empty rectangle gives infinite or
// undefined coefficients. Every operation is its own double step in the
// order written, so that a map that should be exact (the identity between
// equal triangles, a rectangle onto itself) comes out exact.
#include "warp/engine/affine_maps.h"

#include <stdint.h>

#include "warp/build.h"

QMV_BUILD_BEGIN

void affine_from_triangles(const WarpQuad* to, const WarpQuad* from, AffineCoeffs* out, int32_t* orientation) {
    const double fx0 = from->x0, fy0 = from->y0, fx1 = from->x1, fy1 = from->y1, fx2 = from->x2, fy2 = from->y2;
    const double tx0 = to->x0, ty0 = to->y0, tx1 = to->x1, ty1 = to->y1, tx2 = to->x2, ty2 = to->y2;
    const double A = fx1 - fx0, B = fx2 - fx1, C = fy1 - fy0, D = fy2 - fy1;
    const double P = tx1 - tx0, Q = tx2 - tx1, R = ty1 - ty0, S = ty2 - ty1;
    const double g = 1.0 / (A * D - B * C);
    AffineCoeffs m;
    m.c0 = (D * P - C * Q) * g;
    m.c1 = (Q * A - P * B) * g;
    m.c2 = (tx2 - m.c0 * fx2) - m.c1 * fy2;
    m.c3 = (D * R - C * S) * g;
    m.c4 = (A * S - B * R) * g;
    m.c5 = (ty2 - m.c3 * fx2) - m.c4 * fy2;
    *out = m;
    *orientation = g > 0.0 ? 1 : 0;
}

void affine_from_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const WarpQuad* parallelogram,
                      AffineCoeffs* out, int32_t* orientation, int32_t toParallelogram) {
    // The differences in 64 bits: exact for every int32 corner.
    const double W = static_cast<double>(static_cast<int64_t>(x1) - x0);
    const double H = static_cast<double>(static_cast<int64_t>(y1) - y0);
    const double left = x0, top = y0;
    const WarpQuad& p = *parallelogram;
    const double A = p.x1 - p.x0, B = p.x2 - p.x1, C = p.y1 - p.y0, D = p.y2 - p.y1;
    const double det = A * D - B * C;
    AffineCoeffs m;
    if (toParallelogram == 0) {
        // P0 -> (x0, y0), P1 -> (x1, y0), P2 -> (x1, y1).
        const double g = 1.0 / det;
        m.c0 = D * (W * g);
        m.c1 = 0.0 - B * (W * g);
        m.c2 = (left - m.c1 * p.y0) - m.c0 * p.x0;
        m.c3 = 0.0 - C * (H * g);
        m.c4 = A * (H * g);
        m.c5 = (top - m.c3 * p.x0) - m.c4 * p.y0;
    } else {
        // (x0, y0) -> P0, (x1, y0) -> P1, (x1, y1) -> P2.
        const double u = 1.0 / W, v = 1.0 / H;
        m.c0 = A * u;
        m.c1 = B * v;
        m.c2 = (p.x0 - m.c1 * top) - m.c0 * left;
        m.c3 = C * u;
        m.c4 = D * v;
        m.c5 = (p.y0 - m.c3 * left) - m.c4 * top;
    }
    *out = m;
    *orientation = det > 0.0 ? 1 : 0;
}

QMV_BUILD_END
