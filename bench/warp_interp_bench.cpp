// Nearest and cubic interpolation through the forward affine warp: the A4
// page of warp_bench.cpp (2480 x 3508 at 300 dpi, u8 1ch and u8 3ch) turned
// by 3.5 degrees about its centre into its enlarged bounding box, in every
// build this processor runs. Throughput in destination megapixels per
// second, to set beside PlainCopy/u8_1ch and PlainCopy/u8_3ch of
// warp_bench.cpp (a copy of the same destination bytes) and its linear
// rotation.
#include <benchmark/benchmark.h>
#include <stdint.h>

#include <string>

#include "bench/bench_pages.h"

namespace {

using qmv::bench::TurnedPage;

constexpr double kDegrees = 3.5;

// A page of text-like stripes (ink runs on white).
TurnedPage striped_page(int32_t channels) {
    TurnedPage page(channels, kDegrees);
    for (int32_t y = 0; y < page.height; ++y) {
        for (int32_t x = 0; x < page.step; ++x) {
            const int32_t column = x / channels;
            const bool ink = (y % 40) < 12 && (column % 9) < 6;
            page.src[static_cast<size_t>(y) * page.step + x] =
                static_cast<uint8_t>(ink ? 20 + (column * 7 + y) % 40 : 250);
        }
    }
    return page;
}

void turn_page(benchmark::State& state, qmv::bench::ForwardWarp warp, int32_t channels, int32_t interpolation) {
    TurnedPage page = striped_page(channels);
    qmv::bench::run_forward_warp(state, warp, page, interpolation);
}

const bool registered = [] {
    const auto warps = QMV_PER_BUILD(affine_warp_forward);
    const struct {
        const char* name;
        int32_t code;
    } interpolations[2] = {{"Nearest", qmv::nearest}, {"Cubic", qmv::cubic}};
    for (const auto& interpolation : interpolations) {
        for (int32_t channels : {1, 3}) {
            const std::string layout = channels == 1 ? "u8_1ch" : "u8_3ch";
            for (const auto& build : qmv::testing::runnable_builds()) {
                const std::string name =
                    std::string("AffineWarpForwardRotate3.5") + interpolation.name + "/" + layout + "/" + build.name;
                benchmark::RegisterBenchmark(name.c_str(), turn_page, warps[build.index], channels, interpolation.code)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    return true;
}();

}  // namespace
