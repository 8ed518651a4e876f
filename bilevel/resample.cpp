// Affine resampling of CABitmap.
//
//   RotateResampled         a bitmap or a rectangle of it turned by an angle
//                           into a bitmap sized to the turned bounding box
//   invert_matrix_2x2, fit_affine_bounds   the map
//   resample_affine_1bit    1-bit kernel, 16.16 fixed point
//   resample_affine_pixels  any depth, pixel by pixel
//
// The 1-bit kernel steps through the source in 16.16 fixed point. Its
// positions are 64-bit: for sources wider or higher than 32767 pixels the
// 32-bit products would wrap and pick wrong pixels, while wherever 32 bits
// suffice the 64-bit values are the same numbers.
#include "bilevel/resample.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#include "bilevel/numeric.h"

namespace qmv {
namespace {

constexpr double kFixedOne = 65536.0;
// Maps whose determinant lies strictly inside this bound count as singular.
constexpr double kSingularDeterminant = 0.001;
// Mapped corners this far out give sizes past 32 bits, which are refused
// anyway; refusing them first keeps the integer sums exact.
constexpr double kFarCoordinate = 1e15;

// Extremes of the mapped corners, widened by one on the far side.
int64_t lower_bound_of(double v) {
    int64_t i = trunc_to_int64(v);
    if (i < 0) i -= 1;
    return i;
}

int64_t upper_bound_of(double v) {
    int64_t i = trunc_to_int64(v);
    if (i > 0) i += 1;
    return i;
}

}  // namespace

double invert_matrix_2x2(ResampleMatrix* m) {
    const double d = m->m0 * m->m3 - m->m1 * m->m2;
    if (d != 0) {
        const double a = m->m0, b = m->m1, c = m->m2, e = m->m3;
        m->m0 = e / d;
        m->m1 = -b / d;
        m->m2 = -c / d;
        m->m3 = a / d;
    }
    return d;
}

int32_t fit_affine_bounds(const InclusiveRect& rect, ResampleMatrix* m, int32_t* width, int32_t* height) {
    const int32_t xs[4] = {rect.left, rect.left, rect.right, rect.right};
    const int32_t ys[4] = {rect.top, rect.bottom, rect.top, rect.bottom};
    double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    for (int i = 0; i < 4; ++i) {
        const double X = m->m0 * xs[i] + m->m1 * ys[i];
        const double Y = m->m2 * xs[i] + m->m3 * ys[i];
        if (i == 0 || X < min_x) min_x = X;
        if (i == 0 || X > max_x) max_x = X;
        if (i == 0 || Y < min_y) min_y = Y;
        if (i == 0 || Y > max_y) max_y = Y;
    }
    if (!(fabs(min_x) < kFarCoordinate && fabs(max_x) < kFarCoordinate && fabs(min_y) < kFarCoordinate &&
          fabs(max_y) < kFarCoordinate)) {
        return -1;
    }
    const int64_t x0 = lower_bound_of(min_x), x1 = upper_bound_of(max_x);
    const int64_t y0 = lower_bound_of(min_y), y1 = upper_bound_of(max_y);
    const int64_t w = x1 - x0 + 1, h = y1 - y0 + 1;
    if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX) return -1;
    m->m4 = static_cast<double>(-x0);
    m->m5 = static_cast<double>(-y0);
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return 0;
}

