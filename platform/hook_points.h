// Where the platform layer asks the test hooks. In the shipped library every
// question answers "no" and compiles away.
#ifndef QMV_PLATFORM_HOOK_POINTS_H
#define QMV_PLATFORM_HOOK_POINTS_H

namespace qmv::hook_points {

#if defined(QMV_TEST_HOOKS)
bool global_alloc_fails();
bool global_lock_fails();
bool heap_alloc_fails();
bool module_lookup_fails();
bool file_write_falls_short();
void global_blocks_changed(long delta);
void heap_blocks_changed(long delta);
// The byte that blocks taken without GMEM_ZEROINIT start with, or -1.
int unzeroed_global_fill();
// A directory the module reports as its own, or null.
const char* module_directory_override();
#else
inline bool global_alloc_fails() { return false; }
inline bool global_lock_fails() { return false; }
inline bool heap_alloc_fails() { return false; }
inline bool module_lookup_fails() { return false; }
inline bool file_write_falls_short() { return false; }
inline void global_blocks_changed(long) {}
inline void heap_blocks_changed(long) {}
inline int unzeroed_global_fill() { return -1; }
inline const char* module_directory_override() { return nullptr; }
#endif

}  // namespace qmv::hook_points

#endif  // QMV_PLATFORM_HOOK_POINTS_H
