// The forward affine warp as the page rotation uses it: an A4 page at 300 dpi
// (2480 x 3508), u8 1ch and u8 3ch, turned by 3.5 degrees about its centre
// into its enlarged bounding box with linear interpolation and edge
// smoothing, in every build this processor runs; beside a plain copy of the
// same destination bytes. Throughput in destination megapixels per second.
#include <benchmark/benchmark.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "bench/bench_pages.h"

namespace {

using qmv::bench::TurnedPage;

constexpr double kDegrees = 3.5;

// Hashed bytes: no two neighbours alike.
TurnedPage hashed_page(int32_t channels) {
    TurnedPage page(channels, kDegrees);
    for (size_t i = 0; i < page.src.size(); ++i) page.src[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    return page;
}

void warp_page(benchmark::State& state, qmv::bench::ForwardWarp warp, int32_t channels) {
    TurnedPage page = hashed_page(channels);
    qmv::bench::run_forward_warp(state, warp, page, static_cast<int32_t>(qmv::smooth_edges) | qmv::linear);
}

void copy_page(benchmark::State& state, int32_t channels) {
    TurnedPage page(channels, kDegrees);
    std::vector<uint8_t> from(page.dst.size(), 7);
    qmv::bench::copy_each_iteration(state, page.dst.data(), from.data(), page.dst.size());
    qmv::bench::set_megapixel_rate(state, page.megapixels());
}

const bool registered = [] {
    const auto warps = QMV_PER_BUILD(affine_warp_forward);
    for (int32_t channels : {1, 3}) {
        const std::string layout = channels == 1 ? "u8_1ch" : "u8_3ch";
        benchmark::RegisterBenchmark(("PlainCopy/" + layout).c_str(), copy_page, channels)->Unit(benchmark::kMillisecond);
        for (const auto& build : qmv::testing::runnable_builds()) {
            benchmark::RegisterBenchmark(("AffineWarpForwardRotate3.5/" + layout + "/" + build.name).c_str(),
                                         warp_page, warps[build.index], channels)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace
