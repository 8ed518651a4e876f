// The steps the affine warp engines share (one copy per build), in the
// order an engine runs them:
//
//   check_warp_arguments   pointers, sizes, interpolation code, pixel_format,
//                          plane addresses; the first failure decides
//   check_map              a null map, then the relative determinant test
//   map_is_singular        the relative determinant test of a map
//   effective_code         cubic falls back to linear on a small source
//   check_affine_call      the three above, as the map-driven engines run them
//   clip_source_region     the source region clipped to the source image
//   destination_rect       the destination region as an inclusive rectangle
//   source_limits          the source's last column and row
//   rows_keep_nearest_cells_inside
//                          rows whose nearest cells leave the image emptied
//   run_row_kernel         destination rows, scratch row, the one kernel
//                          call, release of the scratch row and the spans
//   run_over_quad          destination_rect, the spans of a quadrilateral,
//                          run_row_kernel
//
// They take the images and regions as records (SourceImage,
// DestinationImage, ImageRegion of warp/contract.h), which the entry points
// form from their arguments. Nothing is allocated before the spans, which
// run_row_kernel releases, and nothing is written before run_row_kernel; an
// engine that returns earlier leaves the destination as it was.
#ifndef QMV_DECLARING_BUILD
#ifndef QMV_WARP_ENGINE_ENGINE_STEPS_H
#define QMV_WARP_ENGINE_ENGINE_STEPS_H

#include <stdint.h>

#include "warp/contract.h"

#define QMV_BUILD_DECLARATIONS "warp/engine/engine_steps.h"
#include "warp/declare_builds.h"

#endif  // QMV_WARP_ENGINE_ENGINE_STEPS_H
#else   // declarations of build QMV_DECLARING_BUILD

namespace qmv {
namespace QMV_DECLARING_BUILD {

// Which interpolation codes and formats an entry point takes.
struct EngineAccepts {
    bool catmull_rom;  // code 6 besides 1, 2 and 4
    bool f64_only;     // pixel_format 24..29 only, else any valid code
};

// Source and destination regions as inclusive rectangles.
struct WarpRect {
    int32_t left, top, right, bottom;
};

// The row kernel an engine runs and what its run needs besides the spans.
struct RowKernelRun {
    WarpRowKernel kernel;
    int32_t pixel_format;
    bool scratch_row;  // the cubic kernels' row of 2 floats per destination column
    bool nearest;      // the spans are first checked by rows_keep_nearest_cells_inside
};

// status_null_pointer: source or destination base null; status_size_error:
// a size or origin out of range; status_bad_interpolation;
// status_bad_pixel_format; then status_null_pointer for a null plane address
// of a planar image. The map is not looked at: these errors decide before a
// null map does.
int32_t check_warp_arguments(const SourceImage& source, const ImageRegion& source_region,
                             const DestinationImage& destination, const ImageRegion& destination_region,
                             int32_t pixel_format, int32_t interpolation, EngineAccepts accepts);

// The test of the caller's map where the engines first read it:
// status_null_pointer for a null map, status_bad_coefficients for a singular
// one (map_is_singular), else status_ok.
int32_t check_map(const AffineCoeffs* map);

// v = c0*c4, w = c1*c3: singular when |(v - w) / v| <= 1e-10 for
// |v| > 1e-200, else when |w| <= 1e-10. A map with a coefficient that is not
// a finite number counts as singular.
bool map_is_singular(const AffineCoeffs* map);

// Code 4 becomes 2 on a source narrower or lower than 4 pixels.
int32_t effective_code(int32_t code, const SourceImage& source);

// check_warp_arguments, then check_map of the caller's map; once both pass,
// status_ok with the effective code of `interpolation` in *code.
int32_t check_affine_call(const SourceImage& source, const ImageRegion& source_region,
                          const DestinationImage& destination, const ImageRegion& destination_region,
                          int32_t pixel_format, int32_t interpolation, EngineAccepts accepts, const AffineCoeffs* map,
                          int32_t* code);

// status_no_source_overlap when the region starts outside the image,
// status_roi_too_small when the clipped region is narrower or lower than
// min_size; else status_ok with the clipped region in *out.
int32_t clip_source_region(const SourceImage& source, const ImageRegion& region, int32_t min_size, WarpRect* out);

// The destination region x..x + width - 1, y..y + height - 1 (sizes already
// checked positive), formed only once every other argument has passed;
// status_size_error when its last column or row lies past int32.
int32_t destination_rect(const ImageRegion& region, WarpRect* out);

// The last column and row of the source, the row kernels' limits.
SourceLimits source_limits(const SourceImage& source);

// The nearest kernels copy the cell a position gives without looking at the
// limits. The spans keep every position inside the source up to rounding,
// where the cell lies inside too; but a map that shrinks a region far below
// one pixel magnifies the scan's column tolerance, and a covered pixel's
// position can then lie whole pixels outside. Such a row, in which some
// pixel's cell (found by the walk and the rule of the kernel for
// pixel_format) lies outside 0..xMax x 0..yMax, is emptied: it is left as
// it was. Rows whose cells all lie inside are not changed. A row is settled
// from its ends wherever they decide it, so the check costs time per row,
// not per pixel; the outcome is that of the walk over every position.
void rows_keep_nearest_cells_inside(int32_t pixel_format, WarpRowSpan* spans, int32_t yFirst, int32_t yLast,
                                    const AffineCoeffs* inverse, SourceLimits limits);

// Moves the destination to row yFirst (planar: in an array of its own, the
// caller's array is only read), takes the scratch row when the run asks for
// it (2 floats per destination column, `columns` the region's width), for a
// nearest kernel checks the spans with rows_keep_nearest_cells_inside,
// calls the kernel once for all rows and frees the scratch row and the
// spans, which it owns from the call on, whatever the outcome.
// status_no_destination_overlap when the scratch row cannot be taken
// (nothing written), else status_ok.
int32_t run_row_kernel(const RowKernelRun& run, const SourceImage& source, const DestinationImage& destination,
                       int32_t columns, WarpRowSpan* spans, int32_t yFirst, int32_t yLast,
                       const AffineCoeffs* inverse);

// The destination region (destination_rect, kept in *dst_rect), the spans of
// `quad` inside it in `orientation` (status_no_destination_overlap when it
// covers no pixel there, status_bad_coefficients when its edges lie too far
// away to be placed on the region's pixels), then run_row_kernel with them.
int32_t run_over_quad(const RowKernelRun& run, const SourceImage& source, const DestinationImage& destination,
                      const ImageRegion& destination_region, const WarpQuad* quad, int32_t orientation,
                      const AffineCoeffs* inverse, WarpRect* dst_rect);

}  // namespace QMV_DECLARING_BUILD
}  // namespace qmv

#endif
