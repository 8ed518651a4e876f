// The builds of the image-warp primitives, for code compiled once (the
// level dispatch, the processor level, the tests and the benchmarks):
//
//   QMV_FOR_EACH_BUILD(X)      X(build, index) for every build, in table
//                              order: sse2 0, ssse3 1, sse41 2, avx 3
//   QMV_FOR_EACH_LEVEL(X)      X(level, build, build index) for the
//                              processor levels 0 up
//   QMV_FOR_EACH_LEVEL_OF(X, arg)
//                              the same as X(arg, level, build, build index)
//   QMV_BUILD_FEATURE_<build>  the processor feature the build needs, as
//                              __builtin_cpu_supports names it
//   kWarpBuildCount            the number of builds
//
// The lists are cmake/qmv.cmake's (QMV_WARP_BUILDS, QMV_LEVEL_BUILDS), which
// also compiles each build; it writes them into the generated header
// included here, so that the build system and the code cannot disagree.
// A build's entry points are ::qmv::<build>::<name>, declared by the entry
// header of their folder.
#ifndef QMV_WARP_BUILDS_H
#define QMV_WARP_BUILDS_H

#include <stdint.h>

#include "qmv_build_list.h"

namespace qmv {

constexpr int32_t kWarpBuildCount = QMV_BUILD_COUNT;

}  // namespace qmv

#endif  // QMV_WARP_BUILDS_H
