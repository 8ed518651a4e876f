// The right-angle copy kernels of every pixel format, each beside a plain
// copy of the same bytes: an A4 page at 300 dpi (2480 x 3508) turned into a
// block of its own, half the page on each side for pixels wider than 8
// bytes (which would need some 280 MB otherwise).
//
//   RightAngleKernel/<format>/<deg>/<build>
//       rotate180 (180), rotate90 with dir -1 (90: destination row i is
//       source column W-1-i) or dir +1 over a negated step (270), the
//       whole page in one call; counters qmv_ms, copy_ms and x_copy (the
//       kernel's time over the copy's, medians over the iterations), MP/s
#include <benchmark/benchmark.h>

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "bench/bench_pages.h"
#include "bench/side_by_side.h"
#include "tests/support/builds.h"
#include "warp/dispatch/right_angle_kernels.h"
#include "warp/pixel_formats.h"

namespace {

using qmv::bench::CopyBuffers;
using qmv::bench::Sides;

struct FormatName {
    int32_t code;
    const char* name;
};
#define QMV_FORMAT_NAME_(unused, type, layout) \
    {qmv::make_pixel_format(qmv::type_##type, qmv::layout_##layout), #type "_" #layout},
const FormatName kFormats[] = {QMV_PIXEL_FORMATS(QMV_FORMAT_NAME_, ~)};
#undef QMV_FORMAT_NAME_

void turn_page(benchmark::State& state, int build, int32_t code, int32_t degrees) {
    const int32_t type = code >> 3, layout = code & 7;
    const int32_t planes = qmv::is_planar_layout(layout) ? qmv::pixel_samples(layout) : 1;
    const int32_t pitch = (planes > 1 ? 1 : qmv::pixel_samples(layout)) * qmv::sample_bytes(type);
    const bool half = pitch * planes > 8;
    const int32_t width = half ? qmv::bench::kA4Width / 2 : qmv::bench::kA4Width;
    const int32_t height = half ? qmv::bench::kA4Height / 2 : qmv::bench::kA4Height;
    const bool swaps = degrees != 180;
    const int32_t rows = swaps ? width : height, cols = swaps ? height : width;
    const int32_t src_step = width * pitch, dst_step = cols * pitch;
    const size_t plane_bytes = static_cast<size_t>(src_step) * height;

    std::vector<std::vector<uint8_t>> src(planes, std::vector<uint8_t>(plane_bytes));
    std::vector<std::vector<uint8_t>> dst(planes, std::vector<uint8_t>(plane_bytes, 0));
    for (auto& plane : src) {
        for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    }
    // The source pixel of destination (0, 0), and the walk from it.
    size_t start;
    int32_t step = src_step, dir = 0;
    if (degrees == 90) {
        start = static_cast<size_t>(width - 1) * pitch, dir = -1;
    } else if (degrees == 180) {
        start = plane_bytes - pitch;
    } else {
        start = static_cast<size_t>(height - 1) * src_step, dir = 1, step = -src_step;
    }
    std::vector<const void*> src_planes;
    std::vector<void*> dst_planes;
    for (int32_t p = 0; p < planes; ++p) {
        src_planes.push_back(src[p].data() + start);
        dst_planes.push_back(dst[p].data());
    }
    const void* source = planes > 1 ? static_cast<const void*>(src_planes.data()) : src_planes[0];
    void* destination = planes > 1 ? static_cast<void*>(dst_planes.data()) : dst_planes[0];
    const int32_t slot = qmv::right_angle_slot(type, layout);
    const auto kernel = degrees == 180 ? (*QMV_PER_BUILD(rotate180_table)[static_cast<size_t>(build)])[slot]
                                       : (*QMV_PER_BUILD(rotate90_table)[static_cast<size_t>(build)])[slot];

    Sides s;
    s.ours = [&] {
        kernel(source, destination, rows, cols, step, dst_step, dir);
        benchmark::DoNotOptimize(dst_planes[0]);
        return true;
    };
    CopyBuffers copy(plane_bytes * planes);
    s.copy = std::ref(copy);
    s.megapixels = static_cast<double>(width) * height / 1e6;
    qmv::bench::run_sides(state, s);
}

const bool registered = [] {
    for (const FormatName& format : kFormats) {
        for (int32_t degrees : {90, 180, 270}) {
            for (const auto& build : qmv::testing::runnable_builds()) {
                const std::string name = std::string("RightAngleKernel/") + format.name + "/" +
                                         std::to_string(degrees) + "/" + build.name;
                benchmark::RegisterBenchmark(name.c_str(), turn_page, build.index, format.code, degrees)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    return true;
}();

}  // namespace
