// A per-build source's view of its own build's entry points.
#ifndef QMV_WARP_THIS_BUILD_H
#define QMV_WARP_THIS_BUILD_H

#include "warp/build.h"

#define QMV_DECLARING_BUILD QMV_BUILD
#include "warp/build_api.inc"
#undef QMV_DECLARING_BUILD

#endif  // QMV_WARP_THIS_BUILD_H
