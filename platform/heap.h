// The C heap as the module uses it. Thin wrappers of malloc, realloc and free
// so that test builds can count blocks and make an allocation fail; the
// shipped library forwards straight to the C run-time.
#ifndef QMV_PLATFORM_HEAP_H
#define QMV_PLATFORM_HEAP_H

#include <stddef.h>

namespace qmv {

void* heap_malloc(size_t bytes);
void* heap_calloc(size_t count, size_t bytes);
void* heap_realloc(void* block, size_t bytes);
void heap_free(void* block);

}  // namespace qmv

#endif  // QMV_PLATFORM_HEAP_H
