// The processor level, chosen once when the library is loaded.
#ifndef QMV_WARP_DISPATCH_CPU_LEVEL_H
#define QMV_WARP_DISPATCH_CPU_LEVEL_H

#include <stdint.h>

namespace qmv {

// 0..5, fixed at load; the index of every level-indexed dispatch table.
int32_t current_cpu_level();

// Reads the processor's features and sets the level. Returns a status.
int32_t select_cpu_level();

}  // namespace qmv

#endif  // QMV_WARP_DISPATCH_CPU_LEVEL_H
