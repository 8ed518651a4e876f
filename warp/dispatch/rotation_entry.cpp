// This build's rotation entry.
//
//   reduce_angle            degrees into [0, 360), shared by both entries
//   compute_rotation_shift  the shift that keeps a centre fixed
//   rotate_region           exact right angles with whole shifts by block
//                           copies, everything else through the forward
//                           warp engine
//   rotate_u8_1ch/_3ch      rotate_region for 8-bit and 24-bit pages
//
// The forward map is x' = x*cos t + y*sin t + xShift,
// y' = -x*sin t + y*cos t + yShift: a positive angle turns the image
// counter-clockwise on the screen. On the right-angle path the turned box
// of the clipped source region, its cut with the destination region and the
// source start are worked out in 64 bits, so no shift or region can make a
// kernel read outside the source or write outside the destination region.
#include "warp/dispatch/rotation_entry.h"

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "warp/build.h"
#include "warp/contract.h"
#include "warp/dispatch/right_angle_kernels.h"
#include "warp/engine/affine_warp.h"
#include "warp/pixel_formats.h"

QMV_BUILD_BEGIN

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerTurn = 360.0;

inline bool is_finite(double v) { return __builtin_isfinite(v); }

inline int64_t min64(int64_t a, int64_t b) { return a < b ? a : b; }
inline int64_t max64(int64_t a, int64_t b) { return a > b ? a : b; }
inline bool fits_int32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// t = angle - q*360 with q = angle / 360 truncated to an int32, plus 360
// when negative. Beyond the int32 range, where no int32 holds q, fmod gives
// the exact remainder instead (NaN for a NaN or infinite angle). The
// quotient goes through an int32 (not kept as a double) so that -0 reduces
// to -0, as the int32 quotient 0 gives.
inline double reduce_angle(double angle) {
    const double q = trunc(angle / kDegreesPerTurn);
    double t;
    if (q > -2147483649.0 && q < 2147483648.0) {
        const int32_t whole_turns = static_cast<int32_t>(q);
        t = angle - static_cast<double>(whole_turns) * kDegreesPerTurn;
    } else {
        t = fmod(angle, kDegreesPerTurn);
    }
    if (t < 0) t = t + kDegreesPerTurn;
    return t;
}

inline bool is_right_angle(double t) { return t == 90 || t == 180 || t == 270; }

// Whole in the sense of floor(v) == v; infinities never are.
inline bool is_whole(double v) { return is_finite(v) && floor(v) == v; }

