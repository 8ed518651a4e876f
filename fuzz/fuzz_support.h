// What the fuzz targets share:
//
//   Input                the fuzzer's bytes read from the front as choices
//   QMV_FUZZ_CHECK       a property of the library; a failure ends the run
//   Block                an exactly sized heap block, so that the sanitizers
//                        see a read or write one byte past it
//   runnable_builds      the builds of the image-warp primitives this
//                        processor runs (their entry points by build:
//                        QMV_PER_BUILD of tests/support/builds.h)
//   turned_position      where a pixel lands after clockwise quarter turns
//   HeapAndBlocks        the counts of C heap and movable blocks held
//   InjectedFailure      the failure a run injects into the platform layer
//
// Choices read from an exhausted input are 0, and every target maps 0 to
// its most ordinary choice, so that short inputs stay meaningful and the
// seeds written by make_seeds.py read like the choices they list.
#ifndef QMV_FUZZ_FUZZ_SUPPORT_H
#define QMV_FUZZ_FUZZ_SUPPORT_H

#include <float.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/test_hooks.h"
#include "tests/support/builds.h"

namespace qmv::fuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }
    uint32_t u32() { return static_cast<uint32_t>(u16()) | static_cast<uint32_t>(u16()) << 16; }
    uint64_t u64() { return static_cast<uint64_t>(u32()) | static_cast<uint64_t>(u32()) << 32; }
    bool flag() { return (byte() & 1) != 0; }
    // lo..hi inclusive (lo <= hi).
    int32_t range(int32_t lo, int32_t hi) {
        const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
        const uint32_t v = span <= 256 ? byte() : span <= 65536 ? u16() : u32();
        return static_cast<int32_t>(lo + static_cast<int64_t>(v % span));
    }
    template <class T, size_t N>
    T pick(const T (&table)[N]) {
        return table[byte() % N];
    }
    // Any int32: mostly small, now and then an extreme.
    int32_t any_int() {
        static const int32_t extremes[] = {0, 1, -1, 2, 3, 4, 7, 8, 255, 256, 32767, 32768, 65535, 65536,
                                           INT32_MAX, INT32_MAX - 1, INT32_MIN, INT32_MIN + 1, 1 << 30};
        switch (byte() % 4) {
            case 0: return range(-64, 64);
            case 1: return pick(extremes);
            case 2: return range(0, 4096);
            default: return static_cast<int32_t>(u32());
        }
    }
    // Any double: ordinary values, extremes, non-finite values, raw bits,
    // and neighbours of all of them.
    double any_double() {
        static const double special[] = {0.0,     -0.0,     1.0,      -1.0,     0.5,       2.0,     90.0,
                                         180.0,   270.0,    360.0,    -90.0,    1e-300,    5e-324,  1e300,
                                         DBL_MAX, -DBL_MAX, HUGE_VAL, -HUGE_VAL, NAN,      1e15,    1e22,
                                         3.4e123, 2147483648.0, 9007199254740992.0, 1e-13, 0.25, 45.0, 3.5};
        double v;
        switch (byte() % 5) {
            case 0: v = range(-100000, 100000) / 1000.0; break;
            case 1: v = pick(special); break;
            case 2: {
                const uint64_t bits = u64();
                memcpy(&v, &bits, sizeof v);
                break;
            }
            case 3: v = range(-300, 300) * 0.5; break;
            default: v = ldexp(range(-1000000, 1000000) / 1e6, range(-1074, 1023)); break;
        }
        switch (byte() % 8) {
            case 1: return nextafter(v, HUGE_VAL);
            case 2: return nextafter(v, -HUGE_VAL);
            default: return v;
        }
    }
    // The next n bytes (fewer when the input runs out), as a pointer into it.
    const uint8_t* take(size_t n, size_t* got) {
        *got = n < size_ - at_ ? n : size_ - at_;
        const uint8_t* p = data_ + at_;
        at_ += *got;
        return p;
    }
    size_t left() const { return size_ - at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
    fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    abort();
}

#define QMV_FUZZ_CHECK(cond)                                            \
    do {                                                                \
        if (!(cond)) ::qmv::fuzz::fail(#cond, __FILE__, __LINE__);     \
    } while (0)

// n bytes on the heap, no more (new of size 0 still gives a block of its own).
class Block {
public:
    explicit Block(size_t n = 0) : bytes_(new uint8_t[n ? n : 1]), size_(n) {}
    Block(const Block& other) : Block(other.size_) { memcpy(bytes_.get(), other.bytes_.get(), size_); }
    Block(Block&&) = default;
    Block& operator=(Block&&) = default;
    Block& operator=(const Block&) = delete;
    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    void fill(uint8_t v) { memset(bytes_.get(), v, size_); }
    // The bytes from the input, repeated when it has fewer.
    void fill_from(const uint8_t* p, size_t n) {
        for (size_t i = 0; i < size_; ++i) bytes_[i] = n ? p[i % n] : static_cast<uint8_t>(i * 37 + 11);
    }
    bool same_as(const Block& other) const {
        return size_ == other.size_ && memcmp(bytes_.get(), other.bytes_.get(), size_) == 0;
    }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_;
};

// The builds this processor runs, SSE2 first, by index; an entry point's
// copies in every build are QMV_PER_BUILD(name) (tests/support/builds.h).
inline const std::vector<int>& runnable_builds() {
    static const std::vector<int> builds = [] {
        std::vector<int> indices;
        for (const auto& build : testing::runnable_builds()) indices.push_back(build.index);
        return indices;
    }();
    return builds;
}

// Pixel (x, y) of a w x h rectangle after `quarters` clockwise turns.
inline void turned_position(int32_t quarters, int32_t w, int32_t h, int32_t x, int32_t y, int32_t* tx, int32_t* ty) {
    switch (quarters) {
        case 1: *tx = h - 1 - y, *ty = x; break;
        case 2: *tx = w - 1 - x, *ty = h - 1 - y; break;
        case 3: *tx = y, *ty = w - 1 - x; break;
        default: *tx = x, *ty = y; break;
    }
}

struct HeapAndBlocks {
    long heap = test_hooks::live_heap_blocks();
    long global = test_hooks::live_global_blocks();
    bool same_now() const {
        return test_hooks::live_heap_blocks() == heap && test_hooks::live_global_blocks() == global;
    }
};

// The failure a run injects into the platform layer: none, or the n-th heap
// allocation, movable allocation or lock from now on.
struct InjectedFailure {
    int kind = 0;  // 0 none, 1 heap, 2 movable block, 3 lock
    int after = 0;

    static InjectedFailure from(Input& in) {
        InjectedFailure f;
        const uint8_t b = in.byte();
        f.kind = b < 192 ? 0 : 1 + b % 3;
        f.after = in.range(0, 40);
        return f;
    }
    void arm() const {
        if (kind == 1) test_hooks::fail_heap_alloc_after(after);
        if (kind == 2) test_hooks::fail_global_alloc_after(after);
        if (kind == 3) test_hooks::fail_global_lock_after(after);
    }
    bool any() const { return kind != 0; }
};

}  // namespace qmv::fuzz

#endif  // QMV_FUZZ_FUZZ_SUPPORT_H
