/*
 * Hands out and takes back 32-byte aligned blocks, reaching the heap only through allocator_hooks.
 */
#include "warp/dispatch/aligned_buffer.h"

#include <string.h>

#include "platform/heap.h"

namespace qmv {

const AllocatorHooks allocator_hooks = {&heap_malloc, &heap_calloc, &heap_realloc, &heap_free};

void* aligned_alloc32(int32_t n) {
    if (n <= 0) return nullptr;
    constexpr size_t kPointer = sizeof(void*);
    // n is at most 2^31 - 1, so the sum fits size_t on both targets.
    const size_t raw_bytes = static_cast<size_t>(n) + kBufferAlignment + kPointer;
    auto* raw = static_cast<unsigned char*>(allocator_hooks.malloc(raw_bytes));
    if (!raw) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    // With 8-byte pointers a start of 0x1018 gives 0x1020, just enough room for the saved pointer,
    // while 0x1019 gives 0x1040, 39 bytes up and still within the 40 extra bytes.
    const uintptr_t aligned = (start + (kBufferAlignment - 1) + kPointer) & ~uintptr_t(kBufferAlignment - 1);
    unsigned char* user = raw + (aligned - start);
    memcpy(user - kPointer, &raw, kPointer);
    return user;
}

void aligned_free32(void* p) {
    if (!p) return;
    void* raw;
    memcpy(&raw, static_cast<unsigned char*>(p) - sizeof(void*), sizeof(void*));
    allocator_hooks.free(raw);
}

}  // namespace qmv
