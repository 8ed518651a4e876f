// 32-byte aligned blocks from the C heap, shared by all four builds.
//
// The raw block is n + 32 + P bytes (P = pointer size). The aligned pointer
// is the first 32-byte boundary at least P bytes above its start, and the P
// bytes just below it hold the raw pointer for aligned_free32.
#ifndef QMV_WARP_DISPATCH_ALIGNED_BUFFER_H
#define QMV_WARP_DISPATCH_ALIGNED_BUFFER_H

#include <stddef.h>
#include <stdint.h>

namespace qmv {

struct AllocatorHooks {
    void* (*malloc)(size_t bytes);
    void* (*calloc)(size_t count, size_t bytes);
    void* (*realloc)(void* block, size_t bytes);
    void (*free)(void* block);
};

// The C-heap functions the aligned blocks are taken from and returned to;
// only the first and the last are used.
extern const AllocatorHooks allocator_hooks;

constexpr size_t kBufferAlignment = 32;

// Null when n <= 0 (nothing allocated) or when the heap has no room.
void* aligned_alloc32(int32_t n);
// Null is ignored; otherwise p must come from aligned_alloc32.
void aligned_free32(void* p);

}  // namespace qmv

#endif  // QMV_WARP_DISPATCH_ALIGNED_BUFFER_H
