// Per-build code of the image-warp primitives.
//
// The sources listed with qmv_per_build_sources() (those of warp/ and
// skew/sheared_sums.cpp) are compiled once per build of cmake/qmv.cmake's
// list, with QMV_BUILD set to the build's namespace token (sse2, ssse3,
// sse41, avx), QMV_BUILD_INDEX to its place in the list and
// QMV_PER_BUILD_SOURCE set. Everything such a source defines, templates and
// inline helpers included, goes inside QMV_BUILD_BEGIN / QMV_BUILD_END, so
// that no two builds share a symbol and the linker can never hand the SSE2
// build a copy of a function compiled for AVX. Plain types and constants may
// live outside. The entry headers of the folders declare a build's functions
// (warp/declare_builds.h).
#ifndef QMV_WARP_BUILD_H
#define QMV_WARP_BUILD_H

#if !defined(QMV_BUILD) || !defined(QMV_BUILD_INDEX)
#error "per-build source compiled without QMV_BUILD and QMV_BUILD_INDEX"
#endif

#define QMV_BUILD_BEGIN \
    namespace qmv {     \
    namespace QMV_BUILD {
#define QMV_BUILD_END \
    }                 \
    }

QMV_BUILD_BEGIN
// The SSE2 build and the three vector builds differ in a few kernels'
// arithmetic; those kernels take the variant as a template parameter.
enum class ArithVariant { sse2, vector };
static constexpr ArithVariant kBuildVariant = QMV_BUILD_INDEX == 0 ? ArithVariant::sse2 : ArithVariant::vector;
QMV_BUILD_END

#endif  // QMV_WARP_BUILD_H
