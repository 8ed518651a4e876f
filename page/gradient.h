// The vertical-gradient background of mode 4: from the typical colour of the
// source's top row to that of its bottom row, for 24-bit pages.
#ifndef QMV_PAGE_GRADIENT_H
#define QMV_PAGE_GRADIENT_H

#include <stdint.h>

#include "page/records.h"

namespace qmv {

// Mean of the bins from the one where the first quarter of the n samples
// ends to the one where more than half have been taken, bins taken whole.
int32_t interquartile_mean(const int32_t* histogram, int32_t n);

// Overwrites width * 3 bytes of every destination row; padding is kept.
int32_t fill_vertical_gradient(const BitmapDesc* source, BitmapDesc* destination);

}  // namespace qmv

#endif  // QMV_PAGE_GRADIENT_H
