// The entry points of all four builds, for code compiled once (the level
// dispatch and the tests): qmv::sse2::..., qmv::ssse3::..., qmv::sse41::...,
// qmv::avx::....
#ifndef QMV_WARP_BUILDS_H
#define QMV_WARP_BUILDS_H

#define QMV_API_BUILD sse2
#include "warp/build_api.inc"
#undef QMV_API_BUILD
#define QMV_API_BUILD ssse3
#include "warp/build_api.inc"
#undef QMV_API_BUILD
#define QMV_API_BUILD sse41
#include "warp/build_api.inc"
#undef QMV_API_BUILD
#define QMV_API_BUILD avx
#include "warp/build_api.inc"
#undef QMV_API_BUILD

// The four builds in table order, for code that walks them.
#define QMV_FOR_EACH_BUILD(X) X(sse2, 0) X(ssse3, 1) X(sse41, 2) X(avx, 3)

#endif  // QMV_WARP_BUILDS_H
