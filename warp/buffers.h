// The scratch blocks of the image-warp primitives, 32-byte aligned: the
// engines' span arrays and the cubic kernels' scratch row. Entry points of
// every build, defined in warp/dispatch/buffers.cpp over the module's
// aligned heap blocks (warp/dispatch/aligned_buffer.h).
//
//   buffer_alloc        n bytes; null for n <= 0 or when the heap is full
//   buffer_alloc_int32  n int32 values; null for n <= 0 or 4n beyond int32
//   buffer_free         a block of either, or null
#ifndef QMV_DECLARING_BUILD
#ifndef QMV_WARP_BUFFERS_H
#define QMV_WARP_BUFFERS_H

#include <stdint.h>

#define QMV_BUILD_DECLARATIONS "warp/buffers.h"
#include "warp/declare_builds.h"

#endif  // QMV_WARP_BUFFERS_H
#else   // declarations of build QMV_DECLARING_BUILD

namespace qmv {
namespace QMV_DECLARING_BUILD {

void* buffer_alloc(int32_t n);
int32_t* buffer_alloc_int32(int32_t n);
void buffer_free(void* p);

}  // namespace QMV_DECLARING_BUILD
}  // namespace qmv

#endif
