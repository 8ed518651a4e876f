// Images of any pixel_format for the warp targets, every plane an exactly
// sized block: rows of the pixels' bytes plus some padding, the last row
// without it, so that a read or write one byte past the image shows. A
// flipped image has a negative row step (pixel (0, 0) in the last row of
// its block).
#ifndef QMV_FUZZ_WARP_IMAGES_H
#define QMV_FUZZ_WARP_IMAGES_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "fuzz/fuzz_support.h"

namespace qmv::fuzz {

struct PixelFormat {
    int32_t code = 0;
    int32_t type = type_u8, layout = layout_1ch;
    int32_t sample = 1;   // bytes per sample
    int32_t samples = 1;  // samples of a pixel in memory (per plane when planar)
    int32_t planes = 1;   // byte blocks
    int32_t written = 1;  // samples a kernel writes per pixel
    bool planar = false;

    // Any code; an invalid one gets the geometry of u8 1ch (no call may
    // touch the pixels of such an image).
    static PixelFormat of(int32_t code) {
        PixelFormat f;
        f.code = code;
        if (is_valid_pixel_format(code)) f.type = code >> 3, f.layout = code & 7;
        f.sample = sample_bytes(f.type);
        f.planar = f.layout == layout_3pl || f.layout == layout_4pl;
        f.planes = f.layout == layout_3pl ? 3 : f.layout == layout_4pl ? 4 : 1;
        f.samples = f.layout == layout_3ch ? 3 : (f.layout == layout_3of4ch || f.layout == layout_4ch) ? 4 : 1;
        f.written = f.layout == layout_1ch ? 1 : (f.layout == layout_4ch || f.layout == layout_4pl) ? 4 : 3;
        return f;
    }
    int32_t pixel_bytes() const { return samples * sample; }
    bool is_float() const { return type == type_f32 || type == type_f64; }
};

class WarpImage {
public:
    WarpImage(const PixelFormat& format, int32_t width, int32_t height, int32_t padding, bool flipped)
        : format_(format), width_(width), height_(height) {
        row_bytes_ = static_cast<int64_t>(width) * format.pixel_bytes();
        const int64_t pitch = row_bytes_ + padding;
        step_ = static_cast<int32_t>(flipped ? -pitch : pitch);
        const size_t bytes = static_cast<size_t>((height - 1) * pitch + row_bytes_);
        for (int32_t p = 0; p < format.planes; ++p) {
            blocks_.emplace_back(bytes);
            origins_.push_back(blocks_.back().data() + (flipped ? (height - 1) * pitch : 0));
        }
        plane_addresses_.assign(origins_.begin(), origins_.end());
    }
    // A copy of the bytes; its plane array points into the copy where the
    // original's pointed into the original (a nulled plane stays null).
    WarpImage(const WarpImage& other)
        : format_(other.format_), width_(other.width_), height_(other.height_), row_bytes_(other.row_bytes_),
          step_(other.step_), blocks_(other.blocks_) {
        for (size_t p = 0; p < blocks_.size(); ++p) {
            origins_.push_back(blocks_[p].data() + (other.origins_[p] - other.blocks_[p].data()));
            plane_addresses_.push_back(other.plane_addresses_[p] == other.origins_[p] ? origins_[p] : nullptr);
        }
    }
    WarpImage& operator=(const WarpImage&) = delete;

