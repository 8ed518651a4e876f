// Angle conversion and defined float-to-integer truncation for the skew
// search and the orientation vote.
#ifndef QMV_SKEW_SHEAR_MATH_H
#define QMV_SKEW_SHEAR_MATH_H

#include <stdint.h>

namespace qmv {

// The constant the measurement has always converted degrees with.
constexpr double kPi = 3.141592653589793;

// degrees / 180 * pi, in that order.
inline double degrees_to_radians(double degrees) { return degrees / 180.0 * kPi; }

// Toward zero; a NaN or a value outside int32 gives INT32_MIN instead of the
// undefined behaviour of a plain cast.
inline int32_t truncate_to_int32(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace qmv

#endif  // QMV_SKEW_SHEAR_MATH_H
