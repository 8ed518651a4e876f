// Edge smoothing (see smoothing.h). The crossings and weights are double
// operations in the order written; the blended values depend on them.
#include "warp/engine/smoothing.h"

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "warp/build.h"
#include "warp/contract.h"
#include "warp/convert.h"
#include "warp/engine/geometry.h"

// Blends the slanted edges of a warped quadrilateral into the background, in place in the
// destination image. The quadrilateral is first clipped to the region, then each remaining edge is
// walked along its longer axis, and at every whole row or column the crossing picks one outside
// and one inside pixel. Each pair goes through the format dispatch to a per-pixel loop over
// samples or planes, and from there to the arithmetic of one sample. Only the outside pixel is
// written, but later edges read what earlier ones stored, so the order of edges and rows can
// affect the result.
QMV_BUILD_BEGIN

namespace {

// Integer samples round half up: the blend of non-negative values is
// non-negative. The clamp only catches a sum of weights a rounding error
// above 1 at the top of the range.
template <class T>
T blend_integer(T s, T t, double wOut, double wIn, int32_t max_value) {
    // Adding 0.5 before truncation does the rounding: 200 * 0.75 + 100 * 0.25 + 0.5 = 175.5 stores
    // 175, while a sum of exactly 174.5 also gives 175.
    int32_t v = trunc_to_int32(static_cast<double>(s) * wOut + static_cast<double>(t) * wIn + 0.5);
    if (v < 0) v = 0;
    if (v > max_value) v = max_value;
    return static_cast<T>(v);
}

template <class T>
void blend_sample(unsigned char* out, const unsigned char* in, double wOut, double wIn) {
    // Samples are copied through memcpy, so neither address has to be aligned for T.
    T s, t;
    memcpy(&s, out, sizeof s);
    memcpy(&t, in, sizeof t);
    T r;
    // The size of T alone selects the arithmetic, which works because the callers use only
    // uint8_t, uint16_t, float and double. Another 4-byte type would take the float path.
    if constexpr (sizeof(T) == 1) {
        r = blend_integer<T>(s, t, wOut, wIn, 255);
    } else if constexpr (sizeof(T) == 2) {
        r = blend_integer<T>(s, t, wOut, wIn, 65535);
    } else if constexpr (sizeof(T) == 4) {
        r = to_single(static_cast<double>(s) * wOut + static_cast<double>(t) * wIn);
    } else {
        r = s * wOut + t * wIn;
    }
    memcpy(out, &r, sizeof r);
}

template <class T>
void blend_pixel(void* image, int32_t step, int32_t layout, int32_t xOut, int32_t yOut, int32_t xIn, int32_t yIn,
                 double wOut, double wIn) {
    const int32_t n = pixel_samples(layout);  // all four of 3of4ch
    const ptrdiff_t size = sizeof(T);
    const bool planar = is_planar_layout(layout);
    const ptrdiff_t pixel = planar ? size : n * size;
    // Steps count bytes and are widened before multiplying: row 50000 at a step of 60000 is byte
    // 3000000000, beyond int32_t. The same offset serves every plane, so all planes share one
    // step.
    const ptrdiff_t out_offset = static_cast<ptrdiff_t>(yOut) * step + static_cast<ptrdiff_t>(xOut) * pixel;
    const ptrdiff_t in_offset = static_cast<ptrdiff_t>(yIn) * step + static_cast<ptrdiff_t>(xIn) * pixel;
    for (int32_t k = 0; k < n; ++k) {
        unsigned char* base;
        ptrdiff_t sample;
        // In a planar layout, image is an array of plane addresses and sample k is in plane k;
        // otherwise the samples of a pixel lie side by side.
        if (planar) {
            base = static_cast<unsigned char*>(static_cast<void* const*>(image)[k]);
            sample = 0;
        } else {
            base = static_cast<unsigned char*>(image);
            sample = k * size;
        }
        blend_sample<T>(base + out_offset + sample, base + in_offset + sample, wOut, wIn);
    }
}

struct Region {
    // Both ends are inclusive: left 0 and right 639 span 640 columns, and left greater than right
    // contains none.
    int32_t left, top, right, bottom;
    bool has_column(int32_t c) const { return c >= left && c <= right; }
    bool has_row(int32_t r) const { return r >= top && r <= bottom; }
};

}  // namespace

void blend_edge_pixel(void* image, int32_t step, int32_t pixel_format, int32_t xOut, int32_t yOut, int32_t xIn,
                      int32_t yIn, double wOut, double wIn) {
    // An invalid format leaves the image untouched. Coordinates are not checked here, so the
    // caller must pass pixels that exist.
    if (!is_valid_pixel_format(pixel_format)) return;
    // The low three bits hold the layout and the bits above them the sample type: 10 splits into
    // layout 2 and type 1.
    const int32_t layout = pixel_format & 7;
    switch (pixel_format >> 3) {
        case type_u8: blend_pixel<uint8_t>(image, step, layout, xOut, yOut, xIn, yIn, wOut, wIn); break;
        case type_f32: blend_pixel<float>(image, step, layout, xOut, yOut, xIn, yIn, wOut, wIn); break;
        case type_u16: blend_pixel<uint16_t>(image, step, layout, xOut, yOut, xIn, yIn, wOut, wIn); break;
        default: blend_pixel<double>(image, step, layout, xOut, yOut, xIn, yIn, wOut, wIn); break;
    }
}

