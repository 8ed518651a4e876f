/*
 * Asks the compiler's CPU feature builtins which warp builds this processor can execute, and
 * filters kAllBuilds down to those in table order.
 */
#include "tests/support/builds.h"

namespace qmv::testing {

bool build_runnable(int index) {
    __builtin_cpu_init();
    switch (index) {
        case 0: return __builtin_cpu_supports("sse2");
        case 1: return __builtin_cpu_supports("ssse3");
        case 2: return __builtin_cpu_supports("sse4.1");
        case 3: return __builtin_cpu_supports("avx");
        // An index outside kAllBuilds counts as not runnable.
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
