/*
 * consumer: a program that uses an installed qmvtilta, built outside the
 * library's own build through its CMake package or its pkg-config file.
 * It draws a gray page of text lines at a known skew, measures the skew,
 * turns the page upright, checks that the turned page measures level, and
 * releases the turned page's block. Exits 0 when every step gave what it
 * should.
 *
 *   consumer [skew in degrees, default 2]
 */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#if defined(_WIN32)
#include <windows.h> /* GlobalUnlock, GlobalFree */
#endif

#include <qmvtilta.h>

enum { kWidth = 1240, kHeight = 1754, kResolution = 300, kLinePitch = 100 };

/* Agreement asked of a measured angle, in degrees. */
static const double kTolerance = 0.25;

/* An 8-bit page at 300 dpi: lines of dark "words" with ragged tops and
   bottoms running down to the right by `skew` degrees, on light paper. */
static uint8_t* make_page(double skew, int32_t* stride) {
    const double slope = tan(skew * 3.141592653589793 / 180.0);
    *stride = (kWidth + 3) / 4 * 4;
    uint8_t* page = malloc((size_t)*stride * kHeight);
    if (!page) return NULL;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double v = y - (x - kWidth / 2) * slope; /* along the lines */
            const int line = (int)floor(v / kLinePitch);
            const double in_line = v - line * kLinePitch;
            const int shifted = x + line * 53;
            const int glyph = shifted / 26;
            const uint32_t shape = ((uint32_t)glyph * 2654435761u + (uint32_t)line * 40503u) >> 16;
            const double top = 20 + (shape & 7), bottom = 52 - ((shape >> 3) & 7);
            const int margin = x < 100 || x >= kWidth - 100 || y < 100 || y >= kHeight - 100;
            const int ink = !margin && in_line > top && in_line < bottom && glyph % 6 != 5 && shifted % 26 < 19;
            page[(size_t)y * *stride + x] = ink ? 30 : 230;
        }
    }
    return page;
}

static int call_failed(const char* call, int32_t result) {
    fprintf(stderr, "consumer: %s failed (result %d)\n", call, (int)result);
    return 1;
}

static int check_failed(const char* what) {
    fprintf(stderr, "consumer: %s\n", what);
    return 1;
}

int main(int argc, char** argv) {
    const double skew = argc > 1 ? atof(argv[1]) : 2.0;
    ImageDesc page = {0};
    page.data = make_page(skew, &page.stride);
    if (!page.data) return check_failed("no memory for the page");
    page.bpp = 8;
    page.width = kWidth;
    page.height = kHeight;
    page.size = page.stride * kHeight;
    page.xres = page.yres = kResolution;

    float angle = 0.0f;
    int32_t result = qmv_tilta(&page, 0, 0, &angle);
    if (result != export_ok) return call_failed("qmv_tilta", result);
    printf("drawn at %.2f degrees, measured %.2f\n", skew, angle);
    if (fabs(angle - skew) > kTolerance) return check_failed("the measured angle is not the drawn one");

    /* Turning counter-clockwise by the measured angle levels the lines;
       mode 5 enlarges the page to hold all of it, on white. */
    RotateParams request = {-angle, 5};
    ImageDesc upright = {0};
    RotateResult turned = {0, NULL};
    result = qmv_rotate_f(&page, &request, &upright, &turned);
    if (result != export_ok) return call_failed("qmv_rotate_f", result);
    printf("turned page: %d x %d, %d bits per pixel\n", (int)upright.width, (int)upright.height, (int)upright.bpp);
    int status = 0;
    if (upright.bpp != 8 || upright.width < kWidth || upright.height < kHeight || !upright.data) {
        status = check_failed("the turned page's record is not an enlarged 8-bit page");
    }

    float left = 99.0f;
    result = qmv_tilta(&upright, 0, 0, &left);
    printf("skew left on the turned page: %.2f degrees\n", left);
    if (result != export_ok) {
        status = call_failed("qmv_tilta on the turned page", result);
    } else if (fabs(left) > kTolerance) {
        status = check_failed("the turned page is not level");
    }

    /* The block comes locked once: unlock it (0: no lock left), then free
       it (NULL: freed). On Linux the library exports both calls. */
    if (GlobalUnlock(turned.handle) != 0) status = check_failed("GlobalUnlock left a lock");
    if (GlobalFree(turned.handle) != NULL) status = check_failed("GlobalFree did not free the block");
    free(page.data);
    if (status == 0) printf("consumer: all steps passed\n");
    return status;
}
