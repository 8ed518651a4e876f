// 1-bit bitmaps built in the skew tests.
#ifndef QMV_TESTS_SKEW_BIT_PAGES_H
#define QMV_TESTS_SKEW_BIT_PAGES_H

#include <stdint.h>
#include <string.h>

#include <vector>

#include "bilevel/cabitmap.h"

namespace qmv::testing {

inline void set_bit(CABitmap& b, int32_t x, int32_t y) {
    b.data[static_cast<size_t>(y) * b.stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

inline bool bit_at(const CABitmap& b, int32_t x, int32_t y) {
    return (b.data[static_cast<size_t>(y) * b.stride + x / 8] & (0x80 >> (x % 8))) != 0;
}

inline std::vector<uint8_t> bytes_of(const CABitmap& b) {
    return std::vector<uint8_t>(b.data, b.data + static_cast<size_t>(b.height) * b.stride);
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

#endif  // QMV_TESTS_SKEW_BIT_PAGES_H
