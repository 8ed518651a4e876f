// Test build only: failure countdowns and block counters behind the hooks.
#include "platform/test_hooks.h"

#include <atomic>
#include <string>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#if !defined(_WIN32)
#include <dlfcn.h>
#include <unistd.h>
#endif
#if defined(_WIN32)
#include <direct.h>
#endif

#include "platform/hook_points.h"
#include "platform/platform.h"

namespace qmv {
namespace {

std::atomic<int> global_alloc_countdown{-1};
std::atomic<int> global_lock_countdown{-1};
std::atomic<int> heap_alloc_countdown{-1};
std::atomic<int> short_write_countdown{-1};
std::atomic<bool> module_lookup_forced_off{false};
std::atomic<int> unzeroed_fill{-1};
std::atomic<long> global_blocks{0};
std::atomic<long> heap_blocks{0};

// Made on first use: the load hook may ask for them before this file's
// objects would otherwise be constructed.
std::string& own_directory() {  // with trailing separator
    static std::string directory;
    return directory;
}
std::string& directory_without_separator() {
    static std::string directory;
    return directory;
}
std::string& moved_directory() {  // reported instead when set
    static std::string directory;
    return directory;
}

// What the library computes when it is loaded, computed again for where
// the module now says it lives (the processor level is chosen again too).
void rerun_load_hook() { DllMain(GetModuleHandleA(kModuleFileName), DLL_PROCESS_ATTACH, nullptr); }

// Cuts off the directory and the last extension: "/build/bin/unit.tests.exe" gives "unit.tests".
// Both separators count on either platform, and a null argv0 gives "tests".
std::string program_stem(const char* argv0) {
    std::string name = argv0 ? argv0 : "tests";
    const size_t cut = name.find_last_of("/\\");
    if (cut != std::string::npos) name = name.substr(cut + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    return name;
}

// Directory of the running program, with its trailing separator.
std::string program_directory() {
    char path[1024];
#if defined(_WIN32)
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
#else
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
#endif
    // GetModuleFileNameA returns the full buffer size for a path it had to cut, so such a result
    // counts as failure.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof path) return std::string();
    path[n] = '\0';
    std::string directory(path);
    const size_t cut = directory.find_last_of(kPathSeparator);
    return cut == std::string::npos ? std::string() : directory.substr(0, cut + 1);
}

// Counts one call down; true for the call that is to fail.
bool take_countdown(std::atomic<int>& countdown) {
    // A countdown set to 2 goes 2, 1, 0, -1: two calls return false, the third true, and then it
    // is off, so one setting causes one failure. If another thread gets in between,
    // compare_exchange_weak reloads left and the loop tries again, so no two calls take the same
    // step.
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
int unzeroed_global_fill() { return unzeroed_fill.load(); }
const char* module_directory_override() {
    if (!moved_directory().empty()) return moved_directory().c_str();
    return directory_without_separator().empty() ? nullptr : directory_without_separator().c_str();
}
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
void fill_unzeroed_global_blocks(int byte) { unzeroed_fill = byte; }
long live_heap_blocks() { return heap_blocks.load(); }
void fail_heap_alloc_after(int calls) { heap_alloc_countdown = calls; }
void force_module_lookup_failure(bool on) { module_lookup_forced_off = on; }
void short_file_write_after(int calls) { short_write_countdown = calls; }

void prepare_test_process(const char* argv0) {
    const std::string base = program_directory();
    const std::string directory = base + program_stem(argv0) + ".module";
#if defined(_WIN32)
    _mkdir(directory.c_str());
    // The module looks itself up by its file name; in a test program the code
    // is linked in statically, so load a copy of the DLL built beside it.
    const std::string copy = directory + kPathSeparator + kModuleFileName;
    CopyFileA((base + kModuleFileName).c_str(), copy.c_str(), FALSE);
    LoadLibraryA(copy.c_str());
#else
    mkdir(directory.c_str(), 0755);
    directory_without_separator() = directory;
#endif
    own_directory() = directory + kPathSeparator;
    // The code linked into the program ran its load hook before this
    // directory was its own (on Windows never: the program is not loaded as
    // a library); run it now.
    rerun_load_hook();
}

const char* module_directory() { return own_directory().c_str(); }

void move_module_directory(const char* directory) {
    moved_directory() = directory ? directory : "";
    rerun_load_hook();
}

void* shipped_library_symbol(const char* name) {
#if defined(_WIN32)
    HMODULE library = GetModuleHandleA(kModuleFileName);
    FARPROC symbol = library ? GetProcAddress(library, name) : nullptr;
    if (!symbol) symbol = GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
    void* address;
    memcpy(&address, &symbol, sizeof address);
    return address;
#else
    static void* library = dlopen((program_directory() + "libqmvtilta.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    return library ? dlsym(library, name) : nullptr;
#endif
}

std::string shipped_library_directory() {
#if defined(_WIN32)
    return own_directory();
#else
    return program_directory();
#endif
}

void reset() {
    global_alloc_countdown = -1;
    global_lock_countdown = -1;
    heap_alloc_countdown = -1;
    short_write_countdown = -1;
    module_lookup_forced_off = false;
    unzeroed_fill = -1;
    if (!moved_directory().empty()) {
        moved_directory().clear();
        rerun_load_hook();
    }
}

}  // namespace test_hooks
}  // namespace qmv
