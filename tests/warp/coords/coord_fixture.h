// Fixtures of the coordinate-array row kernel tests: the 72 kernels of every
// build as tables by kind, a small source image in any of the 18 formats,
// and a destination run that shows which bytes a kernel wrote.
#ifndef QMV_TESTS_WARP_COORDS_COORD_FIXTURE_H
#define QMV_TESTS_WARP_COORDS_COORD_FIXTURE_H

#include <stdint.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/warp/warp_image.h"
#include "warp/coords/coord_list.h"

namespace qmv::testing {

struct CoordFormat {
    int32_t type;
    int32_t layout;

    int32_t sample_bytes() const { return qmv::sample_bytes(type); }
    bool planar() const { return layout_is_planar(layout); }
    int32_t planes() const { return layout_planes(layout); }
    // Samples of one pixel in memory (per plane for planar layouts).
    int32_t samples_per_pixel() const { return layout_pixel_samples(layout); }
    // Samples a kernel writes per pixel: channels, or one per plane.
    int32_t channels() const { return layout_written_samples(layout); }
    int32_t pixel_bytes() const { return samples_per_pixel() * sample_bytes(); }
};

template <class Fn>
struct CoordKernel {
    const char* name;
    CoordFormat format;
    std::array<Fn, kBuildCount> per_build;
};

using NearestFn = decltype(&sse2::coord_row_nearest_u8_1ch);
using NearestBoundedFn = decltype(&sse2::coord_row_nearest_bounded_u8_1ch);
using LinearFn = decltype(&sse2::coord_row_linear_u8_1ch);
using LinearBoundedFn = decltype(&sse2::coord_row_linear_bounded_u8_1ch);

#define QMV_COORD_TEST_ENTRY(kind, type, layout) \
    {"coord_row_" #kind "_" #type "_" #layout,   \
     {type_##type, layout_##layout},             \
     QMV_PER_BUILD(coord_row_##kind##_##type##_##layout)},
inline const std::vector<CoordKernel<NearestFn>> kNearestKernels = {QMV_COORD_FORMATS(QMV_COORD_TEST_ENTRY, nearest)};
inline const std::vector<CoordKernel<NearestBoundedFn>> kNearestBoundedKernels = {
    QMV_COORD_FORMATS(QMV_COORD_TEST_ENTRY, nearest_bounded)};
inline const std::vector<CoordKernel<LinearFn>> kLinearKernels = {QMV_COORD_FORMATS(QMV_COORD_TEST_ENTRY, linear)};
inline const std::vector<CoordKernel<LinearBoundedFn>> kLinearBoundedKernels = {
    QMV_COORD_FORMATS(QMV_COORD_TEST_ENTRY, linear_bounded)};
#undef QMV_COORD_TEST_ENTRY

// A source image whose blocks hold exactly its pixels, so that a read
// outside it is caught by the address sanitizer. With flip_rows the row
// step is negative: row r lies r * row bytes below row 0.
inline WarpImage coord_image(CoordFormat format, int32_t width, int32_t height, bool flip_rows = false) {
    return WarpImage(make_pixel_format(format.type, format.layout), width, height, 0, 0,
                     flip_rows ? RowOrder::bottom_up : RowOrder::top_down);
}

// Random samples of the image's type in every sample (the fourth of 3of4ch
// included).
inline void fill_random(WarpImage& image, std::mt19937& rng) {
    std::uniform_int_distribution<int> u8(0, 255), u16(0, 65535), f32(-4000, 4000);
    image.fill([&](int32_t, int32_t, int32_t) -> double {
        if (image.type == type_u8) return u8(rng);
        if (image.type == type_u16) return u16(rng);
        return f32(rng) / 16.0;
    });
}

// A destination run of n pixels, every byte preset to a marker, so that a
// test sees which samples were written.
class CoordRun {
public:
    static constexpr unsigned char kMarker = 0xC5;

    CoordRun(CoordFormat format, int32_t n) : format_(format), n_(n) {
        for (int32_t p = 0; p < format.planes(); ++p)
            planes_.emplace_back(static_cast<size_t>(n > 0 ? n : 0) * format.pixel_bytes(), kMarker);
        for (auto& plane : planes_) origins_.push_back(plane.data());
    }
    CoordRun(const CoordRun&) = delete;
    CoordRun& operator=(const CoordRun&) = delete;

    void* dst() { return format_.planar() ? static_cast<void*>(origins_.data()) : origins_[0]; }

    unsigned char* at(int32_t k, int32_t i) {
        if (format_.planar()) return origins_[k] + static_cast<ptrdiff_t>(i) * format_.sample_bytes();
        return origins_[0] + (static_cast<ptrdiff_t>(i) * format_.samples_per_pixel() + k) * format_.sample_bytes();
    }

    double value(int32_t k, int32_t i) { return read_sample(format_.type, at(k, i)); }

    bool untouched(int32_t k, int32_t i) {
        const unsigned char* p = at(k, i);
        for (int32_t b = 0; b < format_.sample_bytes(); ++b)
            if (p[b] != kMarker) return false;
        return true;
    }

    const std::vector<std::vector<unsigned char>>& bytes() const { return planes_; }

private:
    CoordFormat format_;
    int32_t n_;
    std::vector<std::vector<unsigned char>> planes_;
    std::vector<unsigned char*> origins_;
};

}  // namespace qmv::testing

#endif  // QMV_TESTS_WARP_COORDS_COORD_FIXTURE_H
