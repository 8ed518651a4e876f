// Degrees to radians as the skew search has always converted them.
#ifndef QMV_SKEW_SHEAR_MATH_H
#define QMV_SKEW_SHEAR_MATH_H

#include "bilevel/numeric.h"

namespace qmv {

// degrees / 180 * pi, in that order.
inline double degrees_to_radians(double degrees) { return degrees / 180.0 * kPi; }

}  // namespace qmv

#endif  // QMV_SKEW_SHEAR_MATH_H