// 90, 180 or 270 degrees with whole shifts.
int32_t copy_right_angle(const SourceImage& source, const ImageRegion& source_region,
                         const DestinationImage& destination, const ImageRegion& destination_region,
                         int32_t pixel_format, double t, double xShift, double yShift) {
    if (!source.base || !destination.base) return status_null_pointer;
    if (source.width <= 0 || source.height <= 0 || source_region.x < 0 || source_region.y < 0 ||
        source_region.width <= 0 || source_region.height <= 0 || destination_region.x < 0 ||
        destination_region.y < 0 || destination_region.width <= 0 || destination_region.height <= 0) {
        return status_size_error;
    }
    const int32_t layout = pixel_format & 7;
    const int32_t type_group = pixel_format >> 3;
    if (is_planar_layout(layout)) {
        const auto* src_planes = static_cast<const void* const*>(source.base);
        const auto* dst_planes = static_cast<void* const*>(destination.base);
        for (int32_t p = 0; p < pixel_samples(layout); ++p) {
            if (!src_planes[p] || !dst_planes[p]) return status_null_pointer;
        }
    }
    if (source_region.x >= source.width || source_region.y >= source.height) return status_no_source_overlap;

    // The clipped source region, inclusive.
    const int64_t x0 = source_region.x, y0 = source_region.y;
    const int64_t x1 = x0 + min64(source_region.width, static_cast<int64_t>(source.width) - source_region.x) - 1;
    const int64_t y1 = y0 + min64(source_region.height, static_cast<int64_t>(source.height) - source_region.y) - 1;

    // Whole shifts beyond int32 cannot land anywhere in an int32 region.
    if (!(xShift >= INT32_MIN && xShift <= INT32_MAX && yShift >= INT32_MIN && yShift <= INT32_MAX)) {
        return status_no_source_overlap;
    }
    const int64_t ix = static_cast<int64_t>(xShift), iy = static_cast<int64_t>(yShift);
    const int32_t k = static_cast<int32_t>(t + 0.1);

    // The turned box, inclusive destination columns [L, R] and rows [T, B].
    int64_t L, R, T, B;
    if (k == 90) {
        L = ix + y0, R = ix + y1, T = iy - x1, B = iy - x0;
    } else if (k == 180) {
        L = ix - x1, R = ix - x0, T = iy - y1, B = iy - y0;
    } else {
        L = ix - y1, R = ix - y0, T = iy + x0, B = iy + x1;
    }
    if (!fits_int32(L) || !fits_int32(R) || !fits_int32(T) || !fits_int32(B)) return status_no_source_overlap;

    const int64_t left = max64(L, destination_region.x);
    const int64_t right = min64(R, static_cast<int64_t>(destination_region.x) + destination_region.width - 1);
    const int64_t top = max64(T, destination_region.y);
    const int64_t bottom = min64(B, static_cast<int64_t>(destination_region.y) + destination_region.height - 1);
    if (left > right || top > bottom) return status_no_source_overlap;

    // The source pixel that lands on (left, top), and the walk from there.
    int64_t row, column;
    int32_t source_step = source.step, dir = 0;
    if (k == 90) {
        row = left - ix, column = iy - top, dir = -1;
    } else if (k == 180) {
        row = iy - top, column = ix - left;
    } else {
        // The block walks the source upward. A step of -2^31 has no int32
        // negation, and no real image has one.
        if (source.step == INT32_MIN) return status_size_error;
        row = ix - left, column = top - iy, dir = 1, source_step = -source.step;
    }

    const int64_t element = sample_bytes(type_group);
    const int32_t rows = static_cast<int32_t>(bottom - top + 1);
    const int32_t cols = static_cast<int32_t>(right - left + 1);
    const int32_t slot = right_angle_slot(type_group, layout);
    const RightAngleKernel kernel = k == 180 ? rotate180_table[slot] : rotate90_table[slot];

    if (is_planar_layout(layout)) {
        // Copies of the caller's plane addresses, moved to the block; the
        // caller's arrays are only read.
        const auto* src_planes = static_cast<const void* const*>(source.base);
        const auto* dst_planes = static_cast<void* const*>(destination.base);
        const void* src_start[4];
        void* dst_start[4];
        const ptrdiff_t src_offset = static_cast<ptrdiff_t>(row * source.step + column * element);
        const ptrdiff_t dst_offset = static_cast<ptrdiff_t>(top * destination.step + left * element);
        for (int32_t p = 0; p < pixel_samples(layout); ++p) {
            src_start[p] = static_cast<const unsigned char*>(src_planes[p]) + src_offset;
            dst_start[p] = static_cast<unsigned char*>(dst_planes[p]) + dst_offset;
        }
        kernel(src_start, dst_start, rows, cols, source_step, destination.step, dir);
    } else {
        const int64_t pixel = pixel_samples(layout) * element;
        const void* src_start = static_cast<const unsigned char*>(source.base) + (row * source.step + column * pixel);
        void* dst_start = static_cast<unsigned char*>(destination.base) + (top * destination.step + left * pixel);
        kernel(src_start, dst_start, rows, cols, source_step, destination.step, dir);
    }
    return status_ok;
}

}  // namespace

