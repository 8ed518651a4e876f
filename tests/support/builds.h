// The builds of the image-warp primitives as the tests and benchmarks see
// them: their names and indices, which of them this processor runs, and
// one entry point's copies in every build.
//
//   QMV_PER_BUILD(affine_warp_forward)[build.index](...)
//
// All of it follows the one list of builds, QMV_FOR_EACH_BUILD; a test that
// runs on every build takes the fixture of tests/support/fixtures.h.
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
    const char* name;  // the build's namespace
    int index;         // its place in the list, SSE2 first
};

#define QMV_BUILD_INFO_(token, index) BuildInfo{#token, index},
inline constexpr BuildInfo kAllBuilds[] = {QMV_FOR_EACH_BUILD(QMV_BUILD_INFO_)};
#undef QMV_BUILD_INFO_
inline constexpr int kBuildCount = QMV_BUILD_COUNT;

// True when this processor (and its operating system) can run the build.
bool build_runnable(int index);

// The builds this processor runs, SSE2 first.
std::vector<BuildInfo> runnable_builds();

}  // namespace qmv::testing

// The builds' copies of one entry point (a function or a table), indexed
// like kAllBuilds: &::qmv::<build>::name for every build of the list.
#define QMV_PER_BUILD(name) (::std::array{QMV_FOR_EACH_BUILD_OF(QMV_PER_BUILD_ENTRY_, name)})
#define QMV_PER_BUILD_ENTRY_(name, token, index) &::qmv::token::name,

#endif  // QMV_TESTS_SUPPORT_BUILDS_H
