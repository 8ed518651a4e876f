// Float-to-integer conversions of the row kernels with every result
// defined: a NaN or a value outside int32 gives INT32_MIN, the value the
// processor's own conversion instructions produce for them, instead of the
// undefined behaviour of a plain C++ cast.
#ifndef QMV_WARP_KERNELS_CONVERT_H
#define QMV_WARP_KERNELS_CONVERT_H

#include <math.h>
#include <stdint.h>

#include "warp/this_build.h"

QMV_BUILD_BEGIN

// Toward zero.
inline int32_t trunc_to_int32(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// To nearest, ties to even (the default rounding mode, which nothing in the
// module changes).
inline int32_t round_to_int32(double v) {
    if (!(v >= -2147483648.5 && v < 2147483647.5)) return INT32_MIN;
    return static_cast<int32_t>(nearbyint(v));
}

QMV_BUILD_END

#endif  // QMV_WARP_KERNELS_CONVERT_H