    // Pixel (0, 0), or the array of plane addresses of a planar image.
    void* arg() { return format_.planar ? static_cast<void*>(plane_addresses_.data()) : origins_[0]; }
    int32_t step() const { return step_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    std::vector<Block>& blocks() { return blocks_; }
    const std::vector<Block>& blocks() const { return blocks_; }
    // The caller's plane array, which the calls may only read.
    std::vector<void*>& plane_addresses() { return plane_addresses_; }
    const std::vector<void*>& plane_addresses() const { return plane_addresses_; }

    // Offset in its block of byte `b` of sample k of pixel (x, y).
    size_t offset(int32_t x, int32_t y, int32_t k, int32_t b = 0) const {
        const ptrdiff_t origin = origins_[format_.planar ? k : 0] - blocks_[format_.planar ? k : 0].data();
        const ptrdiff_t within = static_cast<ptrdiff_t>(x) * format_.pixel_bytes() +
                                 (format_.planar ? 0 : k) * format_.sample + b;
        return static_cast<size_t>(origin + static_cast<ptrdiff_t>(y) * step_ + within);
    }
    const uint8_t* at(int32_t x, int32_t y, int32_t k) const {
        return blocks_[format_.planar ? k : 0].data() + offset(x, y, k);
    }
    uint8_t* at(int32_t x, int32_t y, int32_t k) {
        return blocks_[format_.planar ? k : 0].data() + offset(x, y, k);
    }
    // Samples of pixel (x, y) in memory: all planes, or all of the pixel's.
    int32_t samples_of_pixel() const { return format_.planar ? format_.planes : format_.samples; }

    // Pixel and sample a byte of block `p` belongs to; false for padding.
    bool locate(int32_t p, size_t byte, int32_t* x, int32_t* y, int32_t* k) const {
        const ptrdiff_t from_origin = static_cast<ptrdiff_t>(byte) - (origins_[p] - blocks_[p].data());
        const int64_t pitch = step_ < 0 ? -static_cast<int64_t>(step_) : step_;
        int64_t row = from_origin >= 0 ? from_origin / pitch : -((-from_origin + pitch - 1) / pitch);
        int64_t within = from_origin - row * pitch;
        if (step_ < 0) row = -row;
        if (within >= row_bytes_) return false;
        *y = static_cast<int32_t>(row);
        *x = static_cast<int32_t>(within / format_.pixel_bytes());
        *k = format_.planar ? p : static_cast<int32_t>((within % format_.pixel_bytes()) / format_.sample);
        return true;
    }

    // Finite samples from the input (floats as small whole and half values,
    // so that every kernel's result is finite), or raw bytes.
    void fill_samples(Input& in, bool finite) {
        size_t n;
        const uint8_t* raw = in.take(in.range(0, 256), &n);
        size_t i = 0;
        for (int32_t y = 0; y < height_; ++y) {
            for (int32_t x = 0; x < width_; ++x) {
                for (int32_t k = 0; k < samples_of_pixel(); ++k) {
                    const uint8_t v = n ? raw[i++ % n] : static_cast<uint8_t>(x * 31 + y * 17 + k * 5);
                    uint8_t* s = at(x, y, k);
                    if (format_.type == type_f32 && finite) {
                        const float f = (v - 128) * 0.5f;
                        memcpy(s, &f, sizeof f);
                    } else if (format_.type == type_f64 && finite) {
                        const double d = (v - 128) * 0.5;
                        memcpy(s, &d, sizeof d);
                    } else {
                        for (int32_t b = 0; b < format_.sample; ++b) s[b] = static_cast<uint8_t>(v + 77 * b);
                    }
                }
            }
        }
    }

    bool same_bytes(const WarpImage& other) const {
        for (size_t p = 0; p < blocks_.size(); ++p) {
            if (!blocks_[p].same_as(other.blocks_[p])) return false;
        }
        return true;
    }
    // The same bytes, except that two NaN samples count as equal whatever
    // their bits: which NaN an operation on two NaNs gives depends on the
    // operand order a build's compiler picks.
    bool same_samples(const WarpImage& other) const {
        for (size_t p = 0; p < blocks_.size(); ++p) {
            const uint8_t* a = blocks_[p].data();
            const uint8_t* b = other.blocks_[p].data();
            for (size_t i = 0; i < blocks_[p].size(); ++i) {
                if (a[i] == b[i]) continue;
                int32_t x, y, k;
                if (!format_.is_float() || !locate(static_cast<int32_t>(p), i, &x, &y, &k)) return false;
                if (!is_nan(at(x, y, k)) || !is_nan(other.at(x, y, k))) return false;
            }
        }
        return true;
    }

private:
    bool is_nan(const uint8_t* sample) const {
        if (format_.type == type_f32) {
            float f;
            memcpy(&f, sample, sizeof f);
            return f != f;
        }
        double d;
        memcpy(&d, sample, sizeof d);
        return d != d;
    }

    PixelFormat format_;
    int32_t width_, height_;
    int64_t row_bytes_;
    int32_t step_;
    std::vector<Block> blocks_;
    std::vector<uint8_t*> origins_;
    std::vector<void*> plane_addresses_;
};

}  // namespace qmv::fuzz

#endif  // QMV_FUZZ_WARP_IMAGES_H
