#include "warp/dispatch/cpu_level.h"

#include <atomic>

namespace qmv {
namespace {
std::atomic<int32_t> level{0};
}

int32_t current_cpu_level() { return level.load(std::memory_order_relaxed); }

// Feature detection is not in this build yet: every processor runs SSE2.
int32_t select_cpu_level() {
    level.store(1, std::memory_order_relaxed);
    return 0;
}

}  // namespace qmv
