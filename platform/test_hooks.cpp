// Test build only: failure countdowns and block counters behind the hooks.
#include "platform/test_hooks.h"

#include <atomic>

#include "platform/hook_points.h"
#include "platform/platform.h"

namespace qmv {
namespace {

std::atomic<int> global_alloc_countdown{-1};
std::atomic<int> global_lock_countdown{-1};
std::atomic<int> heap_alloc_countdown{-1};
std::atomic<int> short_write_countdown{-1};
std::atomic<bool> module_lookup_forced_off{false};
std::atomic<long> global_blocks{0};
std::atomic<long> heap_blocks{0};

// Counts one call down; true for the call that is to fail.
bool take_countdown(std::atomic<int>& countdown) {
    int left = countdown.load();
    while (left >= 0) {
        if (countdown.compare_exchange_weak(left, left - 1)) return left == 0;
    }
    return false;
}

}  // namespace

namespace hook_points {
bool global_alloc_fails() { return take_countdown(global_alloc_countdown); }
bool global_lock_fails() { return take_countdown(global_lock_countdown); }
bool heap_alloc_fails() { return take_countdown(heap_alloc_countdown); }
bool module_lookup_fails() { return module_lookup_forced_off.load(); }
bool file_write_falls_short() { return take_countdown(short_write_countdown); }
void global_blocks_changed(long delta) { global_blocks += delta; }
void heap_blocks_changed(long delta) { heap_blocks += delta; }
}  // namespace hook_points

namespace test_hooks {

#if defined(_WIN32)
bool global_memory_hooks_available() { return false; }
bool file_write_hooks_available() { return false; }
#else
bool global_memory_hooks_available() { return true; }
bool file_write_hooks_available() { return true; }
#endif

long live_global_blocks() { return global_blocks.load(); }
void fail_global_alloc_after(int calls) { global_alloc_countdown = calls; }
void fail_global_lock_after(int calls) { global_lock_countdown = calls; }
long live_heap_blocks() { return heap_blocks.load(); }
void fail_heap_alloc_after(int calls) { heap_alloc_countdown = calls; }
void force_module_lookup_failure(bool on) { module_lookup_forced_off = on; }
void short_file_write_after(int calls) { short_write_countdown = calls; }

void prepare_test_process() {
#if defined(_WIN32)
    // The module looks itself up by its file name; in a test process the code
    // is linked in statically, so load the DLL that was built beside the test.
    LoadLibraryA("QMVTILTA.dll");
#endif
}

void reset() {
    global_alloc_countdown = -1;
    global_lock_countdown = -1;
    heap_alloc_countdown = -1;
    short_write_countdown = -1;
    module_lookup_forced_off = false;
}

}  // namespace test_hooks
}  // namespace qmv
