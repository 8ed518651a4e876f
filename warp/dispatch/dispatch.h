// Level-indexed entry points of the image-warp primitives: each forwards to
// the build that the processor level selects, through a constant six-slot
// table (slots 0 and 1 the SSE2 build, 2 and 3 SSSE3, 4 SSE4.1, 5 AVX).
// They test, change or reorder no argument and return the build's status
// unchanged.
//
//   QMV_LEVEL_TABLE(name)   the six slots of the entry point `name`, from
//                           the level list of warp/builds.h, for any table
//                           of the module (the skew search has its own)
//   dispatch_slot, level_entry
//                           the slot of a level, the entry of the
//                           processor's level in such a table
//   rotate_u8_*_dispatch, rotation_shift_dispatch
//                           the warp primitives' dispatchers
#ifndef QMV_WARP_DISPATCH_DISPATCH_H
#define QMV_WARP_DISPATCH_DISPATCH_H

#include <stdint.h>

#include "warp/builds.h"
#include "warp/dispatch/cpu_level.h"

// const Entry table[kCpuLevelCount] = QMV_LEVEL_TABLE(name); slot L holds
// &::qmv::<the build of level L>::name.
#define QMV_LEVEL_TABLE(name) {QMV_FOR_EACH_LEVEL_OF(QMV_LEVEL_TABLE_SLOT_, name)}
#define QMV_LEVEL_TABLE_SLOT_(name, level, build, index) &::qmv::build::name,

namespace qmv {

using RotateU8Entry = int32_t (*)(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep,
                                  int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH, void* dst,
                                  int32_t dstStep, int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH,
                                  double angle, double xShift, double yShift, int32_t interpolation);
using RotationShiftEntry = int32_t (*)(double xCenter, double yCenter, double angle, double* xShift,
                                       double* yShift);

extern const RotateU8Entry rotate_u8_1ch_dispatch_table[kCpuLevelCount];
extern const RotateU8Entry rotate_u8_3ch_dispatch_table[kCpuLevelCount];
extern const RotationShiftEntry rotation_shift_dispatch_table[kCpuLevelCount];

// The slot of `level`: the level itself, or 0 (the SSE2 build) for a value
// outside 0..5, so that no dispatcher can index past its table.
int32_t dispatch_slot(int32_t level);

// The entry of the processor's level in a level-indexed table.
template <class Entry>
Entry level_entry(const Entry (&table)[kCpuLevelCount]) {
    return table[dispatch_slot(current_cpu_level())];
}

int32_t rotate_u8_1ch_dispatch(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep,
                               int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH, void* dst,
                               int32_t dstStep, int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH,
                               double angle, double xShift, double yShift, int32_t interpolation);
int32_t rotate_u8_3ch_dispatch(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep,
                               int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH, void* dst,
                               int32_t dstStep, int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH,
                               double angle, double xShift, double yShift, int32_t interpolation);
int32_t rotation_shift_dispatch(double xCenter, double yCenter, double angle, double* xShift, double* yShift);

}  // namespace qmv

#endif  // QMV_WARP_DISPATCH_DISPATCH_H
