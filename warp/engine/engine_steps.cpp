// The shared steps of the affine warp engines (see engine_steps.h).
#include "warp/engine/engine_steps.h"

#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include "warp/buffers.h"
#include "warp/build.h"
#include "warp/convert.h"
#include "warp/engine/geometry.h"
#include "warp/kernels/kernel_table.h"
#include "warp/nearest_cells.h"
#include "warp/row_walk.h"

// Turns a checked warp request into one row-kernel call. Arguments and map are vetted first, with
// the effective interpolation code as the result; the regions then become inclusive rectangles,
// and the caller picks a kernel from the build's table. run_over_quad builds the row spans and
// hands them to run_row_kernel, which prunes them for nearest kernels, moves the destination to
// the first row, makes the call and releases the buffers. Later steps rely on the ranges the
// argument checks established, so those must run first.
QMV_BUILD_BEGIN

namespace {

bool is_planar(int32_t pixel_format) { return is_planar_layout(pixel_format & 7); }

// The planes of a planar format.
int32_t plane_count(int32_t pixel_format) { return pixel_samples(pixel_format & 7); }

// Byte offset of row y, formed in 64 bits.
ptrdiff_t row_offset(int32_t y, int32_t step) { return static_cast<ptrdiff_t>(static_cast<int64_t>(y) * step); }

// What the cells of one axis of a row do: all inside 0..max, some outside,
// or not settled by the row's ends.
enum class AxisCells { inside, outside, unsettled };

// The cells of a row along one axis, from its ends. The positions of an
// axis are monotone along the row and the positions a cell rule sends into
// 0..max form one interval, so the cells all lie inside exactly when those
// of the first and the last position do. The first is exact; the last is
// known up to walked_position_bounds, and both bounds inside settle it.
template <class CellFn>
AxisCells axis_cells(double start, double step, int64_t additions, int32_t max, CellFn cell) {
    const auto inside = [&](double s) {
        const int32_t c = cell(s);
        return c >= 0 && c <= max;
    };
    if (!inside(start)) return AxisCells::outside;
    if (additions == 0) return AxisCells::inside;
    const WalkBounds end = walked_position_bounds(start, step, additions);
    return inside(end.low) && inside(end.high) ? AxisCells::inside : AxisCells::unsettled;
}

// Whether cell() of some position of the walk from `start` over `pixels`
// pixels leaves the image, by the walk itself.
template <class CellFn>
bool walk_leaves_the_image(SpanStart start, const AffineCoeffs& m, int64_t pixels, SourceLimits limits,
                           CellFn cell) {
    double sx = start.x;
    double sy = start.y;
    for (int64_t k = 0; k < pixels; ++k) {
        const int32_t ix = cell(sx), iy = cell(sy);
        if (ix < 0 || ix > limits.xMax || iy < 0 || iy > limits.yMax) return true;
        sx += m.c0;
        sy += m.c3;
    }
    return false;
}

// The row for_each_span steps through here: the row's own span.
struct SpanSlot {
    WarpRowSpan* at;
    void next_row(int32_t) { ++at; }
};

// Empties each row in which cell() of a position of the kernel's walk (with
// its start bias when kBiased) leaves the image. Rows are settled from
// their ends; only a row whose last position lies too close to the edge of
// the cells for the bounds (within about 1e-8 pixel on a page) or beyond
// int32 is walked.
template <bool kBiased, class CellFn>
void empty_rows_leaving_the_image(WarpRowSpan* spans, int32_t yFirst, int32_t yLast, const AffineCoeffs* inverse,
                                  SourceLimits limits, double bias, CellFn cell) {
    if (static_cast<int64_t>(yLast) - yFirst < 0) return;
    const AffineCoeffs m = *inverse;
    SpanSlot slot{spans};
    auto settle = [&](SpanSlot& row, WarpRowSpan span, SpanStart start) {
        const int64_t additions = static_cast<int64_t>(span.last) - span.first;
        const AxisCells x = axis_cells(start.x, m.c0, additions, limits.xMax, cell);
        const AxisCells y = axis_cells(start.y, m.c3, additions, limits.yMax, cell);
        bool leaves = x == AxisCells::outside || y == AxisCells::outside;
        if (!leaves && (x == AxisCells::unsettled || y == AxisCells::unsettled)) {
            leaves = walk_leaves_the_image(start, m, additions + 1, limits, cell);
        }
        if (leaves) *row.at = WarpRowSpan{1, 0};
    };
    for_each_span<kBiased>(slot, 0, yFirst, yLast, spans, m, bias, settle);
}

}  // namespace