void resample_affine_1bit(CABitmap* destination, const CABitmap& source, const ResampleMatrix& m) {
    if (destination->height <= 0 || destination->stride <= 0) return;
    memset(destination->data, 0, static_cast<size_t>(destination->height) * static_cast<size_t>(destination->stride));

    // (int) conversions of the 32-bit kernel, kept as they are wherever
    // they fit.
    const int64_t x0 = trunc_to_int64(kFixedOne * (0.5 - m.m0 * m.m4 - m.m1 * m.m5));
    const int64_t y0 = trunc_to_int64(kFixedOne * (0.5 - m.m2 * m.m4 - m.m3 * m.m5));
    const int64_t dxu = trunc_to_int64(kFixedOne * m.m0), dyu = trunc_to_int64(kFixedOne * m.m2);
    const int64_t dxv = trunc_to_int64(kFixedOne * m.m1), dyv = trunc_to_int64(kFixedOne * m.m3);
    // Every position the walk reaches must fit 64 bits; a map that goes
    // further reaches no pixel a real page has, and nothing is taken.
    const double reach_x = fabs(static_cast<double>(x0)) + fabs(static_cast<double>(dxu)) * destination->width +
                           fabs(static_cast<double>(dxv)) * destination->height;
    const double reach_y = fabs(static_cast<double>(y0)) + fabs(static_cast<double>(dyu)) * destination->width +
                           fabs(static_cast<double>(dyv)) * destination->height;
    if (!(reach_x < 4e18 && reach_y < 4e18)) return;
    const int64_t x_end = static_cast<int64_t>(source.width) * 65536;
    const int64_t y_end = static_cast<int64_t>(source.height) * 65536;

    int64_t row_x = x0, row_y = y0;
    for (int32_t v = 0; v < destination->height; ++v, row_x += dxv, row_y += dyv) {
        uint8_t* out = destination->data + static_cast<ptrdiff_t>(v) * destination->stride;
        int64_t X = row_x, Y = row_y;
        for (int32_t u = 0; u < destination->width; ++u, X += dxu, Y += dyu) {
            if (X < 0 || X >= x_end || Y < 0 || Y >= y_end) continue;
            const int64_t sx = X >> 16, sy = Y >> 16;
            const uint8_t* in = source.data + static_cast<ptrdiff_t>(sy) * source.stride;
            if (in[sx >> 3] & (0x80 >> (sx & 7))) out[u >> 3] |= static_cast<uint8_t>(0x80 >> (u & 7));
        }
    }
}

void resample_affine_pixels(CABitmap* destination, const ResampleMatrix& m, const CABitmap& source, int32_t left,
                            int32_t top, int32_t right, int32_t bottom) {
    for (int32_t v = 0; v < destination->height; ++v) {
        for (int32_t u = 0; u < destination->width; ++u) {
            const int32_t x = trunc_to_int32(m.m0 * (u - m.m4) + m.m1 * (v - m.m5));
            const int32_t y = trunc_to_int32(m.m2 * (u - m.m4) + m.m3 * (v - m.m5));
            if (x < left || x > right || y < top || y > bottom) continue;
            int32_t value = 0;
            if (source.GetPixel(x, y, &value) == 0) destination->SetPixel(u, v, value);
        }
    }
}

int32_t CABitmap::RotateResampled(const CABitmap& source, const InclusiveRect& rect, double angle, int32_t) {
    // A source with pixels but no block would be read through null. One
    // without pixels, and a rectangle left of or above the source (which
    // clipping leaves inverted), are turned like any other: no source pixel
    // lies inside them, so the output stays 0.
    if (!source.data && source.width > 0 && source.height > 0) return -1;
    InclusiveRect r;
    source.ClipBounds(rect, &r);

    const double rad = angle * kPi / 180;
    ResampleMatrix m{cos(rad), -sin(rad), sin(rad), cos(rad), 0, 0};
    int32_t out_width = 0, out_height = 0;
    if (fit_affine_bounds(r, &m, &out_width, &out_height) != 0) return -1;
    const double d = invert_matrix_2x2(&m);
    if (d > -kSingularDeterminant && d < kSingularDeterminant) return -1;

    CABitmap turned;  // built apart: the source may be this object
    const int32_t created = turned.Create(out_width, out_height, source.bpp, 0);
    if (created < 0) {
        Release();
        return created;
    }
    const bool whole = r.left == 0 && r.top == 0 && r.right + 1 == source.width && r.bottom + 1 == source.height;
    if (source.bpp == 1 && whole) {
        resample_affine_1bit(&turned, source, m);
    } else {
        resample_affine_pixels(&turned, m, source, r.left, r.top, r.right, r.bottom);
    }
    TakeOver(&turned);
    return 0;
}

int32_t CABitmap::RotateResampled(const CABitmap& source, double angle, int32_t unused) {
    const InclusiveRect whole{0, 0, source.width - 1, source.height - 1};
    return RotateResampled(source, whole, angle, unused);
}

}  // namespace qmv
