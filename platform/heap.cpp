/*
 * Forwards each request to the C run-time, after asking the hook points whether it is to fail, and
 * reports changes in the number of live blocks.
 */
#include "platform/heap.h"

#include <stdlib.h>

#include "platform/hook_points.h"

namespace qmv {

void* heap_malloc(size_t bytes) {
    if (hook_points::heap_alloc_fails()) return nullptr;
    void* block = malloc(bytes);
    if (block) hook_points::heap_blocks_changed(1);
    return block;
}

void* heap_calloc(size_t count, size_t bytes) {
    if (hook_points::heap_alloc_fails()) return nullptr;
    void* block = calloc(count, bytes);
    if (block) hook_points::heap_blocks_changed(1);
    return block;
}

void* heap_realloc(void* block, size_t bytes) {
    if (hook_points::heap_alloc_fails()) return nullptr;
    void* grown = realloc(block, bytes);
    // A null block makes realloc act as malloc, so the count rises; growing an existing block
    // leaves it alone. On failure the old block still belongs to the caller.
    if (grown && !block) hook_points::heap_blocks_changed(1);
    return grown;
}

void heap_free(void* block) {
    if (!block) return;
    free(block);
    hook_points::heap_blocks_changed(-1);
}

}  // namespace qmv
