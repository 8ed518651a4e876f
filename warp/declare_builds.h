// How an entry header declares its functions in the right build namespaces.
//
// Each folder's entry header is written in two parts. Its first part, under
// an ordinary include guard, includes the vocabulary the declarations need
// and then this file with QMV_BUILD_DECLARATIONS set to its own path. This
// file includes the header again with QMV_DECLARING_BUILD set to a build's
// namespace token, and the header's second part (under #else) declares the
// entry points in namespace qmv::QMV_DECLARING_BUILD:
//
//   per-build sources (compiled with QMV_PER_BUILD_SOURCE)  their own build
//   code compiled once                                      every build of
//                                                           warp/builds.h
//
// So one include line gives a per-build source its own build's entry points
// and code compiled once (the dispatch tables, the tests) those of all
// builds, as ::qmv::<build>::<name>. No include guard: every entry header
// includes this file once.
#ifdef QMV_PER_BUILD_SOURCE
#define QMV_DECLARING_BUILD QMV_BUILD
#include QMV_BUILD_DECLARATIONS
#undef QMV_DECLARING_BUILD
#else
#include "qmv_each_build.h"
#endif
#undef QMV_BUILD_DECLARATIONS
