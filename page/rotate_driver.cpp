#include "page/rotate_driver.h"

#include <math.h>
#include <string.h>

#include "bilevel/page_rotation.h"
#include "page/gradient.h"
#include "page/right_angle_copy.h"
#include "page/settings.h"
#include "warp/dispatch/dispatch.h"
#include "warp/contract.h"

namespace qmv {
namespace {

constexpr uint8_t kWhite = 0xFF;
constexpr int32_t kRotationInterpolation = static_cast<int32_t>(smooth_edges | linear);

// The 0-degree copy with its rows packed to (bpp / 8) * width bytes, moved
// up in place one after the other.
void pack_rows(BitmapDesc* page) {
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

    memset(turned.data, kWhite, static_cast<size_t>(turned.size));
    // The gradient is defined for 3-byte pixels; other pages stay on white.
    if (mode == kModeGradient && source->bpp == 24) fill_vertical_gradient(source, &turned);

    if (rotate_color_image(source, &turned, a, expand ? 1 : 0) != 0) {
        GlobalUnlock(block);
        GlobalFree(block);
        return nullptr;
    }
    *destination = turned;
    return block;
}

}  // namespace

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

int32_t rotate_color_image(const BitmapDesc* source, BitmapDesc* destination, double angle, int32_t expand) {
    const double xcS = source->width * 0.5, ycS = source->height * 0.5;
    const double xcD = destination->width * 0.5, ycD = destination->height * 0.5;
    const int32_t w = expand ? destination->width : source->width;
    const int32_t h = expand ? destination->height : source->height;

    // The primitives turn counter-clockwise for positive angles, the page
    // interface clockwise.
    const double p = angle > 180 ? -(angle - 360) : -angle;

    double xs = 0, ys = 0;
    if (rotation_shift_dispatch(xcS, ycS, p, &xs, &ys) != status_ok) return -1;
    if (expand) {
        xs += xcD - xcS;
        ys += ycD - ycS;
    }

    int32_t status;
    if (source->bpp == 8) {
        status = rotate_u8_1ch_dispatch(source->data, source->width, source->height, source->stride, 0, 0,
                                        source->width, source->height, destination->data, destination->stride,
                                        0, 0, w, h, p, xs, ys, kRotationInterpolation);
    } else if (source->bpp == 24) {
        status = rotate_u8_3ch_dispatch(source->data, source->width, source->height, source->stride, 0, 0,
                                        source->width, source->height, destination->data, destination->stride,
                                        0, 0, w, h, p, xs, ys, kRotationInterpolation);
    } else {
        return -1;
    }
    return status == status_ok ? 0 : -1;
}

}  // namespace qmv
