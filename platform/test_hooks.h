// Hooks into the platform layer for the tests. They exist only in the test
// build of the layer (QMV_TEST_HOOKS); the shipped library has none of them.
//
// A countdown of n makes the (n+1)-th following call fail; -1 switches the
// failure off. Counters report blocks currently held.
#ifndef QMV_PLATFORM_TEST_HOOKS_H
#define QMV_PLATFORM_TEST_HOOKS_H

#include <string>

namespace qmv::test_hooks {

// False where the platform layer is the real Windows API: movable-memory
// counters and failures, and the module-lookup failure, are then unavailable.
bool global_memory_hooks_available();

long live_global_blocks();
void fail_global_alloc_after(int calls);
void fail_global_lock_after(int calls);
// Movable blocks taken without GMEM_ZEROINIT start with every byte set to
// `byte`, so that a byte nobody writes shows; -1 leaves them as the
// allocator hands them out.
void fill_unzeroed_global_blocks(int byte);

long live_heap_blocks();
void fail_heap_alloc_after(int calls);

// False where the file calls are the real Windows API.
bool file_write_hooks_available();
// The (n+1)-th following file write writes only half of its bytes (none of
// a single byte) and reports the shorter count.
void short_file_write_after(int calls);

// Makes GetModuleHandleA find no module.
void force_module_lookup_failure(bool on);

// Prepares a test process: gives it a module directory of its own (named
// after the program, beside it), so that test programs running side by side
// each have their own settings file, and runs the load hook again so that the
// settings path lies there. On Windows a copy of the library is loaded from
// there, so that the module finds itself under its own name.
void prepare_test_process(const char* argv0);

// That directory, with its trailing separator.
const char* module_directory();

// Makes the module report `directory` (no trailing separator, need not
// exist) as the one it was loaded from, until null or reset(), and runs the
// load hook again each time, as if the library had been loaded from there
// (the processor level is chosen again too). Only where
// global_memory_hooks_available().
void move_module_directory(const char* directory);

// An export of the shipped library itself (the DLL or shared object built
// beside the test), or of the system library a caller releases its blocks
// with; null when it cannot be found.
void* shipped_library_symbol(const char* name);
// The directory that library is loaded from, with its trailing separator.
std::string shipped_library_directory();

// Removes every failure countdown and forced failure, and a moved module
// directory (running the load hook again for the real one).
void reset();

}  // namespace qmv::test_hooks

#endif  // QMV_PLATFORM_TEST_HOOKS_H
