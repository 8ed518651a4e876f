// The image of the warp tests, in any pixel_format: interleaved or planar,
// rows top-down or bottom-up (a negative step), rows padded so that a write
// past a row's end shows, pixel (0, 0) optionally some bytes into its block.
// Every plane is one block sized exactly to the image, so the sanitizers see
// any access beyond it.
//
// A sample is reached by (k, x, y): sample k of an interleaved pixel, or
// plane k of a planar one. It is read and written as a double, or bit for
// bit as its own type with get_as / set_as.
#ifndef QMV_TESTS_WARP_WARP_IMAGE_H
#define QMV_TESTS_WARP_WARP_IMAGE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "tests/warp/samples.h"
#include "warp/contract.h"

namespace qmv::testing {

enum class RowOrder { top_down, bottom_up };

struct WarpImage {
    int32_t format, type, layout, width, height;
    bool planar;
    int32_t sample_size;    // bytes of one sample
    int32_t pixel_samples;  // samples of a pixel within its plane (3of4ch: four)
    int32_t samples;        // samples of a pixel over all planes (3of4ch: four)
    int32_t channels;       // samples a kernel writes per pixel (3of4ch: three)
    int32_t row_bytes;      // bytes of a stored row, padding included
    int32_t step;           // row_bytes, negative for bottom-up rows
    std::vector<std::vector<unsigned char>> planes;  // one block per plane, one for interleaved layouts
    std::vector<void*> plane_addresses;              // pixel (0, 0) of each plane: the warps' plane array

    WarpImage(int32_t pixel_format, int32_t w, int32_t h, int32_t padding = 8, unsigned char fill_byte = 0,
              RowOrder order = RowOrder::top_down, size_t offset = 0)
        : format(pixel_format), type(pixel_format >> 3), layout(pixel_format & 7), width(w), height(h),
          planar(layout_is_planar(layout)), sample_size(sample_bytes(type)),
          pixel_samples(layout_pixel_samples(layout)),
          samples(planar ? layout_planes(layout) : pixel_samples), channels(layout_written_samples(layout)),
          row_bytes(pixel_samples * sample_size * w + padding),
          step(order == RowOrder::bottom_up ? -row_bytes : row_bytes),
          origin_(offset + (order == RowOrder::bottom_up ? static_cast<size_t>(row_bytes) * (h - 1) : 0)) {
        planes.assign(layout_planes(layout), std::vector<unsigned char>(offset + static_cast<size_t>(row_bytes) * h,
                                                                        fill_byte));
        locate_planes();
    }
    WarpImage(const WarpImage& other) : WarpImage() { *this = other; }
    WarpImage& operator=(const WarpImage& other) {
        format = other.format, type = other.type, layout = other.layout, width = other.width;
        height = other.height, planar = other.planar, sample_size = other.sample_size;
        pixel_samples = other.pixel_samples, samples = other.samples, channels = other.channels;
        row_bytes = other.row_bytes, step = other.step, origin_ = other.origin_;
        planes = other.planes;
        locate_planes();
        return *this;
    }

    // The image as a warp or kernel argument: pixel (0, 0), or the plane array.
    void* arg() { return planar ? static_cast<void*>(plane_addresses.data()) : plane_addresses[0]; }
    const void* arg() const {
        return planar ? static_cast<const void*>(plane_addresses.data()) : plane_addresses[0];
    }

    unsigned char* at(int32_t k, int32_t x, int32_t y) {
        return planes[planar ? k : 0].data() + origin_ + static_cast<ptrdiff_t>(y) * step +
               (static_cast<ptrdiff_t>(x) * pixel_samples + (planar ? 0 : k)) * sample_size;
    }
    const unsigned char* at(int32_t k, int32_t x, int32_t y) const {
        return const_cast<WarpImage*>(this)->at(k, x, y);
    }

    double get(int32_t k, int32_t x, int32_t y) const { return read_sample(type, at(k, x, y)); }
    void set(int32_t k, int32_t x, int32_t y, double value) { write_sample(type, at(k, x, y), value); }
    template <class T>
    T get_as(int32_t k, int32_t x, int32_t y) const {
        T value;
        memcpy(&value, at(k, x, y), sizeof value);
        return value;
    }
    template <class T>
    void set_as(int32_t k, int32_t x, int32_t y, T value) {
        memcpy(at(k, x, y), &value, sizeof value);
    }

    // Sets every sample (the fourth of 3of4ch too) to value_of(k, x, y).
    template <class F>
    void fill(F value_of) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                for (int32_t k = 0; k < samples; ++k) set(k, x, y, value_of(k, x, y));
    }
    // Sets the samples a kernel writes to value_of(k, x, y).
    template <class F>
    void fill_channels(F value_of) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                for (int32_t k = 0; k < channels; ++k) set(k, x, y, value_of(k, x, y));
    }

    // Every byte, padding included.
    const std::vector<std::vector<unsigned char>>& bytes() const { return planes; }
    bool same_bytes(const WarpImage& other) const { return planes == other.planes; }

private:
    WarpImage() = default;

    void locate_planes() {
        plane_addresses.clear();
        for (auto& plane : planes) plane_addresses.push_back(plane.data() + origin_);
    }

    size_t origin_ = 0;  // offset of pixel (0, 0) in every block
};

// A row kernel's destination argument: row y, column 0 of an image, with
// the planes' addresses moved to that row in an array of the caller's own.
struct KernelDestination {
    std::vector<void*> moved;
    void* arg = nullptr;

    KernelDestination(WarpImage& image, int32_t y) {
        for (int32_t p = 0; p < static_cast<int32_t>(image.planes.size()); ++p) moved.push_back(image.at(p, 0, y));
        arg = image.planar ? static_cast<void*>(moved.data()) : moved[0];
    }
};

// Pixels where any sample differs between two images of one size and format.
inline std::set<std::pair<int, int>> changed_pixels(const WarpImage& before, const WarpImage& after) {
    std::set<std::pair<int, int>> changed;
    for (int32_t y = 0; y < before.height; ++y)
        for (int32_t x = 0; x < before.width; ++x)
            for (int32_t k = 0; k < before.samples; ++k)
                if (before.get(k, x, y) != after.get(k, x, y)) changed.insert({x, y});
    return changed;
}

// Codes of the formats of a list, in code order.
inline std::vector<int32_t> in_code_order(std::vector<int32_t> codes) {
    std::sort(codes.begin(), codes.end());
    return codes;
}
#define QMV_FORMAT_CODE_(unused, type, layout) make_pixel_format(type_##type, layout_##layout),
// The 24 valid pixel_format codes, and the 18 of u8, f32 and u16.
inline const std::vector<int32_t> kAllPixelFormats = in_code_order({QMV_PIXEL_FORMATS(QMV_FORMAT_CODE_, ~)});
inline const std::vector<int32_t> kIntegerAndF32Formats =
    in_code_order({QMV_PIXEL_FORMATS_U8_F32_U16(QMV_FORMAT_CODE_, ~)});
#undef QMV_FORMAT_CODE_

}  // namespace qmv::testing

#endif  // QMV_TESTS_WARP_WARP_IMAGE_H