int32_t check_warp_arguments(const SourceImage& source, const ImageRegion& source_region,
                             const DestinationImage& destination, const ImageRegion& destination_region,
                             int32_t pixel_format, int32_t interpolation, EngineAccepts accepts) {
    if (!source.base || !destination.base) return status_null_pointer;
    if (source.width <= 0 || source.height <= 0 || source_region.x < 0 || source_region.y < 0 ||
        source_region.width <= 0 || source_region.height <= 0 || destination_region.x < 0 ||
        destination_region.y < 0 || destination_region.width <= 0 || destination_region.height <= 0) {
        return status_size_error;
    }
    const int32_t code = interpolation & kInterpolationCodeMask;
    if (code != nearest && code != linear && code != cubic && !(accepts.catmull_rom && code == catmull_rom)) {
        return status_bad_interpolation;
    }
    // Before the format picks a layout or a table row.
    if (!is_valid_pixel_format(pixel_format)) return status_bad_pixel_format;
    if (accepts.f64_only && (pixel_format >> 3) != type_f64) return status_bad_pixel_format;
    if (is_planar(pixel_format)) {
        const void* const* src_planes = static_cast<const void* const*>(source.base);
        const void* const* dst_planes = static_cast<const void* const*>(destination.base);
        const int32_t planes = plane_count(pixel_format);
        for (int32_t p = 0; p < 3; ++p) {
            if (!src_planes[p]) return status_null_pointer;
        }
        for (int32_t p = 0; p < 3; ++p) {
            if (!dst_planes[p]) return status_null_pointer;
        }
        if (planes == 4 && (!src_planes[3] || !dst_planes[3])) return status_null_pointer;
    }
    return status_ok;
}

int32_t check_map(const AffineCoeffs* map) {
    if (!map) return status_null_pointer;
    return map_is_singular(map) ? status_bad_coefficients : status_ok;
}

// Dividing by v makes the test independent of scale. With c0 = c4 = 1e-6 and c1 = c3 = 0, the
// determinant is only 1e-12 but the ratio is 1, so the map passes; c0 = c4 = 2, c1 = 4, c3 = 1
// gives v = w = 4, ratio 0, singular.
bool map_is_singular(const AffineCoeffs* map) {
    const AffineCoeffs m = *map;
    // Must come first: comparisons with NaN are false, so a NaN coefficient could otherwise pass
    // as regular.
    if (!is_finite(m.c0) || !is_finite(m.c1) || !is_finite(m.c2) || !is_finite(m.c3) || !is_finite(m.c4) ||
        !is_finite(m.c5)) {
        return true;
    }
    const double v = m.c0 * m.c4;
    const double w = m.c1 * m.c3;
    if (fabs(v) > 1e-200) return fabs((v - w) / v) <= 1e-10;
    // With v near zero the ratio is unusable, so w decides alone. A quarter turn (c0 = c4 = 0, c1
    // = -1, c3 = 1) has w = -1 and passes.
    return fabs(w) <= 1e-10;
}

int32_t effective_code(int32_t code, const SourceImage& source) {
    if (code == cubic && (source.width < 4 || source.height < 4)) return linear;
    return code;
}

int32_t check_affine_call(const SourceImage& source, const ImageRegion& source_region,
                          const DestinationImage& destination, const ImageRegion& destination_region,
                          int32_t pixel_format, int32_t interpolation, EngineAccepts accepts, const AffineCoeffs* map,
                          int32_t* code) {
    int32_t status = check_warp_arguments(source, source_region, destination, destination_region, pixel_format,
                                          interpolation, accepts);
    if (status != status_ok) return status;
    status = check_map(map);
    if (status != status_ok) return status;
    *code = effective_code(interpolation & kInterpolationCodeMask, source);
    return status_ok;
}

