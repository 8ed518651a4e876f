// This build's entry points to the aligned scratch blocks (warp/buffers.h).
#include "warp/buffers.h"

#include "warp/build.h"
#include "warp/dispatch/aligned_buffer.h"

QMV_BUILD_BEGIN

void* buffer_alloc(int32_t n) {
    if (n <= 0) return nullptr;
    return aligned_alloc32(n);
}

int32_t* buffer_alloc_int32(int32_t n) {
    // 4 * n must stay an int32 byte count; a larger request is refused
    // rather than served with a smaller block.
    constexpr int32_t kMaxCount = INT32_MAX / 4;
    if (n <= 0 || n > kMaxCount) return nullptr;
    return static_cast<int32_t*>(aligned_alloc32(4 * n));
}

void buffer_free(void* p) { aligned_free32(p); }

QMV_BUILD_END
