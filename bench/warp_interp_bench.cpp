// Nearest and cubic interpolation through the forward warp engine: an A4
// page at 300 dpi (2480 x 3508) turned by 3.5 degrees into its enlarged
// bounding box, u8 1ch and 3ch, in the SSE2 build and in the highest build
// this processor runs, beside a plain copy of the same source bytes.
// Throughput is in megapixels of the source page per second.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "warp/builds.h"

namespace {

constexpr int32_t kPageWidth = 2480;
constexpr int32_t kPageHeight = 3508;
constexpr double kAngleDegrees = 3.5;

using ForwardWarp = decltype(&qmv::sse2::affine_warp_forward);
constexpr ForwardWarp kForward[4] = {&qmv::sse2::affine_warp_forward, &qmv::ssse3::affine_warp_forward,
                                     &qmv::sse41::affine_warp_forward, &qmv::avx::affine_warp_forward};
const char* const kBuildNames[4] = {"sse2", "ssse3", "sse41", "avx"};

bool build_runnable(int index) {
    __builtin_cpu_init();
    switch (index) {
        case 0: return __builtin_cpu_supports("sse2");
        case 1: return __builtin_cpu_supports("ssse3");
        case 2: return __builtin_cpu_supports("sse4.1");
        case 3: return __builtin_cpu_supports("avx");
        default: return false;
    }
}

struct Page {
    int32_t channels, width, height, step;
    std::vector<uint8_t> bytes;
    Page(int32_t ch, int32_t w, int32_t h) : channels(ch), width(w), height(h), step((w * ch + 3) & ~3) {
        bytes.assign(static_cast<size_t>(step) * h, 255);
    }
};

// A page of text-like stripes with soft edges.
Page source_page(int32_t channels) {
    Page page(channels, kPageWidth, kPageHeight);
    for (int32_t y = 0; y < page.height; ++y) {
        uint8_t* row = page.bytes.data() + static_cast<size_t>(y) * page.step;
        for (int32_t x = 0; x < page.width * channels; ++x) {
            const int32_t col = x / channels;
            const bool ink = (y % 40) < 12 && (col % 9) < 6;
            row[x] = static_cast<uint8_t>(ink ? 20 + (col * 7 + y) % 40 : 250 - (x % channels) * 3);
        }
    }
    return page;
}

// Turn by the angle about the source centre, into the centre of the
// enlarged destination.
struct Turn {
    qmv::AffineCoeffs forward;
    int32_t width, height;
};

Turn page_turn() {
    const double a = kAngleDegrees * 3.14159265358979323846 / 180.0;
    const double c = cos(a), s = sin(a);
    Turn t;
    t.width = static_cast<int32_t>(ceil(kPageWidth * c + kPageHeight * s));
    t.height = static_cast<int32_t>(ceil(kPageWidth * s + kPageHeight * c));
    const double cx = (kPageWidth - 1) / 2.0, cy = (kPageHeight - 1) / 2.0;
    const double dx = (t.width - 1) / 2.0, dy = (t.height - 1) / 2.0;
    t.forward = {c, -s, dx - c * cx + s * cy, s, c, dy - s * cx - c * cy};
    return t;
}

void report(benchmark::State& state) {
    const double pixels = static_cast<double>(kPageWidth) * kPageHeight;
    state.counters["MP/s"] =
        benchmark::Counter(pixels * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_PlainCopy(benchmark::State& state) {
    const Page src = source_page(static_cast<int32_t>(state.range(0)));
    std::vector<uint8_t> dst(src.bytes.size());
    for (auto _ : state) {
        memcpy(dst.data(), src.bytes.data(), src.bytes.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    report(state);
}

// range(0): channels, range(1): interpolation code, range(2): build index.
void BM_TurnPage(benchmark::State& state) {
    const int32_t channels = static_cast<int32_t>(state.range(0));
    const int32_t code = static_cast<int32_t>(state.range(1));
    const int build = static_cast<int>(state.range(2));
    if (!build_runnable(build)) {
        state.SkipWithError("build not runnable on this processor");
        return;
    }
    const Page src = source_page(channels);
    const Turn turn = page_turn();
    Page dst(channels, turn.width, turn.height);
    const int32_t format = channels == 1 ? 0 : 1;
    for (auto _ : state) {
        const int32_t status =
            kForward[build](src.bytes.data(), src.width, src.height, src.step, 0, 0, src.width, src.height,
                            dst.bytes.data(), dst.step, 0, 0, dst.width, dst.height, format, &turn.forward, code);
        if (status != qmv::status_ok) {
            state.SkipWithError("warp refused");
            return;
        }
        benchmark::DoNotOptimize(dst.bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(kBuildNames[build]);
    report(state);
}

int highest_runnable_build() {
    for (int b = 3; b > 0; --b)
        if (build_runnable(b)) return b;
    return 0;
}

void turn_arguments(benchmark::internal::Benchmark* b) {
    const int top = highest_runnable_build();
    for (int64_t channels : {1, 3})
        for (int64_t code : {qmv::nearest, qmv::cubic})
            for (int64_t build : {0, top}) {
                b->Args({channels, code, build});
                if (top == 0) break;
            }
}

BENCHMARK(BM_PlainCopy)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnPage)->Apply(turn_arguments)->Unit(benchmark::kMillisecond);

}  // namespace
