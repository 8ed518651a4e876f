// The level-indexed dispatchers and their tables (see dispatch.h); the
// slots come from the level list of warp/builds.h.
#include "warp/dispatch/dispatch.h"

#include "warp/dispatch/rotation_entry.h"

namespace qmv {

// Levels 0 and 1 share the SSE2 build: a processor without SSE2 cannot run
// the module at all (the 32-bit library itself is built for SSE2).
const RotateU8Entry rotate_u8_1ch_dispatch_table[kCpuLevelCount] = QMV_LEVEL_TABLE(rotate_u8_1ch);
const RotateU8Entry rotate_u8_3ch_dispatch_table[kCpuLevelCount] = QMV_LEVEL_TABLE(rotate_u8_3ch);
const RotationShiftEntry rotation_shift_dispatch_table[kCpuLevelCount] = QMV_LEVEL_TABLE(compute_rotation_shift);

// With six levels, 5 stays 5, while 6 and -1 both give 0.
int32_t dispatch_slot(int32_t level) { return level >= 0 && level < kCpuLevelCount ? level : 0; }

int32_t rotate_u8_1ch_dispatch(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep,
                               int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH, void* dst,
                               int32_t dstStep, int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH,
                               double angle, double xShift, double yShift, int32_t interpolation) {
    return level_entry(rotate_u8_1ch_dispatch_table)(
        src, srcWidth, srcHeight, srcStep, srcX, srcY, srcW, srcH, dst, dstStep, dstX, dstY, dstW, dstH, angle,
        xShift, yShift, interpolation);
}

int32_t rotate_u8_3ch_dispatch(const void* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStep,
                               int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH, void* dst,
                               int32_t dstStep, int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH,
                               double angle, double xShift, double yShift, int32_t interpolation) {
    return level_entry(rotate_u8_3ch_dispatch_table)(
        src, srcWidth, srcHeight, srcStep, srcX, srcY, srcW, srcH, dst, dstStep, dstX, dstY, dstW, dstH, angle,
        xShift, yShift, interpolation);
}

int32_t rotation_shift_dispatch(double xCenter, double yCenter, double angle, double* xShift, double* yShift) {
    return level_entry(rotation_shift_dispatch_table)(xCenter, yCenter, angle, xShift, yShift);
}

}  // namespace qmv
