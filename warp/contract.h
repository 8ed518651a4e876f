// The vocabulary every layer of the image-warp primitives shares: the pixel
// formats (warp/pixel_formats.h), interpolation codes and the smooth_edges
// bit, status codes, maps, spans, quadrilaterals and the row-kernel call.
// Plain types and constants only: they are the same in all four builds and
// carry no code of their own.
//
// Images: an interleaved image is the address of pixel (0, 0) and a signed
// row step in bytes; pixel (i, j) starts at address + j*step + i*pixel size.
// A planar image (3pl, 4pl) is the address of an array of 3 or 4 plane
// addresses sharing one row step. Sources come with their size; destinations
// only with a region that is trusted to lie inside them. Maps work in pixel
// index coordinates, with no half-pixel offset.
#ifndef QMV_WARP_CONTRACT_H
#define QMV_WARP_CONTRACT_H

#include <stdint.h>

#include "warp/pixel_formats.h"

namespace qmv {

// Interpolation codes (bits 0..30 of the interpolation argument).
constexpr int32_t nearest = 1;
constexpr int32_t linear = 2;
constexpr int32_t cubic = 4;        // 4-point Lagrange
constexpr int32_t catmull_rom = 6;  // cubic convolution, a = -0.5
// Bit 31: run the edge-smoothing pass after the row kernel.
constexpr uint32_t smooth_edges = 0x80000000u;
constexpr int32_t kInterpolationCodeMask = 0x7fffffff;

// Status codes: positive values are warnings, negative values errors.
constexpr int32_t status_ok = 0;
constexpr int32_t status_quads_not_affine = 28;
constexpr int32_t status_no_source_overlap = 29;
constexpr int32_t status_no_destination_overlap = 30;
constexpr int32_t status_size_error = -6;
constexpr int32_t status_null_pointer = -8;
// A pixel_format outside the 24 valid codes; refused before any table lookup.
constexpr int32_t status_bad_pixel_format = -13;
constexpr int32_t status_bad_interpolation = -22;
constexpr int32_t status_bad_coefficients = -56;
constexpr int32_t status_roi_too_small = -57;
constexpr int32_t status_bad_quad = -58;

// x' = c0*x + c1*y + c2, y' = c3*x + c4*y + c5. Each use says its direction.
struct AffineCoeffs {
    double c0, c1, c2, c3, c4, c5;
};

// First and last covered destination column of one row, inclusive and
// absolute; last < first is an empty row.
struct WarpRowSpan {
    int32_t first;
    int32_t last;
};

// Four vertices in order; for a mapped rectangle the images of (left, top),
// (right, top), (right, bottom), (left, bottom).
struct WarpQuad {
    double x0, y0, x1, y1, x2, y2, x3, y3;
};

// One vertex of the clipping polygons.
struct PolyVertex {
    double x, y;
};

// Room of every clipping polygon. A convex quadrilateral clipped by four
// lines keeps at most 8 vertices, and the quadrilateral warp clips twice
// (up to 12); each pass also writes a closing copy of its first vertex
// behind the last. The passes never write beyond this, whatever the input.
constexpr int32_t kPolyCapacity = 16;

// Results of check_quad besides the orientation 1 or 0.
constexpr int32_t quad_not_convex = -4;
constexpr int32_t quad_degenerate = -5;

// Vertex count of a clip (and result of build_row_spans) when a crossing of
// the polygon with the region's lines cannot be placed within a pixel: the
// polygon's vertices lie too far away for doubles to resolve it there.
constexpr int32_t clip_unresolved = -1;

// Last valid source column and row, passed to the row kernels as one pair.
struct SourceLimits {
    int32_t xMax;
    int32_t yMax;
};

// An image as the internal steps of the engines and of the rotation entry
// pass it: the address of pixel (0, 0), or of the array of plane addresses
// of a planar image; the size in pixels; the row step in bytes. A
// destination is trusted to hold its region, so it comes without a size.
struct SourceImage {
    const void* base;
    int32_t width;
    int32_t height;
    int32_t step;
};
struct DestinationImage {
    void* base;
    int32_t step;
};

// A region of an image as the callers give it: origin and size in pixels.
struct ImageRegion {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// Taps i-1, i, i+1, i+2 of one axis of a 4x4 cubic block, clamped into the
// image; the Catmull-Rom kernels then rewrite them as column offsets or row
// deltas for their edge routines. One type for every build, so the tap
// routines of the four builds take the same records.
struct CubicTaps {
    int32_t tap[4];
};

// The row-kernel call: one call per warp, for rows yFirst..yLast at once.
//   src      source pixel (0, 0), or the array of source plane addresses
//   dst      destination row yFirst at column 0, or an array of plane
//            addresses moved to that row (the engine's own copy)
//   spans    yLast - yFirst + 1 spans
//   inverse  destination-to-source map, evaluated by the row walk
//   scratch  2 * dstRoi width floats, 32-byte aligned (cubic kernels only)
using WarpRowKernel = void (*)(const void* src, void* dst, int32_t srcStep, int32_t dstStep,
                               int32_t yFirst, int32_t yLast, const WarpRowSpan* spans,
                               const AffineCoeffs* inverse, SourceLimits limits, float* scratch);

constexpr int32_t kWarpKernelCount = 96;
constexpr int32_t kWarpF64Block = 72;  // first entry of the f64 rows

// Table entry of a valid pixel_format and an effective interpolation code.
static constexpr int32_t warp_kernel_index(int32_t pixel_format, int32_t code) {
    return ((pixel_format >> 3) * kLayoutCount + (pixel_format & 7)) * 4 + code / 2;
}

// The entry the f64 engine takes for pixel_format 24..29: the same entry as
// warp_kernel_index, reached through the f64 block.
static constexpr int32_t warp_f64_kernel_index(int32_t pixel_format, int32_t code) {
    return kWarpF64Block + ((pixel_format - 24) & 7) * 4 + code / 2;
}

}  // namespace qmv

#endif  // QMV_WARP_CONTRACT_H
