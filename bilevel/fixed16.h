// Fixed16: a 16.16 fixed-point number (value x 65536 in an int32), the edge
// arithmetic of the rotated-page frame.
#ifndef QMV_BILEVEL_FIXED16_H
#define QMV_BILEVEL_FIXED16_H

#include <stdint.h>

namespace qmv {

class Fixed16 {
public:
    Fixed16() : value(0) {}
    Fixed16(int32_t raw) : value(raw) {}  // NOLINT: raw 16.16 values convert freely
    Fixed16& operator=(int32_t raw) {
        value = raw;
        return *this;
    }

    // trunc(x * 65536); a NaN or a value outside the range gives INT32_MIN.
    static Fixed16 FromDouble(double x);
    double ToDouble() const { return value / 65536.0; }

    // Sums and differences wrap to 32 bits.
    Fixed16 Add(Fixed16 b) const;
    Fixed16 Sub(Fixed16 b) const;
    // floor(value * b / 65536) modulo 2^32, from the 16-bit halves.
    Fixed16 Mul(Fixed16 b) const;
    // trunc(value / b * 65536) in floating point; by 0 (or out of range) the
    // result is INT32_MIN.
    Fixed16 Div(Fixed16 b) const;
    // ToDouble as "%f\n" on standard output.
    void Print() const;

    int32_t value;
};

}  // namespace qmv

#endif  // QMV_BILEVEL_FIXED16_H
