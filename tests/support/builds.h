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
inline constexpr int kBuildCount = static_cast<int>(sizeof kAllBuilds / sizeof kAllBuilds[0]);

// True when this processor (and its operating system) can run the build.
bool build_runnable(int index);

// The builds this processor runs, SSE2 first.
std::vector<BuildInfo> runnable_builds();

}  // namespace qmv::testing

// The builds' copies of one entry point (a function or a table), indexed
// like kAllBuilds. The list's tokens are handed on as macro arguments
// ("name, sse2, ssse3, ...") and mapped to &::qmv::<token>::name; the map
// takes up to eight builds.
#define QMV_PER_BUILD(name) \
    QMV_PER_BUILD_APPLY_(QMV_PER_BUILD_LIST_, (name QMV_FOR_EACH_BUILD(QMV_PER_BUILD_TOKEN_)))
#define QMV_PER_BUILD_TOKEN_(token, index) , token
#define QMV_PER_BUILD_APPLY_(macro, args) macro args
#define QMV_PER_BUILD_LIST_(name, ...) \
    (::std::array{QMV_PER_BUILD_MAP_(name, __VA_ARGS__)})
#define QMV_PER_BUILD_MAP_(name, ...) \
    QMV_PER_BUILD_CAT_(QMV_PER_BUILD_, QMV_PER_BUILD_COUNT_(__VA_ARGS__))(name, __VA_ARGS__)
#define QMV_PER_BUILD_COUNT_(...) QMV_PER_BUILD_NTH_(__VA_ARGS__, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define QMV_PER_BUILD_NTH_(a1, a2, a3, a4, a5, a6, a7, a8, n, ...) n
#define QMV_PER_BUILD_CAT_(a, b) QMV_PER_BUILD_CAT2_(a, b)
#define QMV_PER_BUILD_CAT2_(a, b) a##b
#define QMV_PER_BUILD_1(name, t) &::qmv::t::name
#define QMV_PER_BUILD_2(name, t, ...) &::qmv::t::name, QMV_PER_BUILD_1(name, __VA_ARGS__)
#define QMV_PER_BUILD_3(name, t, ...) &::qmv::t::name, QMV_PER_BUILD_2(name, __VA_ARGS__)
#define QMV_PER_BUILD_4(name, t, ...) &::qmv::t::name, QMV_PER_BUILD_3(name, __VA_ARGS__)
#define QMV_PER_BUILD_5(name, t, ...) &::qmv::t::name, QMV_PER_BUILD_4(name, __VA_ARGS__)
#define QMV_PER_BUILD_6(name, t, ...) &::qmv::t::name, QMV_PER_BUILD_5(name, __VA_ARGS__)
#define QMV_PER_BUILD_7(name, t, ...) &::qmv::t::name, QMV_PER_BUILD_6(name, __VA_ARGS__)
#define QMV_PER_BUILD_8(name, t, ...) &::qmv::t::name, QMV_PER_BUILD_7(name, __VA_ARGS__)

#endif  // QMV_TESTS_SUPPORT_BUILDS_H
