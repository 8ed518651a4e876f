// Images of any pixel_format for the row-kernel tests: one byte block per
// plane sized exactly to the image (so that the sanitizers see any read
// beyond it), samples reached by (channel, column, row).
#ifndef QMV_TESTS_WARP_KERNELS_KERNEL_IMAGES_H
#define QMV_TESTS_WARP_KERNELS_KERNEL_IMAGES_H

#include <stdint.h>

#include <vector>

#include "tests/warp/samples.h"
#include "warp/contract.h"

namespace qmv::testing {

struct FormatInfo {
    int32_t type_group;
    int32_t layout;
    const char* name;
};

// The 18 formats of the u8, f32 and u16 row kernels.
inline std::vector<FormatInfo> kernel_formats() {
    static const char* const names[3][6] = {{"u8_1ch", "u8_3ch", "u8_3of4ch", "u8_3pl", "u8_4ch", "u8_4pl"},
                                            {"f32_1ch", "f32_3ch", "f32_3of4ch", "f32_3pl", "f32_4ch", "f32_4pl"},
                                            {"u16_1ch", "u16_3ch", "u16_3of4ch", "u16_3pl", "u16_4ch", "u16_4pl"}};
    std::vector<FormatInfo> out;
    for (int32_t t = 0; t < 3; ++t)
        for (int32_t l = 0; l < kLayoutCount; ++l) out.push_back({t, l, names[t][l]});
    return out;
}

struct TestImage {
    int32_t type_group = 0, layout = 0, width = 0, height = 0;
    int32_t sample_size = 1, samples_per_pixel = 1, planes = 1, channels = 1;
    int32_t step = 0;  // bytes per row
    std::vector<std::vector<unsigned char>> blocks;
    std::vector<void*> plane_addresses;

    TestImage(int32_t type, int32_t lay, int32_t w, int32_t h, unsigned char fill = 0xCD, int32_t padding = 3)
        : type_group(type), layout(lay), width(w), height(h) {
        sample_size = sample_bytes(type);
        planes = layout_planes(lay);
        samples_per_pixel = layout_pixel_samples(lay);
        channels = layout_written_samples(lay);
        step = w * samples_per_pixel * sample_size + padding;
        for (int32_t p = 0; p < planes; ++p) blocks.emplace_back(static_cast<size_t>(step) * h, fill);
    }

    bool planar() const { return layout_is_planar(layout); }
    // The image argument of the kernels (copies of an image get their own).
    void* arg() {
        plane_addresses.clear();
        for (auto& b : blocks) plane_addresses.push_back(b.data());
        return planar() ? static_cast<void*>(plane_addresses.data()) : blocks[0].data();
    }

    unsigned char* at(int32_t c, int32_t i, int32_t j) {
        if (planar()) return blocks[c].data() + static_cast<size_t>(j) * step + static_cast<size_t>(i) * sample_size;
        return blocks[0].data() + static_cast<size_t>(j) * step +
               static_cast<size_t>(i * samples_per_pixel + c) * sample_size;
    }

    const unsigned char* at(int32_t c, int32_t i, int32_t j) const {
        return const_cast<TestImage*>(this)->at(c, i, j);
    }

    double get(int32_t c, int32_t i, int32_t j) const { return read_sample(type_group, at(c, i, j)); }
    void set(int32_t c, int32_t i, int32_t j, double value) { write_sample(type_group, at(c, i, j), value); }

    // Sets sample c of every pixel to f(c, i, j).
    template <class F>
    void fill(F f) {
        for (int32_t j = 0; j < height; ++j)
            for (int32_t i = 0; i < width; ++i)
                for (int32_t c = 0; c < channels; ++c) set(c, i, j, f(c, i, j));
    }

    bool same_bytes(const TestImage& other) const { return blocks == other.blocks; }
};

// Destination argument of a row kernel: row yFirst, column 0, with the
// planes moved in an array of the caller's own.
struct KernelDestination {
    std::vector<void*> moved;
    void* arg = nullptr;

    KernelDestination(TestImage& image, int32_t yFirst) {
        for (auto& b : image.blocks) moved.push_back(b.data() + static_cast<ptrdiff_t>(yFirst) * image.step);
        arg = image.planar() ? static_cast<void*>(moved.data()) : moved[0];
    }
};

}  // namespace qmv::testing

#endif  // QMV_TESTS_WARP_KERNELS_KERNEL_IMAGES_H
