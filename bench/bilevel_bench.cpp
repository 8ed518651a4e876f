// The 1-bit page paths: an A4 page at 300 dpi (2480 x 3508) with text-like
// ink, turned by 3.5 degrees by forward mapping, turned by 90 and 180
// degrees, and reduced by 2 with the OR rule; beside a plain copy of the same
// output bytes. Throughput in output megapixels per second.
#include <benchmark/benchmark.h>

#include <stdint.h>
#include <string.h>

#include <vector>

#include "bench/bench_pages.h"
#include "bilevel/page_rotation.h"
#include "bilevel/reduce.h"

namespace {

constexpr int32_t kPageWidth = qmv::bench::kA4Width;
constexpr int32_t kPageHeight = qmv::bench::kA4Height;
constexpr double kDegrees = 3.5;

// Lines of "text" (bench::bilevel_lines_page) with this benchmark's hash.
struct Page {
    qmv::testing::BitPage page = qmv::bench::bilevel_lines_page(
        [](int32_t j, int32_t y) { return static_cast<uint32_t>(j * 2654435761u + y * 40503u); });
    qmv::BitmapDesc desc = page.desc();
};

void release(HGLOBAL block) {
    GlobalUnlock(block);
    GlobalFree(block);
}

void set_rate(benchmark::State& state, const qmv::BitmapDesc& out) {
    qmv::bench::set_megapixel_rate(state, static_cast<double>(out.width) * out.height / 1e6);
}

template <class Turn>
void run(benchmark::State& state, Turn turn) {
    Page page;
    qmv::BitmapDesc out{};
    for (auto _ : state) {
        HGLOBAL block = turn(&out, page.desc);
        if (!block) {
            state.SkipWithError("no block");
            break;
        }
        benchmark::DoNotOptimize(out.data);
        release(block);
    }
    set_rate(state, out);
}

void BM_rotate_bilevel(benchmark::State& state) {
    run(state, [](qmv::BitmapDesc* out, const qmv::BitmapDesc& in) { return qmv::rotate_bilevel(out, in, kDegrees, 0); });
}
void BM_turn_bilevel_cw90(benchmark::State& state) { run(state, qmv::copy_rotated_bilevel_cw90); }
void BM_turn_bilevel_180(benchmark::State& state) { run(state, qmv::copy_rotated_bilevel_180); }
void BM_reduce_or_by_2(benchmark::State& state) {
    run(state, [](qmv::BitmapDesc* out, const qmv::BitmapDesc& in) { return qmv::reduce_image(out, in, 2, qmv::kReduceOr); });
}

// The same output bytes as the 3.5-degree turn, allocated and copied.
void BM_copy_bilevel_output(benchmark::State& state) {
    Page page;
    qmv::BitmapDesc out{};
    HGLOBAL sized = qmv::rotate_bilevel(&out, page.desc, kDegrees, 0);
    std::vector<uint8_t> from(static_cast<size_t>(out.size), 7);
    release(sized);
    for (auto _ : state) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, from.size());
        void* to = GlobalLock(block);
        memcpy(to, from.data(), from.size());
        benchmark::DoNotOptimize(to);
        release(block);
    }
    set_rate(state, out);
}

BENCHMARK(BM_rotate_bilevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_turn_bilevel_cw90)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_turn_bilevel_180)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reduce_or_by_2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_copy_bilevel_output)->Unit(benchmark::kMillisecond);

}  // namespace