int32_t compute_rotation_shift(double xCenter, double yCenter, double angle, double* xShift, double* yShift) {
    if (!xShift || !yShift) return status_null_pointer;
    // The angle alone needs checking: a NaN or infinite angle has no
    // quotient by 360. Any centre goes through the formulas as it is.
    if (!is_finite(angle)) return status_bad_coefficients;
    const double t = reduce_angle(angle);
    double xs, ys;
    // The right angles are the general formula with exact cosine and sine,
    // so whole centres give whole shifts there.
    if (t == 0) {
        xs = 0, ys = 0;
    } else if (t == 90) {
        xs = xCenter - yCenter, ys = xCenter + yCenter;
    } else if (t == 180) {
        xs = xCenter + xCenter, ys = yCenter + yCenter;
    } else if (t == 270) {
        xs = xCenter + yCenter, ys = yCenter - xCenter;
    } else {
        const double r = (t / 180) * kPi;
        const double c = cos(r), s = sin(r);
        xs = (xCenter - xCenter * c) - yCenter * s;
        ys = (yCenter - yCenter * c) + xCenter * s;
    }
    *xShift = xs;
    *yShift = ys;
    return status_ok;
}

int32_t rotate_region(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep, int32_t srcX,
                      int32_t srcY, int32_t srcW, int32_t srcH, void* dst, int32_t dstStep, int32_t dstX,
                      int32_t dstY, int32_t dstW, int32_t dstH, int32_t pixel_format, double angle,
                      double xShift, double yShift, int32_t interpolation) {
    // Both paths index tables by the format.
    if (!is_valid_pixel_format(pixel_format)) return status_bad_pixel_format;

    // A NaN or infinite angle reduces to NaN and an infinite shift is not
    // whole: both take the engine path, whose checks run in their order and
    // refuse the map that is not finite as singular.
    const double t = reduce_angle(angle);
    if (is_right_angle(t) && is_whole(xShift) && is_whole(yShift)) {
        return copy_right_angle({src, srcWidth, srcHeight, srcStep}, {srcX, srcY, srcW, srcH}, {dst, dstStep},
                                {dstX, dstY, dstW, dstH}, pixel_format, t, xShift, yShift);
    }

    AffineCoeffs forward;
    if (t == 90) {
        forward = {0, 1, xShift, -1, 0, yShift};
    } else if (t == 180) {
        forward = {-1, 0, xShift, 0, -1, yShift};
    } else if (t == 270) {
        forward = {0, -1, xShift, 1, 0, yShift};
    } else {
        const double r = (t / 180) * kPi;
        const double c = cos(r), s = sin(r);
        forward = {c, s, xShift, 0 - s, c, yShift};
    }
    if (pixel_format < make_pixel_format(type_f64, layout_1ch)) {
        return affine_warp_forward(src, srcWidth, srcHeight, srcStep, srcX, srcY, srcW, srcH, dst, dstStep, dstX,
                                   dstY, dstW, dstH, pixel_format, &forward, interpolation);
    }
    return affine_warp_forward_f64(src, srcWidth, srcHeight, srcStep, srcX, srcY, srcW, srcH, dst, dstStep, dstX,
                                   dstY, dstW, dstH, pixel_format, &forward, interpolation);
}

int32_t rotate_u8_1ch(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep, int32_t srcX,
                      int32_t srcY, int32_t srcW, int32_t srcH, void* dst, int32_t dstStep, int32_t dstX,
                      int32_t dstY, int32_t dstW, int32_t dstH, double angle, double xShift, double yShift,
                      int32_t interpolation) {
    return rotate_region(src, srcWidth, srcHeight, srcStep, srcX, srcY, srcW, srcH, dst, dstStep, dstX, dstY, dstW,
                         dstH, make_pixel_format(type_u8, layout_1ch), angle, xShift, yShift, interpolation);
}

int32_t rotate_u8_3ch(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep, int32_t srcX,
                      int32_t srcY, int32_t srcW, int32_t srcH, void* dst, int32_t dstStep, int32_t dstX,
                      int32_t dstY, int32_t dstW, int32_t dstH, double angle, double xShift, double yShift,
                      int32_t interpolation) {
    return rotate_region(src, srcWidth, srcHeight, srcStep, srcX, srcY, srcW, srcH, dst, dstStep, dstX, dstY, dstW,
                         dstH, make_pixel_format(type_u8, layout_3ch), angle, xShift, yShift, interpolation);
}

QMV_BUILD_END
