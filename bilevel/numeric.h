// Conversions of the bitmap code whose C++ forms would be undefined for some
// inputs: double to integer outside the integer's range, and 64-bit results
// that must wrap or saturate to 32 bits; and the one value of pi that the
// bitmap, skew and page code turn degrees into radians with.
#ifndef QMV_BILEVEL_NUMERIC_H
#define QMV_BILEVEL_NUMERIC_H

#include <stdint.h>

namespace qmv {

// Pi as the bitmap, skew and page code have always converted degrees with
// it; angles compared across versions depend on its last bit.
constexpr double kPi = 3.141592653589793;

// Toward zero; a NaN or a value outside int32 gives INT32_MIN, which every
// pixel access treats as outside the bitmap.
inline int32_t trunc_to_int32(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Toward zero; a NaN or a value outside int64 gives INT64_MIN.
inline int64_t trunc_to_int64(double v) {
    if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(v);
}

// The low 32 bits as a two's-complement number.
inline int32_t wrap_to_int32(uint32_t v) {
    return v <= 0x7FFFFFFFu ? static_cast<int32_t>(v) : -static_cast<int32_t>(~v) - 1;
}

// Clamped into int32.
inline int32_t saturate_to_int32(int64_t v) {
    if (v < INT32_MIN) return INT32_MIN;
    if (v > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(v);
}

}  // namespace qmv

#endif  // QMV_BILEVEL_NUMERIC_H
