/*
 * Fills a page with a vertical blend between the typical colours of the source's first and last
 * rows. Each end colour comes from one histogram per byte position, reduced to a mean of its
 * middle levels so that a few outliers hardly shift it. Both pages must have 3-byte pixels in the
 * same byte order.
 */
#include "page/gradient.h"

#include <stddef.h>
#include <string.h>

namespace qmv {
namespace {

constexpr int32_t kChannels = 3;

// Typical colour of one row of 3-byte pixels, per byte position.
void row_colour(const uint8_t* row, int32_t width, int32_t colour[kChannels]) {
    int32_t histogram[kChannels][256];
    memset(histogram, 0, sizeof histogram);
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t k = 0; k < kChannels; ++k) ++histogram[k][row[3 * x + k]];
    }
    for (int32_t k = 0; k < kChannels; ++k) colour[k] = interquartile_mean(histogram[k], width);
}

}  // namespace

// Levels are taken whole. For n = 8 with counts 2 at 10, 5 at 200 and 1 at 255, level 10 is
// skipped (2 is not above 2), and 200 brings count to 5, above 4, giving 200.
int32_t interquartile_mean(const int32_t* histogram, int32_t n) {
    const int32_t quarter = n / 4;
    const int32_t half = n / 2;
    int64_t cumulative = 0, count = 0, sum = 0;
    bool taking = false;
    for (int32_t v = 0; v < 256; ++v) {
        cumulative += histogram[v];
        if (!taking && cumulative > quarter) taking = true;
        if (!taking) continue;
        count += histogram[v];
        sum += static_cast<int64_t>(v) * histogram[v];
        if (count > half) break;
    }
    if (count == 0) return 0;
    const int64_t mean = sum / count;
    return static_cast<int32_t>(mean > 255 ? 255 : mean);
}

int32_t fill_vertical_gradient(const BitmapDesc* source, BitmapDesc* destination) {
    int32_t top[kChannels], bottom[kChannels];
    row_colour(source->data, source->width, top);
    row_colour(source->data + static_cast<ptrdiff_t>(source->height - 1) * source->stride, source->width, bottom);

    const int32_t rows = destination->height;
    // Row 0 gets the top colour exactly, while the last row stops one step short of bottom: 200 to
    // 100 over 4 rows gives 200, 175, 150, 125.
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t pixel[kChannels];
        for (int32_t k = 0; k < kChannels; ++k) {
            pixel[k] = static_cast<uint8_t>((int64_t{top[k]} * (rows - y) + int64_t{bottom[k]} * y) / rows);
        }
        uint8_t* out = destination->data + static_cast<ptrdiff_t>(y) * destination->stride;
        for (int32_t x = 0; x < destination->width; ++x) memcpy(out + 3 * x, pixel, kChannels);
    }
    return 0;
}

}  // namespace qmv
