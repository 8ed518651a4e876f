// Small 1-bit fixtures and per-pixel readers for the bitmap tests.
#ifndef QMV_TESTS_BILEVEL_BITMAPS_H
#define QMV_TESTS_BILEVEL_BITMAPS_H

#include <stdint.h>
#include <string.h>

#include <random>
#include <vector>

#include "bilevel/cabitmap.h"

namespace qmv::testing {

// Pixels in a vector the test owns, rows `stride` bytes apart; every byte,
// padding included, random.
struct BitPage {
    std::vector<uint8_t> bytes;
    int32_t width, height, stride;

    // The stride is the packed row plus extra_bytes: a width of 21 needs 3 bytes and gets 4 by
    // default. The bytes are filled in the body, once the stride is known.
    BitPage(int32_t w, int32_t h, uint32_t seed, int32_t extra_bytes = 1, int density_percent = 50)
        : width(w), height(h), stride((w + 7) / 8 + extra_bytes) {
        bytes.assign(static_cast<size_t>(stride) * h, 0);
        // The output of mt19937 is fixed by the standard, and the plain remainder below avoids the
        // library's distributions, so a seed gives the same page on each platform.
        std::mt19937 gen(seed);
        for (auto& b : bytes) {
            uint8_t v = 0;
            for (int k = 0; k < 8; ++k) {
                if (static_cast<int>(gen() % 100) < density_percent) v |= static_cast<uint8_t>(1 << k);
            }
            b = v;
        }
    }
    // The leftmost pixel is the top bit of its byte: x = 10 is in byte 1, shifted down by 7 - 2 =
    // 5.
    bool bit(int32_t x, int32_t y) const {
        return (bytes[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1;
    }
    void set(int32_t x, int32_t y, bool on) {
        uint8_t& b = bytes[static_cast<size_t>(y) * stride + x / 8];
        const uint8_t m = static_cast<uint8_t>(0x80 >> (x % 8));
        b = static_cast<uint8_t>(on ? (b | m) : (b & ~m));
    }
    // The length stays the same, so the vector keeps its storage and attached bitmaps remain
    // valid.
    void clear() { bytes.assign(bytes.size(), 0); }
    // The record borrows the vector's storage, so the page must outlive its use.
    BitmapDesc desc() {
        BitmapDesc d{};
        d.data = bytes.data();
        d.bpp = 1;
        d.width = width;
        d.height = height;
        d.stride = stride;
        d.size = stride * height;
        return d;
    }
    void attach(CABitmap& b) { b.Attach(width, height, 1, stride, bytes.data()); }
};

inline bool bit_of(const uint8_t* data, int32_t stride, int32_t x, int32_t y) {
    return (data[static_cast<ptrdiff_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1;
}

inline bool bit_of(const CABitmap& b, int32_t x, int32_t y) { return bit_of(b.data, b.stride, x, y); }

// True when every bit of every row past `width` pixels is 0.
inline bool padding_clear(const uint8_t* data, int32_t width, int32_t height, int32_t stride) {
    // For width 21 and stride 4 this checks columns 21 to 31. Rows without padding, or no rows,
    // count as clear.
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = width; x < stride * 8; ++x) {
            if (bit_of(data, stride, x, y)) return false;
        }
    }
    return true;
}

inline bool padding_clear(const CABitmap& b) { return padding_clear(b.data, b.width, b.height, b.stride); }

// Stops at width, so random padding bits do not add to the count.
inline int64_t count_ink(const uint8_t* data, int32_t width, int32_t height, int32_t stride) {
    int64_t n = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) n += bit_of(data, stride, x, y);
    }
    return n;
}

}  // namespace qmv::testing

#endif  // QMV_TESTS_BILEVEL_BITMAPS_H
