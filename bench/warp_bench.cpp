// The forward affine warp as the page rotation uses it: an A4 page at 300 dpi
// (2480 x 3508), u8 1ch and u8 3ch, turned by 3.5 degrees about its centre
// into its enlarged bounding box with linear interpolation and edge
// smoothing, in every build this processor runs; beside a plain copy of the
// same destination bytes. Throughput in destination megapixels per second.
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "warp/builds.h"

namespace {

constexpr int32_t kPageWidth = 2480;
constexpr int32_t kPageHeight = 3508;
constexpr double kDegrees = 3.5;

using ForwardWarp = decltype(&qmv::sse2::affine_warp_forward);

struct Page {
    int32_t channels, width, height, step, out_width, out_height, out_step;
    std::vector<uint8_t> src, dst;
    qmv::AffineCoeffs forward;

    explicit Page(int32_t samples) : channels(samples), width(kPageWidth), height(kPageHeight) {
        step = width * channels;
        src.resize(static_cast<size_t>(step) * height);
        for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
        const double a = kDegrees * 3.14159265358979323846 / 180, c = cos(a), s = sin(a);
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

void set_rate(benchmark::State& state, const Page& page) {
    state.counters["MP/s"] =
        benchmark::Counter(page.megapixels() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void warp_page(benchmark::State& state, ForwardWarp warp, int32_t channels) {
    Page page(channels);
    const int32_t format = channels == 1 ? 0 : 1;
    for (auto _ : state) {
        const int32_t status = warp(page.src.data(), page.width, page.height, page.step, 0, 0, page.width,
                                    page.height, page.dst.data(), page.out_step, 0, 0, page.out_width,
                                    page.out_height, format, &page.forward,
                                    static_cast<int32_t>(qmv::smooth_edges) | qmv::linear);
        if (status != qmv::status_ok) state.SkipWithError("warp refused");
        benchmark::DoNotOptimize(page.dst.data());
        benchmark::ClobberMemory();
    }
    set_rate(state, page);
}

void copy_page(benchmark::State& state, int32_t channels) {
    Page page(channels);
    std::vector<uint8_t> from(page.dst.size(), 7);
    for (auto _ : state) {
        memcpy(page.dst.data(), from.data(), page.dst.size());
        benchmark::DoNotOptimize(page.dst.data());
        benchmark::ClobberMemory();
    }
    set_rate(state, page);
}

bool runnable(int index) {
    __builtin_cpu_init();
    switch (index) {
        case 0: return __builtin_cpu_supports("sse2");
        case 1: return __builtin_cpu_supports("ssse3");
        case 2: return __builtin_cpu_supports("sse4.1");
        default: return __builtin_cpu_supports("avx");
    }
}

const bool registered = [] {
    const char* names[4] = {"sse2", "ssse3", "sse41", "avx"};
    const ForwardWarp warps[4] = {&qmv::sse2::affine_warp_forward, &qmv::ssse3::affine_warp_forward,
                                  &qmv::sse41::affine_warp_forward, &qmv::avx::affine_warp_forward};
    for (int32_t channels : {1, 3}) {
        const std::string layout = channels == 1 ? "u8_1ch" : "u8_3ch";
        benchmark::RegisterBenchmark(("PlainCopy/" + layout).c_str(), copy_page, channels)->Unit(benchmark::kMillisecond);
        for (int b = 0; b < 4; ++b) {
            if (!runnable(b)) continue;
            benchmark::RegisterBenchmark(("AffineWarpForwardRotate3.5/" + layout + "/" + names[b]).c_str(), warp_page,
                                         warps[b], channels)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace
