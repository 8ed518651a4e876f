// Rotation of 1-bit pages by any angle through forward mapping in 16.16
// fixed point.
//
// Source pixel (x, y) goes to X = m00 x + m01 y + offX, Y = m10 x + m11 y +
// offY (16.16 values), output pixel (X >> 16, Y >> 16); a positive angle
// turns the page clockwise on the screen. The output is enlarged to the
// turned page and has one spare zero row below its last row, where gap
// pixels below the lowest row land.
#ifndef QMV_BILEVEL_ROTATE_ANY_ANGLE_H
#define QMV_BILEVEL_ROTATE_ANY_ANGLE_H

#include <stdint.h>

#include "bilevel/bitmap_desc.h"

namespace qmv {

// The matrix in 16.16 fixed point and the offsets that bring the turned page
// to the origin. The offsets are 64-bit: on pages beyond 32767 pixels they
// do not fit 32 bits, and the mapping is carried in 64 bits throughout, so
// that positions stay exact at every size.
struct FixedRotation {
    int32_t m00;  // trunc(cos r * 65536)
    int32_t m01;  // trunc(-sin r * 65536)
    int32_t m10;  // -m01
    int32_t m11;  // m00
    int64_t offX;
    int64_t offY;
};

// The matrix for an angle in degrees; offsets 0. An angle whose radians are
// not finite gives INT32_MIN for m00, m01 and m11 and INT32_MAX for m10.
FixedRotation fixed_rotation_for(double angle);

// Sets the offsets of m and the destination's width and height from the
// four mapped corners of the source. 0, or -1 when the turned page would be
// wider or higher than 2^31 - 2 pixels (nothing written).
int32_t bilevel_rotated_extent(const BitmapDesc& source, FixedRotation* m, BitmapDesc* destination);

// The forward-mapping kernels for angles above 0 (gap test against the next
// pixel of the row) and at or below 0 (against the previous one). The
// destination is cleared first; its block must hold height + 1 rows. 0, or
// -1 with nothing written when the mapped page would not lie inside
// width x (height + 1).
int32_t rotate_bilevel_pos(BitmapDesc* destination, const BitmapDesc& source, const FixedRotation& m);
int32_t rotate_bilevel_neg(BitmapDesc* destination, const BitmapDesc& source, const FixedRotation& m);

// Paints the output outside the turned page as ink, edge pixels included.
// Pages one pixel wide or high have no edges to paint from, and outputs over
// 32767 pixels no 16.16 positions: for them nothing is painted.
void draw_rotated_frame(const FixedRotation& m, BitmapDesc* destination, const BitmapDesc& source);

// The row at output column x (the column at output row y) of the line
// through the 16.16 points (x0, y0) and (x1, y1), in Fixed16 arithmetic
// wherever its steps stay inside 32 bits; a line that leaves them there
// gives its exact position clamped into int32.
int32_t segment_y_at(int32_t x, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
int32_t segment_x_at(int32_t y, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

}  // namespace qmv

#endif  // QMV_BILEVEL_ROTATE_ANY_ANGLE_H
