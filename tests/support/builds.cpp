#include "tests/support/builds.h"

// The instruction set each build is compiled for, as the processor check
// spells it. A build of the list without its entry here does not compile.
#define QMV_BUILD_NEEDS_sse2 "sse2"
#define QMV_BUILD_NEEDS_ssse3 "ssse3"
#define QMV_BUILD_NEEDS_sse41 "sse4.1"
#define QMV_BUILD_NEEDS_avx "avx"

namespace qmv::testing {

bool build_runnable(int index) {
    __builtin_cpu_init();
    switch (index) {
#define QMV_BUILD_RUNNABLE_(token, i) \
    case i: return __builtin_cpu_supports(QMV_BUILD_NEEDS_##token);
        QMV_FOR_EACH_BUILD(QMV_BUILD_RUNNABLE_)
#undef QMV_BUILD_RUNNABLE_
        default: return false;
    }
}

std::vector<BuildInfo> runnable_builds() {
    std::vector<BuildInfo> builds;
    for (const BuildInfo& build : kAllBuilds) {
        if (build_runnable(build.index)) builds.push_back(build);
    }
    return builds;
}

}  // namespace qmv::testing
