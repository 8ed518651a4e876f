#include "page/rotate_driver.h"

#include <math.h>
#include <string.h>

#include "bilevel/numeric.h"
#include "bilevel/page_rotation.h"
#include "page/gradient.h"
#include "page/right_angle_copy.h"
#include "page/settings.h"
#include "warp/dispatch/dispatch.h"
#include "warp/contract.h"

namespace qmv {
namespace {

constexpr uint8_t kWhite = 0xFF;
// How far inside the source a position must lie for its pixel to be one the
// rotation certainly writes: far more than the rounding of the engine's
// quadrilateral and spans, and more than its column tolerance.
constexpr double kSureInside = 2.0;
// A row slope below this is taken as flat: the bound is then the whole row
// or none of it.
constexpr double kFlatSlope = 1e-9;
constexpr int32_t kRotationInterpolation = static_cast<int32_t>(smooth_edges | linear);

// The 0-degree copy with its rows packed to (bpp / 8) * width bytes, moved
// up in place one after the other.
void pack_rows(BitmapDesc* page) {
    // Rows move in rising order because each lands at or below its old place and ends before the
    // next unread row. With 5 pixels at 8 bits, row 1 moves from byte 8 to byte 5; the ranges
    // overlap, hence memmove.
    const int64_t packed = (static_cast<int64_t>(page->bpp) * page->width) / 8;
    for (int32_t i = 1; i < page->height; ++i) {
        memmove(page->data + i * packed, page->data + static_cast<int64_t>(i) * page->stride,
                static_cast<size_t>(packed));
    }
    page->stride = (page->bpp / 8) * page->width;
}

// Turns a gray or colour page by an angle that is not a right angle.
HGLOBAL rotate_other_angle(BitmapDesc* destination, const BitmapDesc* source, int32_t mode, double a,
                           bool keep_padding) {
    if (source->width < 2 || source->height < 2) return nullptr;
    if (source->bpp != 8 && source->bpp != 24) return nullptr;
    const bool expand = mode == kModeGradient || mode == kModeEnlarged;

    int64_t width = source->width, height = source->height;
    if (expand) {
        const double r = a * kDriverRadiansPerDegree;
        const double c = fabs(cos(r)), s = fabs(sin(r));
        const double h = trunc(source->height * c + source->width * s);
        const double w = trunc(source->width * c + source->height * s);
        if (!(h >= 1 && w >= 1 && h <= INT32_MAX && w <= INT32_MAX)) return nullptr;
        height = static_cast<int64_t>(h);
        width = static_cast<int64_t>(w);
    }
    const int64_t stride = keep_padding ? ((source->bpp * width + 31) / 32) * 4 : (source->bpp / 8) * width;
    BitmapDesc turned;
    // Every byte is laid with the background below.
    HGLOBAL block = allocate_page_block(&turned, static_cast<int32_t>(width), static_cast<int32_t>(height),
                                        source->bpp, stride, BlockFill::as_is);
    if (!block) return nullptr;

    // The gradient is defined for 3-byte pixels; other pages stay on white.
    if (mode == kModeGradient && source->bpp == 24) {
        // The gradient writes the pixel bytes of every row; the row padding
        // is laid white.
        fill_vertical_gradient(source, &turned);
        const int64_t pixel_bytes = 3 * width;
        if (stride > pixel_bytes) {
            for (int64_t y = 0; y < height; ++y) {
                memset(turned.data + y * stride + pixel_bytes, kWhite, static_cast<size_t>(stride - pixel_bytes));
            }
        }
    } else {
        lay_white_around_turned_page(source, &turned, a, expand ? 1 : 0);
    }

    if (rotate_color_image(source, &turned, a, expand ? 1 : 0) != 0) {
        GlobalUnlock(block);
        GlobalFree(block);
        return nullptr;
    }
    *destination = turned;
    return block;
}

}  // namespace

// -30 becomes 330 and 725 becomes 5. A tiny negative such as -1e-20 rounds to exactly 360 when 360
// is added, and the second loop then brings it to 0. On false the value is unchanged.
bool normalize_angle(double* angle) {
    double a = *angle;
    if (!isfinite(a)) return false;
    // fmod is exact, and each step of the loops below on what it leaves is
    // the step the plain loops would have taken last.
    a = fmod(a, 360.0);
    while (a < 0) a += 360.0;
    while (a >= 360.0) a -= 360.0;
    *angle = a;
    return true;
}

HGLOBAL rotate_image(BitmapDesc* destination, const BitmapDesc* source, const RotateParams* request,
                     double angle, int32_t drawFrame) {
    const int32_t keep_padding = read_setting_int(kSettingsSection, kRowPaddingKey, 0, nullptr);

    double a = angle;
    if (!normalize_angle(&a)) return nullptr;

    if (source->bpp == 1) {
        if (a == 0) return copy_rotated_right_angle(destination, source, 0);
        if (a == 90) return copy_rotated_bilevel_cw90(destination, *source);
        if (a == 180) return copy_rotated_bilevel_180(destination, *source);
        if (a == 270) return copy_rotated_bilevel_ccw90(destination, *source);
        return rotate_bilevel(destination, *source, a, drawFrame);
    }
    if (a == 0) {
        HGLOBAL block = copy_rotated_right_angle(destination, source, 0);
        if (!block || keep_padding != 0) return block;
        pack_rows(destination);
        return block;
    }
    if (a == 90 || a == 180 || a == 270) {
        return copy_rotated_right_angle(destination, source, static_cast<int32_t>(a));
    }
    return rotate_other_angle(destination, source, request->mode, a, keep_padding != 0);
}

bool page_turn(const BitmapDesc* source, const BitmapDesc* destination, double angle, int32_t expand,
               PageTurn* turn) {
    const double xcS = source->width * 0.5, ycS = source->height * 0.5;
    const double xcD = destination->width * 0.5, ycD = destination->height * 0.5;
    turn->width = expand ? destination->width : source->width;
    turn->height = expand ? destination->height : source->height;

    // The primitives turn counter-clockwise for positive angles, the page
    // interface clockwise.
    turn->angle = angle > 180 ? -(angle - 360) : -angle;

    double xs = 0, ys = 0;
    if (rotation_shift_dispatch(xcS, ycS, turn->angle, &xs, &ys) != status_ok) return false;
    if (expand) {
        xs += xcD - xcS;
        ys += ycD - ycS;
    }
    turn->x_shift = xs;
    turn->y_shift = ys;
    return true;
}

void lay_white_around_turned_page(const BitmapDesc* source, BitmapDesc* destination, double angle, int32_t expand) {
    const int32_t pixel_bytes = destination->bpp / 8;
    const int64_t stride = destination->stride;
    PageTurn turn;
    const bool known = page_turn(source, destination, angle, expand, &turn);
    // The map from a destination pixel to its source position: the inverse
    // of the primitives' x' = x c + y s + xShift, y' = -x s + y c + yShift.
    const double r = turn.angle * (kPi / 180.0);
    const double c = cos(r), s = sin(r);
    const double low = kSureInside, x_high = (source->width - 1) - kSureInside,
                 y_high = (source->height - 1) - kSureInside;
    for (int32_t y = 0; y < destination->height; ++y) {
        uint8_t* const row = destination->data + y * stride;
        // Columns [first, last] of this row whose source positions lie
        // kSureInside or more inside the source: x(X) = c X + bx and
        // y(X) = s X + by, each bounded on both sides.
        double first = 0.0, last = turn.width - 1.0;
        const double dy = y - turn.y_shift;
        const double bx = -c * turn.x_shift - s * dy, by = -s * turn.x_shift + c * dy;
        auto keep_between = [&](double a, double b, double lo, double hi) {
            if (!(lo <= hi)) {
                last = -1.0;
            } else if (fabs(a) < kFlatSlope) {
                if (!(b >= lo && b <= hi)) last = -1.0;
            } else {
                const double u = (lo - b) / a, v = (hi - b) / a;
                first = fmax(first, fmin(u, v));
                last = fmin(last, fmax(u, v));
            }
        };
        keep_between(c, bx, low, x_high);
        keep_between(s, by, low, y_high);
        int64_t from = 0, to = -1;
        if (known && y < turn.height && first <= last) {
            from = static_cast<int64_t>(ceil(first));
            to = static_cast<int64_t>(floor(last));
        }
        if (from > to) {
            memset(row, kWhite, static_cast<size_t>(stride));
            continue;
        }
        memset(row, kWhite, static_cast<size_t>(from * pixel_bytes));
        const int64_t after = (to + 1) * pixel_bytes;
        memset(row + after, kWhite, static_cast<size_t>(stride - after));
    }
}

int32_t rotate_color_image(const BitmapDesc* source, BitmapDesc* destination, double angle, int32_t expand) {
    PageTurn turn;
    if (!page_turn(source, destination, angle, expand, &turn)) return -1;
    int32_t status;
    if (source->bpp == 8) {
        status = rotate_u8_1ch_dispatch(source->data, source->width, source->height, source->stride, 0, 0,
                                        source->width, source->height, destination->data, destination->stride,
                                        0, 0, turn.width, turn.height, turn.angle, turn.x_shift, turn.y_shift,
                                        kRotationInterpolation);
    } else if (source->bpp == 24) {
        status = rotate_u8_3ch_dispatch(source->data, source->width, source->height, source->stride, 0, 0,
                                        source->width, source->height, destination->data, destination->stride,
                                        0, 0, turn.width, turn.height, turn.angle, turn.x_shift, turn.y_shift,
                                        kRotationInterpolation);
    } else {
        return -1;
    }
    return status == status_ok ? 0 : -1;
}

}  // namespace qmv
