// Rotation of an A4 page at 300 dpi (2480 x 3508), 8-bit and 24-bit, beside
// a plain copy of the same bytes; megapixels per second of source page.
//
//   Copy             memcpy of the page
//   RotatePage       qmv_rotate_f at 3.5 degrees (mode 5) and at 90, with the
//                    processor level pinned to each level this machine runs
//   RotateRegion     each build's rotate_u8_1ch / rotate_u8_3ch directly at
//                    3.5 degrees, through the warp engine (the right-angle
//                    copies are timed in right_angle_bench.cpp and in
//                    qmv_peer_bench's TurnRegion)
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdint.h>

#include <vector>

#include "bench/bench_pages.h"
#include "include/qmvtilta.h"
#include "platform/platform.h"
#include "tests/support/builds.h"
#include "warp/contract.h"
#include "warp/dispatch/cpu_level.h"
#include "warp/dispatch/rotation_entry.h"

namespace {

constexpr int32_t kWidth = qmv::bench::kA4Width, kHeight = qmv::bench::kA4Height;
constexpr int32_t kModeEnlarged = 5;
constexpr int32_t kRotationInterpolation = static_cast<int32_t>(qmv::smooth_edges | qmv::linear);

struct Page {
    int32_t bpp, stride;
    std::vector<uint8_t> pixels;
    explicit Page(int32_t bits) : bpp(bits), stride(qmv::bench::padded_row_bytes(bits, kWidth)) {
        pixels.resize(static_cast<size_t>(stride) * kHeight);
        uint32_t state = 12345;
        for (uint8_t& byte : pixels) {
            state = state * 1103515245u + 12345u;
            byte = static_cast<uint8_t>(state >> 24);
        }
    }
    ImageDesc desc() const { return qmv::bench::a4_page_desc(pixels.data(), bpp, stride); }
};

Page& page_of(int32_t bpp) {
    static Page gray(8), colour(24);
    return bpp == 8 ? gray : colour;
}

void count_pixels(benchmark::State& state) {
    qmv::bench::set_megapixel_rate(state, kWidth * static_cast<double>(kHeight) * 1e-6);
}

void Copy(benchmark::State& state) {
    Page& page = page_of(static_cast<int32_t>(state.range(0)));
    std::vector<uint8_t> out(page.pixels.size());
    qmv::bench::copy_each_iteration(state, out.data(), page.pixels.data(), out.size());
    count_pixels(state);
}
BENCHMARK(Copy)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

// A processor code per level: 6 -> 0, 33 -> 2, 36 -> 3, 37 -> 4, 70 -> 5.
int32_t code_of_level(int64_t level) {
    switch (level) {
        case 0: return 6;
        case 2: return 33;
        case 3: return 36;
        case 4: return 37;
        default: return 70;
    }
}

// Args: bpp, level, angle in tenths of a degree.
void RotatePage(benchmark::State& state) {
    Page& page = page_of(static_cast<int32_t>(state.range(0)));
    if (qmv::force_cpu_level(code_of_level(state.range(1))) != qmv::status_ok) {
        state.SkipWithError("level not runnable here");
        return;
    }
    const ImageDesc source = page.desc();
    RotateParams request{static_cast<float>(state.range(2)) / 10.0f, kModeEnlarged};
    for (auto _ : state) {
        ImageDesc out{};
        RotateResult result{};
        if (qmv_rotate_f(&source, &request, &out, &result) != export_ok) {
            state.SkipWithError("rotation failed");
            break;
        }
        GlobalUnlock(result.handle);
        GlobalFree(result.handle);
    }
    qmv::select_cpu_level();
    count_pixels(state);
}
BENCHMARK(RotatePage)
    ->ArgNames({"bpp", "level", "tenths"})
    ->ArgsProduct({{8, 24}, {0, 2, 3, 4, 5}, {35, 900}})
    ->Unit(benchmark::kMillisecond);

const auto kRotate1ch = QMV_PER_BUILD(rotate_u8_1ch);
const auto kRotate3ch = QMV_PER_BUILD(rotate_u8_3ch);

// Args: bpp, build (0 sse2, 1 ssse3, 2 sse41, 3 avx), angle in tenths.
void RotateRegion(benchmark::State& state) {
    const int32_t bpp = static_cast<int32_t>(state.range(0));
    if (!qmv::testing::build_runnable(static_cast<int>(state.range(1)))) {
        state.SkipWithError("build not runnable here");
        return;
    }
    Page& page = page_of(bpp);
    const double angle = static_cast<double>(state.range(2)) / 10.0;
    // The enlarged page of the page driver.
    const double r = angle / 180 * 3.141592653589793;
    const int32_t out_w = static_cast<int32_t>(kWidth * fabs(cos(r)) + kHeight * fabs(sin(r)));
    const int32_t out_h = static_cast<int32_t>(kHeight * fabs(cos(r)) + kWidth * fabs(sin(r)));
    const int32_t out_stride = qmv::bench::padded_row_bytes(bpp, out_w);
    std::vector<uint8_t> out(static_cast<size_t>(out_stride) * out_h, 0xFF);
    double xs, ys;
    qmv::sse2::compute_rotation_shift(kWidth * 0.5, kHeight * 0.5, angle, &xs, &ys);
    xs += out_w * 0.5 - kWidth * 0.5;
    ys += out_h * 0.5 - kHeight * 0.5;
    const auto rotate = (bpp == 8 ? kRotate1ch : kRotate3ch)[static_cast<size_t>(state.range(1))];
    for (auto _ : state) {
        const int32_t status = rotate(page.pixels.data(), kWidth, kHeight, page.stride, 0, 0, kWidth, kHeight,
                                      out.data(), out_stride, 0, 0, out_w, out_h, angle, xs, ys,
                                      kRotationInterpolation);
        if (status != qmv::status_ok) {
            state.SkipWithError("rotation failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    count_pixels(state);
}
BENCHMARK(RotateRegion)
    ->ArgNames({"bpp", "build", "tenths"})
    ->ArgsProduct({{8, 24}, {0, 1, 2, 3}, {35}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
