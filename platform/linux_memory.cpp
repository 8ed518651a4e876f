// Movable memory blocks for the Linux build.
//
// A handle is the address of a small header that owns the pixel bytes. A
// block keeps a lock count; GlobalLock hands out the bytes and counts up,
// GlobalUnlock counts down. As on Windows, a movable block of zero bytes
// exists but cannot be locked, and GlobalFree returns null on success and the
// handle on failure.
#include <new>
#include <stdlib.h>
#include <string.h>

#include "include/qmvtilta.h"
#include "platform/hook_points.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t kBlockMagic = 0x4B4C4247u;  // tells a live header from garbage

struct BlockHeader {
    uint32_t magic;
    uint32_t locks;
    size_t bytes;
    unsigned char* data;  // null for a zero-byte block
};

BlockHeader* header_of(HGLOBAL block) {
    auto* header = static_cast<BlockHeader*>(block);
    if (!header || header->magic != kBlockMagic) return nullptr;
    return header;
}

}  // namespace

extern "C" {

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (qmv::hook_points::global_alloc_fails()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(malloc(sizeof(BlockHeader)));
    if (!header) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    header->magic = kBlockMagic;
    header->locks = 0;
    header->bytes = bytes;
    header->data = nullptr;
    if (bytes > 0) {
        header->data = static_cast<unsigned char*>((flags & GMEM_ZEROINIT) ? calloc(1, bytes) : malloc(bytes));
        if (!header->data) {
            header->magic = 0;
            free(header);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        const int fill = qmv::hook_points::unzeroed_global_fill();
        if (!(flags & GMEM_ZEROINIT) && fill >= 0) memset(header->data, fill, bytes);
    }
    qmv::hook_points::global_blocks_changed(1);
    return header;
}

QMV_API void* GlobalLock(HGLOBAL block) {
    BlockHeader* header = header_of(block);
    if (!header) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!header->data || qmv::hook_points::global_lock_fails()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    ++header->locks;
    return header->data;
}

QMV_API BOOL GlobalUnlock(HGLOBAL block) {
    BlockHeader* header = header_of(block);
    if (!header) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (header->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return 0;
    }
    --header->locks;
    if (header->locks == 0) {
        SetLastError(ERROR_SUCCESS);
        return 0;
    }
    return 1;
}

QMV_API HGLOBAL GlobalFree(HGLOBAL block) {
    BlockHeader* header = header_of(block);
    if (!header) {
        SetLastError(ERROR_INVALID_HANDLE);
        return block;
    }
    header->magic = 0;
    free(header->data);
    free(header);
    qmv::hook_points::global_blocks_changed(-1);
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL block) {
    BlockHeader* header = header_of(block);
    return header ? header->bytes : 0;
}

}  // extern "C"
