// The 72 coordinate-array row kernels as one list, and the argument lists of
// their four kinds: the same list generates the declarations, the
// definitions and the tests' tables.
//
//   QMV_COORD_FORMATS(X, kind)   X(kind, type, layout) for the 18 formats
//   QMV_COORD_ROW_KERNELS(X)     the 18 formats of each of the four kinds
//   QMV_COORD_PARAMS_<kind>      the parameter list of a kind
//   QMV_COORD_ARGS_<kind>        the same names as an argument list
#ifndef QMV_WARP_COORDS_COORD_LIST_H
#define QMV_WARP_COORDS_COORD_LIST_H

#include "warp/pixel_formats.h"

// The 18 formats of u8, f32 and u16 (warp/pixel_formats.h).
#define QMV_COORD_FORMATS(X, kind) QMV_PIXEL_FORMATS_U8_F32_U16(X, kind)

#define QMV_COORD_ROW_KERNELS(X)                                        \
    QMV_COORD_FORMATS(X, nearest) QMV_COORD_FORMATS(X, nearest_bounded) \
    QMV_COORD_FORMATS(X, linear) QMV_COORD_FORMATS(X, linear_bounded)

// src, dst: the first pixel, or (3pl, 4pl) an array of plane addresses.
// xs[i], ys[i]: source column and row of destination pixel i.
#define QMV_COORD_PARAMS_nearest \
    const void* src, int32_t srcStep, void* dst, const float* xs, const float* ys, int32_t n
// (xLo, yLo), (xHi, yHi): the inclusive source rectangle a pixel must lie in.
#define QMV_COORD_PARAMS_nearest_bounded QMV_COORD_PARAMS_nearest, int32_t xLo, int32_t yLo, int32_t xHi, int32_t yHi
// (xMax, yMax): last source column and row.
#define QMV_COORD_PARAMS_linear QMV_COORD_PARAMS_nearest, int32_t xMax, int32_t yMax
#define QMV_COORD_PARAMS_linear_bounded QMV_COORD_PARAMS_nearest_bounded

#define QMV_COORD_ARGS_nearest src, srcStep, dst, xs, ys, n
#define QMV_COORD_ARGS_nearest_bounded QMV_COORD_ARGS_nearest, xLo, yLo, xHi, yHi
#define QMV_COORD_ARGS_linear QMV_COORD_ARGS_nearest, xMax, yMax
#define QMV_COORD_ARGS_linear_bounded QMV_COORD_ARGS_nearest_bounded

#endif  // QMV_WARP_COORDS_COORD_LIST_H
