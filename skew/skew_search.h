// Skew detection on 1-bit pages.
#ifndef QMV_SKEW_SKEW_SEARCH_H
#define QMV_SKEW_SKEW_SEARCH_H

#include <stdint.h>

#include "page/records.h"

namespace qmv {

constexpr int32_t orientation_undecided = 3;

// Measures the skew of a 1-bit page (1 = ink) in degrees into *angle.
// 0: angle written; -1: failure; orientation_undecided: the text direction
// could not be decided, nothing written.
int32_t detect_skew_in_image(const BitmapDesc* page, int32_t resolution, double* angle,
                             int32_t checkOrientation, const char* directory, int32_t maxAngle);

}  // namespace qmv

#endif  // QMV_SKEW_SKEW_SEARCH_H
