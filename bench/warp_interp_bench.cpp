// Nearest and cubic interpolation through the forward affine warp: the A4
// page of warp_bench.cpp (2480 x 3508 at 300 dpi, u8 1ch and u8 3ch) turned
// by 3.5 degrees about its centre into its enlarged bounding box, in every
// build this processor runs. Throughput in destination megapixels per
// second, to set beside PlainCopy/u8_1ch and PlainCopy/u8_3ch of
// warp_bench.cpp (a copy of the same destination bytes) and its linear
// rotation.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "warp/builds.h"

namespace {

constexpr int32_t kPageWidth = 2480;
constexpr int32_t kPageHeight = 3508;
constexpr double kDegrees = 3.5;

using ForwardWarp = decltype(&qmv::sse2::affine_warp_forward);

// A page of text-like stripes (ink runs on white), turned into its bounding
// box on white.
struct TurnedPage {
    int32_t channels, width, height, step, out_width, out_height, out_step;
    std::vector<uint8_t> src, dst;
    qmv::AffineCoeffs forward;

    explicit TurnedPage(int32_t samples) : channels(samples), width(kPageWidth), height(kPageHeight) {
        step = width * channels;
        src.resize(static_cast<size_t>(step) * height);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < step; ++x) {
                const int32_t column = x / channels;
                const bool ink = (y % 40) < 12 && (column % 9) < 6;
                src[static_cast<size_t>(y) * step + x] = static_cast<uint8_t>(ink ? 20 + (column * 7 + y) % 40 : 250);
            }
        }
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

void turn_page(benchmark::State& state, ForwardWarp warp, int32_t channels, int32_t interpolation) {
    TurnedPage page(channels);
    const int32_t format = channels == 1 ? 0 : 1;
    for (auto _ : state) {
        const int32_t status =
            warp(page.src.data(), page.width, page.height, page.step, 0, 0, page.width, page.height, page.dst.data(),
                 page.out_step, 0, 0, page.out_width, page.out_height, format, &page.forward, interpolation);
        if (status != qmv::status_ok) state.SkipWithError("warp refused");
        benchmark::DoNotOptimize(page.dst.data());
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] =
        benchmark::Counter(page.megapixels() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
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
    const struct {
        const char* name;
        int32_t code;
    } interpolations[2] = {{"Nearest", qmv::nearest}, {"Cubic", qmv::cubic}};
    for (const auto& interpolation : interpolations) {
        for (int32_t channels : {1, 3}) {
            const std::string layout = channels == 1 ? "u8_1ch" : "u8_3ch";
            for (int b = 0; b < 4; ++b) {
                if (!runnable(b)) continue;
                const std::string name =
                    std::string("AffineWarpForwardRotate3.5") + interpolation.name + "/" + layout + "/" + names[b];
                benchmark::RegisterBenchmark(name.c_str(), turn_page, warps[b], channels, interpolation.code)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    return true;
}();

}  // namespace
