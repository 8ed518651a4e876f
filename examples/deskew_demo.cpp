// deskew_demo: generates a scanned-looking page of text lines at a known
// skew, measures it with qmv_tilta, turns it upright with qmv_rotate_f and
// writes both pages as BMP files.
//
//   deskew_demo [output directory] [skew in degrees]
//
// Uses only the public header, as an application would.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "qmvtilta.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kLinePitch = 100.0;  // pixels from one text line to the next

// A 24-bit page at 300 dpi with lines of dark "words" (ragged tops and
// bottoms, as on a scan) running down to the right by `skew` degrees, on
// slightly noisy paper.
std::vector<uint8_t> make_page(int width, int height, double skew, int& stride) {
    stride = ((3 * width + 3) / 4) * 4;
    std::vector<uint8_t> page(static_cast<size_t>(stride) * height);
    const double slope = tan(skew * kPi / 180.0);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            // Position along the text line direction.
            const double v = y - (x - width / 2) * slope;
            const int line = static_cast<int>(floor(v / kLinePitch));
            const double in_line = v - line * kLinePitch;
            // Glyphs and word gaps fall elsewhere on every line, as in real text.
            const int shifted = x + line * 53;
            const int glyph = shifted / 26;
            const uint32_t shape = (static_cast<uint32_t>(glyph) * 2654435761u + static_cast<uint32_t>(line) * 40503u) >> 16;
            const double top = 20 + (shape & 7), bottom = 52 - ((shape >> 3) & 7);
            const bool margin = x < 150 || x > width - 150 || y < 150 || y > height - 150;
            const bool ink = !margin && in_line > top && in_line < bottom && (glyph % 6) != 5 && (shifted % 26) < 19 &&
                             (line % 11) != 10;
            const uint8_t value = ink ? static_cast<uint8_t>(30 + (noise >> 28)) : static_cast<uint8_t>(235 + (noise >> 29));
            uint8_t* pixel = &page[static_cast<size_t>(y) * stride + 3 * x];
            pixel[0] = value;
            pixel[1] = value;
            pixel[2] = static_cast<uint8_t>(value > 20 ? value - 5 : value);
        }
    }
    return page;
}

bool write_bmp(const std::string& path, const ImageDesc& page) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const int row = ((3 * page.width + 3) / 4) * 4;
    const uint32_t image = static_cast<uint32_t>(row) * page.height;
    uint8_t header[54] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) { memcpy(header + at, &v, 4); };
    put32(2, 54 + image);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(page.width));
    put32(22, static_cast<uint32_t>(page.height));
    header[26] = 1;
    header[28] = 24;
    put32(34, image);
    bool ok = fwrite(header, 1, sizeof header, f) == sizeof header;
    std::vector<uint8_t> line(row, 0);
    for (int y = page.height - 1; ok && y >= 0; --y) {
        memcpy(line.data(), static_cast<const uint8_t*>(page.data) + static_cast<size_t>(y) * page.stride, 3 * page.width);
        ok = fwrite(line.data(), 1, row, f) == static_cast<size_t>(row);
    }
    return fclose(f) == 0 && ok;
}

void release(void* handle) {
    GlobalUnlock(handle);
    GlobalFree(handle);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : ".";
    const double skew = argc > 2 ? atof(argv[2]) : 2.5;

    int stride = 0;
    const int width = 2480, height = 3508;  // A4 at 300 dpi
    std::vector<uint8_t> pixels = make_page(width, height, skew, stride);
    ImageDesc page{};
    page.data = pixels.data();
    page.bpp = 24;
    page.bgr = 1;
    page.width = width;
    page.height = height;
    page.stride = stride;
    page.size = stride * height;
    page.xres = page.yres = 300;

    const std::string skewed_path = directory + "/skewed.bmp";
    printf("page %d x %d, drawn at %.2f degrees -> %s\n", width, height, skew, skewed_path.c_str());
    if (!write_bmp(skewed_path, page)) fprintf(stderr, "cannot write %s\n", skewed_path.c_str());

    float measured = 0.0f;
    const int32_t found = qmv_tilta(&page, 0, 0, &measured);
    if (found != export_ok) {
        printf("qmv_tilta: no angle (result %d)\n", found);
        return found == export_no_reliable_angle ? 0 : 1;
    }
    printf("qmv_tilta: %.2f degrees\n", measured);

    // Turning by the measured angle counter-clockwise brings the lines level.
    RotateParams request{-measured, 5};
    ImageDesc upright{};
    RotateResult result{};
    const int32_t turned = qmv_rotate_f(&page, &request, &upright, &result);
    if (turned != export_ok) {
        printf("qmv_rotate_f: failed (result %d)\n", turned);
        return 1;
    }
    const std::string upright_path = directory + "/deskewed.bmp";
    printf("qmv_rotate_f: %d x %d -> %s\n", upright.width, upright.height, upright_path.c_str());
    const bool written = write_bmp(upright_path, upright);

    float left = 0.0f;
    const int32_t again = qmv_tilta(&upright, 0, 0, &left);
    printf("skew left on the straightened page: %.2f degrees (result %d)\n", left, again);
    release(result.handle);
    return written ? 0 : 1;
}
