// Running a test on every build of the image-warp primitives that this
// processor can execute.
//
//   for (const auto& build : runnable_builds()) {
//       SCOPED_TRACE(build.name);
//       auto forward = QMV_PER_BUILD(affine_warp_forward)[build.index];
//       ...
//   }
#ifndef QMV_TESTS_SUPPORT_BUILDS_H
#define QMV_TESTS_SUPPORT_BUILDS_H

#include <array>
#include <vector>

#include "warp/buffers.h"
#include "warp/builds.h"
#include "warp/coords/coord_rows.h"
#include "warp/coords/homography_row.h"
#include "warp/dispatch/right_angle_kernels.h"
#include "warp/dispatch/rotation_entry.h"
#include "warp/engine/affine_maps.h"
#include "warp/engine/affine_warp.h"
#include "warp/engine/engine_steps.h"
#include "warp/engine/geometry.h"
#include "warp/engine/smoothing.h"
#include "warp/kernels/cubic_fixed.h"
#include "warp/kernels/cubic_samplers.h"
#include "warp/kernels/kernel_table.h"
#include "warp/kernels/pixel_routines.h"

namespace qmv::testing {

struct BuildInfo {
    const char* name;
    int index;  // 0 sse2, 1 ssse3, 2 sse41, 3 avx
};

constexpr int kBuildCount = 4;
constexpr BuildInfo kAllBuilds[kBuildCount] = {{"sse2", 0}, {"ssse3", 1}, {"sse41", 2}, {"avx", 3}};

// True when this processor (and its operating system) can run the build.
bool build_runnable(int index);

// The builds this processor runs, SSE2 first.
std::vector<BuildInfo> runnable_builds();

}  // namespace qmv::testing

// The four builds' copies of one entry point, indexed like kAllBuilds.
#define QMV_PER_BUILD(name)                                               \
    (std::array<decltype(&::qmv::sse2::name), 4>{&::qmv::sse2::name, &::qmv::ssse3::name, \
                                                  &::qmv::sse41::name, &::qmv::avx::name})

#endif  // QMV_TESTS_SUPPORT_BUILDS_H
