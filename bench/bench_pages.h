// What the benchmarks share: the A4 page at 300 dpi they all work on, the
// megapixels-per-second counter, the plain-copy baseline, and the page the
// forward-warp benchmarks turn into its enlarged bounding box.
//
//   kA4Width, kA4Height, kA4Dpi   the page
//   padded_row_bytes, a4_page_desc
//                                a row's bytes as a bitmap stores it, and
//                                the caller's description of the page
//   bilevel_lines_page           a 1-bit page of text-like lines whose
//                                bytes come from a hash of their position
//   CallerPage, caller_page_from_bits
//                                a caller's page of 1, 8 or 24 bits drawn
//                                from a generated 1-bit page
//   set_megapixel_rate           "MP/s" from the megapixels of one iteration
//   copy_each_iteration          the baseline: memcpy of the same bytes
//   TurnedPage, run_forward_warp  a u8 page turned about its centre by one
//                                build's affine_warp_forward
#ifndef QMV_BENCH_BENCH_PAGES_H
#define QMV_BENCH_BENCH_PAGES_H

#include <benchmark/benchmark.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "include/qmvtilta.h"
#include "tests/support/bit_page.h"
#include "tests/support/builds.h"
#include "warp/contract.h"
#include "warp/engine/affine_warp.h"

namespace qmv::bench {

constexpr int32_t kA4Width = 2480;  // pixels at 300 dpi
constexpr int32_t kA4Height = 3508;
constexpr int32_t kA4Dpi = 300;

// Bytes of a row of `width` pixels of `bpp` bits, padded to 4 bytes as a
// device-independent bitmap stores it.
inline int32_t padded_row_bytes(int32_t bpp, int32_t width) {
    return static_cast<int32_t>((static_cast<int64_t>(bpp) * width + 31) / 32 * 4);
}

// An A4 page of `bpp` bits a pixel at 300 dpi, rows `stride` bytes apart,
// as a caller describes it (the rectangle is the whole page).
inline ImageDesc a4_page_desc(const uint8_t* pixels, int32_t bpp, int32_t stride) {
    ImageDesc d{};
    d.data = const_cast<uint8_t*>(pixels);
    d.bpp = bpp;
    d.width = kA4Width;
    d.height = kA4Height;
    d.stride = stride;
    d.size = stride * kA4Height;
    d.xres = d.yres = kA4Dpi;
    d.right = kA4Width - 1;
    d.bottom = kA4Height - 1;
    return d;
}

// An A4 1-bit page (1 = ink, leftmost pixel in the high bit), rows padded
// to 4 bytes: 30 ink rows out of every 50, each a run of words whose bytes
// are (h >> 24) | ((h >> 12) & 0x81) of h = hash(byte, row), every ninth
// byte blank between words, blank margins.
template <typename Hash>
qmv::testing::BitPage bilevel_lines_page(Hash hash) {
    qmv::testing::BitPage page = qmv::testing::BitPage::filled(kA4Width, kA4Height);
    const int32_t stride = page.stride;
    for (int32_t y = 150; y < kA4Height - 150; ++y) {
        if (y % 50 >= 30) continue;
        for (int32_t j = 20; j < stride - 20; ++j) {
            if (j % 9 == 0) continue;
            const uint32_t h = hash(j, y);
            page.bits[static_cast<size_t>(y) * stride + j] = static_cast<uint8_t>((h >> 24) | ((h >> 12) & 0x81));
        }
    }
    return page;
}

// A caller's page and the pixels it points at.
struct CallerPage {
    std::vector<uint8_t> pixels;
    ImageDesc desc{};
};

// An A4 page of `bpp` bits drawn from the 1-bit page `bits`: a 1-bit page
// takes its bits as they are; for 8 and 24 bits, rows padded to 4 bytes,
// shade(pixel, x, y) writes the bytes of pixel (x, y), visited row by row
// from the top and each row from the left.
template <typename Shade>
CallerPage caller_page_from_bits(const qmv::testing::BitPage& bits, int32_t bpp, Shade shade) {
    CallerPage c;
    const int32_t stride = bpp == 1 ? bits.stride : padded_row_bytes(bpp, bits.width);
    if (bpp == 1) {
        c.pixels = bits.bits;
    } else {
        const int32_t bytes = bpp / 8;
        c.pixels.assign(static_cast<size_t>(stride) * bits.height, 0);
        for (int32_t y = 0; y < bits.height; ++y) {
            uint8_t* row = c.pixels.data() + static_cast<size_t>(y) * stride;
            for (int32_t x = 0; x < bits.width; ++x) shade(row + static_cast<size_t>(x) * bytes, x, y);
        }
    }
    c.desc = a4_page_desc(c.pixels.data(), bpp, stride);
    return c;
}

inline void set_megapixel_rate(benchmark::State& state, double megapixels_per_iteration) {
    state.counters["MP/s"] = benchmark::Counter(megapixels_per_iteration * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

// The yardstick every benchmark reports beside its own rate.
inline void copy_each_iteration(benchmark::State& state, uint8_t* to, const uint8_t* from, size_t bytes) {
    for (auto _ : state) {
        memcpy(to, from, bytes);
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    }
}

using ForwardWarp = decltype(&sse2::affine_warp_forward);

// An A4 u8 page of 1 or 3 channels turned by `degrees` about its centre
// into its enlarged bounding box, preset to white. The caller fills src.
struct TurnedPage {
    int32_t channels, width, height, step, out_width, out_height, out_step;
    std::vector<uint8_t> src, dst;
    AffineCoeffs forward;

    TurnedPage(int32_t samples, double degrees) : channels(samples), width(kA4Width), height(kA4Height) {
        step = width * channels;
        src.resize(static_cast<size_t>(step) * height);
        const double a = degrees * 3.14159265358979323846 / 180, c = cos(a), s = sin(a);
        out_width = static_cast<int32_t>(ceil(width * c + height * s));
        out_height = static_cast<int32_t>(ceil(width * s + height * c));
        out_step = out_width * channels;
        dst.assign(static_cast<size_t>(out_step) * out_height, 255);
        const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
        const double ox = (out_width - 1) / 2.0, oy = (out_height - 1) / 2.0;
        forward = {c, -s, ox - c * cx + s * cy, s, c, oy - s * cx - c * cy};
    }
    double megapixels() const { return static_cast<double>(out_width) * out_height / 1e6; }
};

// The whole page through `warp` each iteration; rate in destination pixels.
inline void run_forward_warp(benchmark::State& state, ForwardWarp warp, TurnedPage& page, int32_t interpolation) {
    const int32_t format = make_pixel_format(type_u8, page.channels == 1 ? layout_1ch : layout_3ch);
    for (auto _ : state) {
        const int32_t status =
            warp(page.src.data(), page.width, page.height, page.step, 0, 0, page.width, page.height, page.dst.data(),
                 page.out_step, 0, 0, page.out_width, page.out_height, format, &page.forward, interpolation);
        if (status != status_ok) state.SkipWithError("warp refused");
        benchmark::DoNotOptimize(page.dst.data());
        benchmark::ClobberMemory();
    }
    set_megapixel_rate(state, page.megapixels());
}

}  // namespace qmv::bench

#endif  // QMV_BENCH_BENCH_PAGES_H