int32_t clip_source_region(const SourceImage& source, const ImageRegion& region, int32_t min_size, WarpRect* out) {
    if (region.x >= source.width || region.y >= source.height) return status_no_source_overlap;
    const int32_t w = region.width < source.width - region.x ? region.width : source.width - region.x;
    const int32_t h = region.height < source.height - region.y ? region.height : source.height - region.y;
    if (w < min_size || h < min_size) return status_roi_too_small;
    *out = {region.x, region.y, region.x + w - 1, region.y + h - 1};
    return status_ok;
}

int32_t destination_rect(const ImageRegion& region, WarpRect* out) {
    const int64_t right = static_cast<int64_t>(region.x) + region.width - 1;
    const int64_t bottom = static_cast<int64_t>(region.y) + region.height - 1;
    if (right > INT32_MAX || bottom > INT32_MAX) return status_size_error;
    *out = {region.x, region.y, static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
    return status_ok;
}

SourceLimits source_limits(const SourceImage& source) { return SourceLimits{source.width - 1, source.height - 1}; }

void rows_keep_nearest_cells_inside(int32_t pixel_format, WarpRowSpan* spans, int32_t yFirst, int32_t yLast,
                                    const AffineCoeffs* inverse, SourceLimits limits) {
    // Bias and rounding must match the kernel that will run, and f64 differs from the other types
    // in both.
    if ((pixel_format >> 3) == type_f64) {
        empty_rows_leaving_the_image<false>(spans, yFirst, yLast, inverse, limits, 0.0,
                                            [](double s) { return f64_nearest_index<kBuildVariant>(s); });
    } else {
        empty_rows_leaving_the_image<true>(spans, yFirst, yLast, inverse, limits, kNearestBias,
                                           [](double s) { return nearest_cell(s); });
    }
}

int32_t run_row_kernel(const RowKernelRun& run, const SourceImage& source, const DestinationImage& destination,
                       int32_t columns, WarpRowSpan* spans, int32_t yFirst, int32_t yLast,
                       const AffineCoeffs* inverse) {
    const SourceLimits limits = source_limits(source);
    float* scratch = nullptr;
    if (run.scratch_row) {
        // Two floats per destination column, as a byte count that fits int32.
        const int64_t bytes = static_cast<int64_t>(columns) * 8;
        if (bytes <= INT32_MAX) scratch = static_cast<float*>(buffer_alloc(static_cast<int32_t>(bytes)));
        if (!scratch) {
            buffer_free(spans);
            return status_no_destination_overlap;
        }
    }
    if (run.nearest) rows_keep_nearest_cells_inside(run.pixel_format, spans, yFirst, yLast, inverse, limits);
    const ptrdiff_t offset = row_offset(yFirst, destination.step);
    if (is_planar(run.pixel_format)) {
        void* const* caller_planes = static_cast<void* const*>(destination.base);
        void* planes[4] = {nullptr, nullptr, nullptr, nullptr};
        for (int32_t p = 0; p < plane_count(run.pixel_format); ++p) {
            planes[p] = static_cast<unsigned char*>(caller_planes[p]) + offset;
        }
        run.kernel(source.base, planes, source.step, destination.step, yFirst, yLast, spans, inverse, limits,
                   scratch);
    } else {
        run.kernel(source.base, static_cast<unsigned char*>(destination.base) + offset, source.step,
                   destination.step, yFirst, yLast, spans, inverse, limits, scratch);
    }
    buffer_free(scratch);
    buffer_free(spans);
    return status_ok;
}

int32_t run_over_quad(const RowKernelRun& run, const SourceImage& source, const DestinationImage& destination,
                      const ImageRegion& destination_region, const WarpQuad* quad, int32_t orientation,
                      const AffineCoeffs* inverse, WarpRect* dst_rect) {
    const int32_t status = destination_rect(destination_region, dst_rect);
    if (status != status_ok) return status;
    WarpRowSpan* spans;
    int32_t yFirst, yLast;
    const int32_t built = build_row_spans(quad, dst_rect->left, dst_rect->top, dst_rect->right, dst_rect->bottom,
                                          orientation, &spans, &yFirst, &yLast);
    if (built == clip_unresolved) return status_bad_coefficients;
    if (built != 1) return status_no_destination_overlap;
    return run_row_kernel(run, source, destination, destination_region.width, spans, yFirst, yLast, inverse);
}

QMV_BUILD_END
