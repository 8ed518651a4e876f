#include "tests/support/builds.h"

namespace qmv::testing {

// The processor feature each build needs, as the build list names it.
bool build_runnable(int index) {
    __builtin_cpu_init();
    switch (index) {
#define QMV_BUILD_RUNNABLE_(token, i) \
    case i: return __builtin_cpu_supports(QMV_BUILD_FEATURE_##token);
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
