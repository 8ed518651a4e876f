// The steps the affine warp engines share (one copy per build), in the
// order an engine runs them:
//
//   check_warp_arguments   pointers, sizes, interpolation code, pixel_format,
//                          plane addresses; the first failure decides
//   check_map              a null map, then the relative determinant test
//   map_is_singular        the relative determinant test of a map
//   effective_code         cubic falls back to linear on a small source
//   clip_source_region     the source region clipped to the source image
//   destination_rect       the destination region as an inclusive rectangle
//   select_row_kernel      this build's table entry, null when not built
//   run_row_kernel         destination rows, scratch row, the one kernel
//                          call, release of the scratch row and the spans
//
// Nothing is written or allocated before run_row_kernel; an engine that
// returns earlier leaves the destination as it was.
#ifndef QMV_WARP_ENGINE_ENGINE_STEPS_H
#define QMV_WARP_ENGINE_ENGINE_STEPS_H

#include "warp/this_build.h"

QMV_BUILD_BEGIN

// Which interpolation codes and formats an entry point takes.
struct EngineAccepts {
    bool catmull_rom;  // code 6 besides 1, 2 and 4
    bool f64_only;     // pixel_format 24..29 only, else any valid code
};

// Source and destination regions as inclusive rectangles.
struct WarpRect {
    int32_t left, top, right, bottom;
};

// status_null_pointer: src or dst null; status_size_error: a size or origin
// out of range; status_bad_interpolation; status_bad_pixel_format; then
// status_null_pointer for a null plane address of a planar image. The map
// is not looked at: these errors decide before a null map does.
int32_t check_warp_arguments(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcX, int32_t srcY,
                             int32_t srcW, int32_t srcH, const void* dst, int32_t dstX, int32_t dstY, int32_t dstW,
                             int32_t dstH, int32_t pixel_format, int32_t interpolation, EngineAccepts accepts);

// The test of the caller's map where the engines first read it:
// status_null_pointer for a null map, status_bad_coefficients for a singular
// one (map_is_singular), else status_ok.
int32_t check_map(const AffineCoeffs* map);

// v = c0*c4, w = c1*c3: singular when |(v - w) / v| <= 1e-10 for
// |v| > 1e-200, else when |w| <= 1e-10. A map with a coefficient that is not
// a finite number counts as singular.
bool map_is_singular(const AffineCoeffs* map);

// Code 4 becomes 2 on a source narrower or lower than 4 pixels.
int32_t effective_code(int32_t code, int32_t srcWidth, int32_t srcHeight);

// status_no_source_overlap when the region starts outside the image,
// status_roi_too_small when the clipped region is narrower or lower than
// min_size; else status_ok with the clipped region in *out.
int32_t clip_source_region(int32_t srcWidth, int32_t srcHeight, int32_t srcX, int32_t srcY, int32_t srcW,
                           int32_t srcH, int32_t min_size, WarpRect* out);

// The destination region x..x + width - 1, y..y + height - 1 (sizes already
// checked positive), formed only once every other argument has passed;
// status_size_error when its last column or row lies past int32.
int32_t destination_rect(int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH, WarpRect* out);

// warp_kernel_table[index]; null for kernels not built into this build.
WarpRowKernel select_row_kernel(int32_t index);

// Moves the destination to row yFirst (planar: in an array of its own, the
// caller's array is only read), takes the cubic scratch row when asked
// (2 floats per destination column), calls the kernel once for all rows and
// frees the scratch row and the spans, which it owns from the call on,
// whatever the outcome. status_no_destination_overlap when the scratch row
// cannot be taken (nothing written), else status_ok.
int32_t run_row_kernel(WarpRowKernel kernel, const void* src, int32_t srcStep, void* dst, int32_t dstStep,
                       int32_t pixel_format, WarpRowSpan* spans, int32_t yFirst, int32_t yLast,
                       const AffineCoeffs* inverse, SourceLimits limits, bool scratch_row, int32_t dstWidth);

QMV_BUILD_END

#endif  // QMV_WARP_ENGINE_ENGINE_STEPS_H