void smooth_warp_edges(void* dst, int32_t dstStep, int32_t pixel_format, const WarpQuad* quad, int32_t left,
                       int32_t top, int32_t right, int32_t bottom, int32_t orientation) {
    PolyVertex poly[kPolyCapacity] = {{quad->x0, quad->y0}, {quad->x1, quad->y1}, {quad->x2, quad->y2},
                                      {quad->x3, quad->y3}};
    PolyVertex work[kPolyCapacity];
    int32_t count = 4;
    // The clipped polygon is read back from poly. Its vertices must keep the winding of the
    // quadrilateral, since the side tests below combine edge direction with orientation.
    clip_polygon_to_rect(poly, work, &count, left, top, right, bottom);
    if (count < 3) return;
    // The clipped edges lie inside the region, so their crossings do too; a
    // crossing that rounding puts a hair past the region's last column or row
    // would name a neighbour outside it (past the end of the block when the
    // region is the whole image). Both pixels of a blend must be in the
    // region.
    const Region region = {left, top, right, bottom};
    for (int32_t i = 0; i < count; ++i) {
        const PolyVertex a = poly[i];
        const PolyVertex b = poly[i + 1 == count ? 0 : i + 1];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        // Axis-parallel edges need no blend. The test also drops edges of zero length, which would
        // otherwise divide 0 by 0 below.
        if (dy == 0.0 || dx == 0.0) continue;
        // Dividing by the larger difference keeps the ratio within -1..1, so the crossing moves at
        // most one pixel per step. Exact diagonals take the column branch.
        if (fabs(dy) > fabs(dx)) {
            const double ratio = dx / dy;
            // With y growing downwards and orientation 1, an edge going down has the interior on
            // its left, at the smaller x; orientation 0 mirrors this.
            const bool inside_is_floor = (orientation == 1 && dy > 0.0) || (orientation == 0 && dy < 0.0);
            // Rows outside the region blend nothing: the work stays within
            // the region, however far an edge reaches.
            int64_t first_row = ceil_to_int32(a.y < b.y ? a.y : b.y);
            int64_t last_row = floor_to_int32(a.y > b.y ? a.y : b.y);
            if (first_row < top) first_row = top;
            if (last_row > bottom) last_row = bottom;
            // A 64-bit counter can step past a last row of INT32_MAX without overflow.
            for (int64_t r64 = first_row; r64 <= last_row; ++r64) {
                const int32_t r = static_cast<int32_t>(r64);
                // Each crossing is computed from vertex a, so no error accumulates. From (10, 2)
                // to (12, 10) the ratio is 0.25 and row 3 crosses at 10.25; with orientation 1,
                // column 11 keeps 0.75 of itself and takes 0.25 of column 10.
                const double x = (static_cast<double>(r) - a.y) * ratio + a.x;
                const int32_t lower = floor_to_int32(x);
                const int32_t upper = ceil_to_int32(x);
                const int32_t inside = inside_is_floor ? lower : upper;
                const int32_t outside = inside_is_floor ? upper : lower;
                // At a whole x, floor and ceiling coincide and both weights are 0, so blending
                // would overwrite the pixel with 0.
                if (x == static_cast<double>(inside) || outside < 0 || inside < 0) continue;
                if (!region.has_row(r) || !region.has_column(outside) || !region.has_column(inside)) continue;
                blend_edge_pixel(dst, dstStep, pixel_format, outside, r, inside, r, fabs(x - outside),
                                 fabs(x - inside));
            }
        } else {
            const double ratio = dy / dx;
            // For a flat edge running right under orientation 1, the interior lies below, at the
            // larger y, hence the ceiling here where the steep case takes the floor.
            const bool inside_is_ceil = (orientation == 1 && dx > 0.0) || (orientation == 0 && dx < 0.0);
            int64_t first_column = ceil_to_int32(a.x < b.x ? a.x : b.x);
            int64_t last_column = floor_to_int32(a.x > b.x ? a.x : b.x);
            if (first_column < left) first_column = left;
            if (last_column > right) last_column = right;
            for (int64_t c64 = first_column; c64 <= last_column; ++c64) {
                const int32_t c = static_cast<int32_t>(c64);
                const double y = (static_cast<double>(c) - a.x) * ratio + a.y;
                const int32_t lower = floor_to_int32(y);
                const int32_t upper = ceil_to_int32(y);
                const int32_t inside = inside_is_ceil ? upper : lower;
                const int32_t outside = inside_is_ceil ? lower : upper;
                // Same as for rows: a whole y gives two zero weights and must not reach the blend.
                if (y == static_cast<double>(inside) || outside < 0 || inside < 0) continue;
                if (!region.has_column(c) || !region.has_row(outside) || !region.has_row(inside)) continue;
                blend_edge_pixel(dst, dstStep, pixel_format, c, outside, c, inside, fabs(y - outside),
                                 fabs(y - inside));
            }
        }
    }
}

QMV_BUILD_END
