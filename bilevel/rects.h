// The two rectangle records of the bitmap code: an inclusive one (both
// corners belong to it) and one given by origin and size.
#ifndef QMV_BILEVEL_RECTS_H
#define QMV_BILEVEL_RECTS_H

#include <stdint.h>

namespace qmv {

struct InclusiveRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;

    int32_t Width() const { return right - left + 1; }
    int32_t Height() const { return bottom - top + 1; }
    InclusiveRect& Set(int32_t l, int32_t t, int32_t r, int32_t b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
        return *this;
    }
    InclusiveRect* Self() { return this; }
};

struct OriginSizeRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

}  // namespace qmv

#endif  // QMV_BILEVEL_RECTS_H
