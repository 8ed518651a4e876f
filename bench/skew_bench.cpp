// Skew measurement of an A4 page at 300 dpi (2480 x 3508) of generated text
// lines, as 1-bit, 8-bit and 24-bit input, beside a plain copy of the same
// bytes. Throughput is in megapixels per second of the page.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_pages.h"
#include "include/qmvtilta.h"
#include "page/binarize.h"
#include "tests/support/text_pages.h"

namespace {

using qmv::testing::BitPage;
using qmv::testing::TextPageLayout;

using qmv::bench::CallerPage;
using qmv::bench::kA4Height;
using qmv::bench::kA4Width;

// The page is generated on the first call and kept, so each depth and the copy baseline start from
// the same ink.
const BitPage& a4_page() {
    static const BitPage page = [] {
        TextPageLayout layout;
        layout.width = kA4Width;
        layout.height = kA4Height;
        layout.angle = 1.3;
        layout.line_pitch = 60;
        layout.margin = 180;
        return qmv::testing::make_text_page(layout);
    }();
    return page;
}

CallerPage page_of_depth(int32_t bpp) {
    const BitPage& bits = a4_page();
    return qmv::bench::caller_page_from_bits(bits, bpp, [&](uint8_t* pixel, int32_t x, int32_t y) {
        const uint8_t v = bits.ink(x, y) ? 35 : 215;
        for (int32_t k = 0; k < bpp / 8; ++k) pixel[k] = uint8_t(v + 7 * k);
    });
}

// 8.69984 megapixels an iteration at every depth, so the rates compare pages rather than bytes.
void set_throughput(benchmark::State& state) {
    qmv::bench::set_megapixel_rate(state, double(kA4Width) * kA4Height / 1e6);
}

void BM_Tilta(benchmark::State& state) {
    CallerPage page = page_of_depth(int32_t(state.range(0)));
    float angle = 0;
    for (auto _ : state) {
        const int32_t result = qmv_tilta(&page.desc, 0, 0, &angle);
        benchmark::DoNotOptimize(result);
        if (result != export_ok) state.SkipWithError("no angle measured");
    }
    state.counters["angle"] = angle;
    set_throughput(state);
}

void BM_PlainCopy(benchmark::State& state) {
    const CallerPage page = page_of_depth(int32_t(state.range(0)));
    std::vector<uint8_t> copy(page.pixels.size());
    qmv::bench::copy_each_iteration(state, copy.data(), page.pixels.data(), copy.size());
    set_throughput(state);
}

BENCHMARK(BM_Tilta)->ArgName("bpp")->Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopy)->ArgName("bpp")->Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

// The gray and colour path's first step alone: the threshold and the 1-bit
// copy of the same pages.
void BM_BinarizeForSkew(benchmark::State& state) {
    const CallerPage page = page_of_depth(int32_t(state.range(0)));
    const int32_t out_stride = qmv::bench::padded_row_bytes(1, page.desc.width);
    std::vector<uint8_t> bits(size_t(out_stride) * page.desc.height);
    for (auto _ : state) {
        const int32_t result =
            qmv::binarize_for_skew(page.pixels.data(), page.desc.width, page.desc.height, page.desc.stride,
                                   page.desc.bpp, 1, bits.data(), out_stride);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    set_throughput(state);
}

BENCHMARK(BM_BinarizeForSkew)->ArgName("bpp")->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

}  // namespace
