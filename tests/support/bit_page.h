// 1-bit pages built in the tests (the bitmap, skew and page tests share
// them) and small per-pixel helpers over 1-bit rows.
#ifndef QMV_TESTS_SUPPORT_BIT_PAGE_H
#define QMV_TESTS_SUPPORT_BIT_PAGE_H

#include <stddef.h>
#include <stdint.h>

#include <random>
#include <vector>

#include "bilevel/cabitmap.h"

namespace qmv::testing {

// One bit per pixel (set bit = ink, bit 7 the leftmost pixel) in a vector
// the test owns, rows `stride` bytes apart.
struct BitPage {
    int32_t width = 0, height = 0, stride = 0;
    std::vector<uint8_t> bits;

    BitPage() = default;
    // Every byte, padding included, random: each bit set with the given
    // chance. Rows hold the pixels' bytes and `extra_bytes` more.
    BitPage(int32_t w, int32_t h, uint32_t seed, int32_t extra_bytes = 1, int density_percent = 50)
        : width(w), height(h), stride((w + 7) / 8 + extra_bytes) {
        bits.assign(static_cast<size_t>(stride) * h, 0);
        std::mt19937 gen(seed);
        for (auto& b : bits) {
            uint8_t v = 0;
            for (int k = 0; k < 8; ++k) {
                if (static_cast<int>(gen() % 100) < density_percent) v |= static_cast<uint8_t>(1 << k);
            }
            b = v;
        }
    }
    // Every byte `fill`; rows of `row_bytes`, or padded to 4 bytes when 0.
    static BitPage filled(int32_t w, int32_t h, uint8_t fill = 0, int32_t row_bytes = 0) {
        BitPage page;
        page.width = w;
        page.height = h;
        page.stride = row_bytes != 0 ? row_bytes : ((w + 31) / 32) * 4;
        page.bits.assign(static_cast<size_t>(page.stride) * h, fill);
        return page;
    }

    bool ink(int32_t x, int32_t y) const {
        return (bits[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1;
    }
    void set(int32_t x, int32_t y, bool on = true) {
        uint8_t& b = bits[static_cast<size_t>(y) * stride + x / 8];
        const uint8_t m = static_cast<uint8_t>(0x80 >> (x % 8));
        b = static_cast<uint8_t>(on ? (b | m) : (b & ~m));
    }
    void clear() { bits.assign(bits.size(), 0); }
    BitmapDesc desc() {
        BitmapDesc d{};
        d.data = bits.data();
        d.bpp = 1;
        d.width = width;
        d.height = height;
        d.stride = stride;
        d.size = stride * height;
        return d;
    }
    void attach(CABitmap& b) { b.Attach(width, height, 1, stride, bits.data()); }
};

inline bool bit_of(const uint8_t* data, int32_t stride, int32_t x, int32_t y) {
    return (data[static_cast<ptrdiff_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1;
}

inline bool bit_of(const CABitmap& b, int32_t x, int32_t y) { return bit_of(b.data, b.stride, x, y); }

inline void set_bit(CABitmap& b, int32_t x, int32_t y) {
    b.data[static_cast<size_t>(y) * b.stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

// All height x stride bytes, padding included.
inline std::vector<uint8_t> bytes_of(const CABitmap& b) {
    return std::vector<uint8_t>(b.data, b.data + static_cast<size_t>(b.height) * b.stride);
}

// True when every bit of every row past `width` pixels is 0.
inline bool padding_clear(const uint8_t* data, int32_t width, int32_t height, int32_t stride) {
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = width; x < stride * 8; ++x) {
            if (bit_of(data, stride, x, y)) return false;
        }
    }
    return true;
}

inline bool padding_clear(const CABitmap& b) { return padding_clear(b.data, b.width, b.height, b.stride); }

inline int64_t count_ink(const uint8_t* data, int32_t width, int32_t height, int32_t stride) {
    int64_t n = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) n += bit_of(data, stride, x, y);
    }
    return n;
}

// A small linear congruential generator, the same on every platform.
struct TestRandom {
    uint32_t state;
    explicit TestRandom(uint32_t seed) : state(seed) {}
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // Uniform in [0, n).
    int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint32_t>(n)); }
    double unit() { return (next() & 0xFFFFFF) / double(0x1000000); }
};

}  // namespace qmv::testing

#endif  // QMV_TESTS_SUPPORT_BIT_PAGE_H
