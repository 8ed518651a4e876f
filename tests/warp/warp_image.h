// A small image of any pixel_format for the warp tests: interleaved or
// planar, samples read and written as doubles, rows padded so that a write
// past a row's end shows.
#ifndef QMV_TESTS_WARP_WARP_IMAGE_H
#define QMV_TESTS_WARP_WARP_IMAGE_H

#include <stdint.h>

#include <set>
#include <utility>
#include <vector>

#include "tests/warp/samples.h"
#include "warp/contract.h"

namespace qmv::testing {

struct WarpImage {
    int32_t format, width, height, step;
    int32_t samples;  // samples of a pixel in memory; planes for planar layouts
    int32_t size;     // bytes per sample
    bool planar;
    std::vector<std::vector<unsigned char>> planes;
    std::vector<void*> plane_addresses;

    WarpImage(int32_t pixel_format, int32_t w, int32_t h, int32_t padding = 8)
        : format(pixel_format), width(w), height(h) {
        const int32_t layout = pixel_format & 7;
        planar = layout_is_planar(layout);
        samples = pixel_samples(layout);
        size = sample_bytes(pixel_format >> 3);
        step = (planar ? 1 : samples) * size * w + padding;
        planes.assign(planar ? samples : 1, std::vector<unsigned char>(static_cast<size_t>(step) * h, 0));
        for (auto& p : planes) plane_addresses.push_back(p.data());
    }
    WarpImage(const WarpImage& other) : WarpImage(other.format, other.width, other.height, 0) { *this = other; }
    WarpImage& operator=(const WarpImage& other) {
        format = other.format, width = other.width, height = other.height, step = other.step;
        samples = other.samples, size = other.size, planar = other.planar;
        planes = other.planes;
        plane_addresses.clear();
        for (auto& p : planes) plane_addresses.push_back(p.data());
        return *this;
    }

    // The image as a warp argument: pixel (0, 0), or the plane array.
    void* image() { return planar ? static_cast<void*>(plane_addresses.data()) : plane_addresses[0]; }
    // Samples a row kernel writes per pixel (3 of 3of4ch).
    int32_t written_samples() const { return (format & 7) == layout_3of4ch ? 3 : samples; }

    unsigned char* at(int32_t x, int32_t y, int32_t k) {
        if (planar) return planes[k].data() + y * step + x * size;
        return planes[0].data() + y * step + (x * samples + k) * size;
    }
    double get(int32_t x, int32_t y, int32_t k = 0) { return read_sample(format >> 3, at(x, y, k)); }
    void set(int32_t x, int32_t y, int32_t k, double value) { write_sample(format >> 3, at(x, y, k), value); }
    template <class F>
    void fill(F value_of) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                for (int32_t k = 0; k < samples; ++k) set(x, y, k, value_of(x, y, k));
    }
    // Every byte, padding included, for comparisons between builds.
    const std::vector<std::vector<unsigned char>>& bytes() const { return planes; }
};

// Pixels where any sample differs between two images of one size and format.
inline std::set<std::pair<int, int>> changed_pixels(WarpImage& before, WarpImage& after) {
    std::set<std::pair<int, int>> changed;
    for (int32_t y = 0; y < before.height; ++y)
        for (int32_t x = 0; x < before.width; ++x)
            for (int32_t k = 0; k < before.samples; ++k)
                if (before.get(x, y, k) != after.get(x, y, k)) changed.insert({x, y});
    return changed;
}

// The 24 valid pixel_format codes, and those of u8, f32 and u16.
constexpr int32_t kAllPixelFormats[] = {0,  1,  2,  3,  4,  5,  8,  9,  10, 11, 12, 13,
                                        16, 17, 18, 19, 20, 21, 24, 25, 26, 27, 28, 29};
constexpr int32_t kIntegerAndF32Formats[] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21};

}  // namespace qmv::testing

#endif  // QMV_TESTS_WARP_WARP_IMAGE_H
