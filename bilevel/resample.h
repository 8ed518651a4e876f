// Affine resampling of CABitmap by inverse mapping: every destination pixel
// takes one source pixel, without interpolation.
//
// Destination pixel (u, v) reads the source at
//   x = m0 * (u - m4) + m1 * (v - m5),  y = m2 * (u - m4) + m3 * (v - m5).
#ifndef QMV_BILEVEL_RESAMPLE_H
#define QMV_BILEVEL_RESAMPLE_H

#include <stdint.h>

#include "bilevel/cabitmap.h"
#include "bilevel/rects.h"

namespace qmv {

// A 2 x 2 matrix in row order (m0 to m3) and an offset in destination
// coordinates (m4, m5).
struct ResampleMatrix {
    double m0, m1, m2, m3, m4, m5;
};

// The determinant; when it is not 0, m0 to m3 become the inverse.
double invert_matrix_2x2(ResampleMatrix* m);

// Maps the rectangle's corners through m0 to m3 and sets m4, m5 and the
// destination size, with a spare pixel on the far sides. 0, or -1 when the
// size does not fit 32 bits (nothing written).
int32_t fit_affine_bounds(const InclusiveRect& rect, ResampleMatrix* m, int32_t* width, int32_t* height);

// 1-bit source and destination: the nearest source pixel (halfway positions
// take the higher one) in 16.16 fixed point. Positions are carried in 64
// bits, so they stay exact on pages of any size.
void resample_affine_1bit(CABitmap* destination, const CABitmap& source, const ResampleMatrix& m);

// Any depth, through GetPixel and SetPixel, source positions truncated;
// only pixels inside the inclusive source rectangle are taken.
void resample_affine_pixels(CABitmap* destination, const ResampleMatrix& m, const CABitmap& source, int32_t left,
                            int32_t top, int32_t right, int32_t bottom);

}  // namespace qmv

#endif  // QMV_BILEVEL_RESAMPLE_H
