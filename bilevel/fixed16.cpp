#include "bilevel/fixed16.h"

#include <stdio.h>

#include "bilevel/numeric.h"

namespace qmv {

Fixed16 Fixed16::FromDouble(double x) { return Fixed16(trunc_to_int32(x * 65536)); }

Fixed16 Fixed16::Add(Fixed16 b) const {
    return Fixed16(wrap_to_int32(static_cast<uint32_t>(value) + static_cast<uint32_t>(b.value)));
}

Fixed16 Fixed16::Sub(Fixed16 b) const {
    return Fixed16(wrap_to_int32(static_cast<uint32_t>(value) - static_cast<uint32_t>(b.value)));
}

// With a = ha * 65536 + la and b = hb * 65536 + lb (high halves signed, low
// halves 0 to 65535): a * b / 65536 = la * hb + ha * b + la * lb / 65536, and
// only the last term has a fraction to drop. All of it modulo 2^32.
Fixed16 Fixed16::Mul(Fixed16 b) const {
    const uint32_t a_bits = static_cast<uint32_t>(value), b_bits = static_cast<uint32_t>(b.value);
    const uint32_t la = a_bits & 0xFFFFu, lb = b_bits & 0xFFFFu;
    const uint32_t ha = static_cast<uint32_t>(value >> 16), hb = static_cast<uint32_t>(b.value >> 16);
    return Fixed16(wrap_to_int32(la * hb + ((la * lb) >> 16) + b_bits * ha));
}

Fixed16 Fixed16::Div(Fixed16 b) const {
    return Fixed16(trunc_to_int32(static_cast<double>(value) / b.value * 65536));
}

void Fixed16::Print() const { printf("%f\n", ToDouble()); }

}  // namespace qmv
