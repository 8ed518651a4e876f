/*
 * Turns a gray or colour page into ink bits in two passes: the first counts a 256-level histogram
 * and picks the threshold from it, the second compares each pixel with that threshold. Both passes
 * are templates over a small value type that supplies the pixel size and level, and a threshold
 * only fits a packer using the same type. binarize_for_skew keeps them paired by branching on bpp
 * and bgr exactly as otsu_threshold does. No state outlives a call.
 */
#include "page/binarize.h"

#include <stddef.h>
#include <string.h>

namespace qmv {
namespace {

constexpr int32_t kLevels = 256;
// Below this class-weight product a split leaves one class (almost) empty.
constexpr double kMinClassWeight = 0.00001;

// The value each kind of pixel is thresholded on.
struct GrayValue {
    static constexpr int32_t bytes = 1;
    static uint32_t of(const uint8_t* p) { return p[0]; }
};
// The weights add up to 256, so white gives 255 * 256 >> 8 = 255 and the result always indexes a
// 256-entry histogram.
struct RgbLuma {
    static constexpr int32_t bytes = 3;
    static uint32_t of(const uint8_t* p) { return (77u * p[0] + 150u * p[1] + 29u * p[2]) >> 8; }
};
struct BgrLuma {
    static constexpr int32_t bytes = 3;
    static uint32_t of(const uint8_t* p) { return (29u * p[0] + 150u * p[1] + 77u * p[2]) >> 8; }
};

const uint8_t* row_at(const uint8_t* data, int32_t y, int32_t stride) {
    return data + static_cast<ptrdiff_t>(y) * stride;
}

// Adds to the counts already in histogram, so the caller must zero it first. Each row starts
// afresh from stride, which keeps row padding out of the counts.
template <class Value>
void count_levels(const uint8_t* data, int32_t width, int32_t height, int32_t stride, int32_t* histogram) {
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* p = row_at(data, y, stride);
        for (int32_t x = 0; x < width; ++x, p += Value::bytes) ++histogram[Value::of(p)];
    }
}

template <class Value>
void pack_to_bits(const uint8_t* data, int32_t width, int32_t height, int32_t stride, uint32_t threshold,
                  uint8_t* out, int32_t outStride) {
    // The tail loop below only ORs bits in, so its byte must start at 0; this also blanks the row
    // padding.
    memset(out, 0, static_cast<size_t>(height) * static_cast<size_t>(outStride));
    const int32_t whole_bytes = width / 8;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* p = row_at(data, y, stride);
        uint8_t* bits = out + static_cast<ptrdiff_t>(y) * outStride;
        for (int32_t b = 0; b < whole_bytes; ++b, p += 8 * Value::bytes) {
            constexpr int32_t n = Value::bytes;
            bits[b] = static_cast<uint8_t>(
                (Value::of(p + 0 * n) <= threshold ? 0x80 : 0) | (Value::of(p + 1 * n) <= threshold ? 0x40 : 0) |
                (Value::of(p + 2 * n) <= threshold ? 0x20 : 0) | (Value::of(p + 3 * n) <= threshold ? 0x10 : 0) |
                (Value::of(p + 4 * n) <= threshold ? 0x08 : 0) | (Value::of(p + 5 * n) <= threshold ? 0x04 : 0) |
                (Value::of(p + 6 * n) <= threshold ? 0x02 : 0) | (Value::of(p + 7 * n) <= threshold ? 0x01 : 0));
        }
        // p already stands on the first leftover pixel. At width 19 two whole bytes are done, and
        // pixels 16 to 18 go to bits 0x80, 0x40 and 0x20 of byte 2.
        for (int32_t x = whole_bytes * 8; x < width; ++x, p += Value::bytes) {
            if (Value::of(p) <= threshold) bits[x / 8] = static_cast<uint8_t>(bits[x / 8] | (0x80 >> (x % 8)));
        }
    }
}

}  // namespace

int32_t otsu_threshold(const uint8_t* data, int32_t width, int32_t height, int32_t stride, int32_t bpp,
                       int32_t bgr) {
    int32_t histogram[kLevels] = {};
    if (bpp != 24) {
        count_levels<GrayValue>(data, width, height, stride, histogram);
    } else if (bgr) {
        count_levels<BgrLuma>(data, width, height, stride, histogram);
    } else {
        count_levels<RgbLuma>(data, width, height, stride, histogram);
    }

    // Single precision throughout, in this order: thresholds compared across
    // versions depend on the rounding of every step.
    const float pixels = static_cast<float>(static_cast<int64_t>(width) * height);
    float p[kLevels];
    for (int32_t i = 0; i < kLevels; ++i) p[i] = static_cast<float>(histogram[i]) / pixels;
    float mean_total = 0.0f;
    for (int32_t i = 0; i < kLevels; ++i) mean_total += static_cast<float>(i) * p[i];

    float best_score = 0.0f;
    int32_t threshold = 0;
    float omega = 0.0f, mu = 0.0f;
    // omega is the share of pixels at levels 0 to j and mu their part of the mean; the score is
    // the variance between the two classes. With half the pixels at 50 and half at 200, mean_total
    // is 125, and j = 50 gives spread 62.5 - 25 = 37.5 and score 5625. Levels up to 199 only tie,
    // so the strict comparison keeps 50.
    for (int32_t j = 0; j < kLevels; ++j) {
        omega += p[j];
        mu += static_cast<float>(j) * p[j];
        const float tau = omega * (1.0f - omega);
        float score;
        // Avoids dividing by zero at the empty ends, and also catches a slightly negative tau when
        // rounding lifts omega above 1.
        if (tau < kMinClassWeight) {
            score = 0.0f;
        } else {
            const float spread = mean_total * omega - mu;
            score = spread * spread / tau;
        }
        if (score > best_score) {
            best_score = score;
            threshold = j;
        }
    }
    return threshold;
}

void pack_gray_to_bits(const uint8_t* data, int32_t width, int32_t height, int32_t stride, uint32_t threshold,
                       uint8_t* out, int32_t outStride) {
    pack_to_bits<GrayValue>(data, width, height, stride, threshold, out, outStride);
}

void pack_rgb_to_bits(const uint8_t* data, int32_t width, int32_t height, int32_t stride, uint32_t threshold,
                      uint8_t* out, int32_t outStride) {
    pack_to_bits<RgbLuma>(data, width, height, stride, threshold, out, outStride);
}

void pack_bgr_to_bits(const uint8_t* data, int32_t width, int32_t height, int32_t stride, uint32_t threshold,
                      uint8_t* out, int32_t outStride) {
    pack_to_bits<BgrLuma>(data, width, height, stride, threshold, out, outStride);
}

int32_t binarize_for_skew(const uint8_t* data, int32_t width, int32_t height, int32_t stride, int32_t bpp,
                          int32_t bgr, uint8_t* out, int32_t outStride) {
    // On a page of one gray value the threshold is 0, so the page comes out blank unless that
    // value is 0, when every pixel becomes ink.
    const auto threshold = static_cast<uint32_t>(otsu_threshold(data, width, height, stride, bpp, bgr));
    if (bpp != 24) {
        pack_gray_to_bits(data, width, height, stride, threshold, out, outStride);
    } else if (bgr) {
        pack_bgr_to_bits(data, width, height, stride, threshold, out, outStride);
    } else {
        pack_rgb_to_bits(data, width, height, stride, threshold, out, outStride);
    }
    return 0;
}

}  // namespace qmv
