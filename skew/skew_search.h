// Skew detection on 1-bit pages: the projection-profile search.
//
//   detect_skew_in_image     the entry of both exported skew paths
//   shear_margin             zero rows kept above and below the sheared maps
//   project_edges_at_angle   fine projection of the edge map (even columns)
//   project_counts_at_angle  coarse projection of the count image, one angle
//   median3_filter, profile_variance, blend_neighbour_profiles,
//   find_peak_interval       the profile arithmetic of both passes
//
// The page is turned into a map of vertical ink transitions and projected
// onto its rows along sheared lines; the angle whose row profile has the
// largest variance is the angle of the text lines. A coarse pass tries 21
// angles a tenth of the maximum apart on byte counts, a fine pass 21 angles
// across the two coarse steps around the best one on the edge map itself.
// A positive angle means text lines run down to the right. The search sums
// its profiles from maps stored column by column (column_maps.h); the two
// projections here give the same profiles from the row-stored count image
// and edge map (edge_count_image.h).
#ifndef QMV_SKEW_SKEW_SEARCH_H
#define QMV_SKEW_SKEW_SEARCH_H

#include <stdint.h>

#include "bilevel/bitmap_desc.h"
#include "bilevel/cabitmap.h"
#include "skew/orientation_vote.h"

namespace qmv {

// Measures the skew of a 1-bit page (1 = ink) in degrees into *angle.
// 0: angle written; -1: failure (also for a maxAngle outside 0..45 on a page
// of 25 x 25 pixels or more); orientation_undecided: the text direction
// could not be decided, nothing written. The page is only read; the
// directory is not used.
int32_t detect_skew_in_image(const BitmapDesc& page, int32_t resolution, double* angle,
                             int32_t checkOrientation, const char* directory, int32_t maxAngle);

// The search on a bitmap; the same results. The page is not changed.
int32_t detect_skew(const CABitmap& page, int32_t resolution, double* angle, int32_t checkOrientation,
                    const char* directory, int32_t maxAngle);

// A stretch of columns that share one row shift (offset = shift * stride):
// bytes first_byte to last_byte, the first and last masked.
struct ShearRun {
    int32_t offset;
    int32_t first_byte;
    int32_t last_byte;
    uint8_t first_mask;
    uint8_t last_mask;
};

// The fine projection: profile[i], for each of the map's height - 2 * margin
// rows, counts the even columns j whose pixel is set in map row
// margin + i + (int)(j * tan(angle)). shear receives the row shift times the
// stride of every column. With `runs` (width entries of scratch) the columns
// that share a shift are counted a byte at a time; without, one by one; the
// counts are the same. Returns 0.
int32_t project_edges_at_angle(const CABitmap& edges, double angle, int32_t margin, uint16_t* profile,
                               int32_t* shear, ShearRun* runs = nullptr);

// The coarse projection of one angle on the count image: the 16-bit sum of
// the count bytes at row margin + i shifted by (int)(l * tan(angle) * 8) rows
// in byte column l. The search computes the same sums inline, two angles at
// a time. Returns 0.
int32_t project_counts_at_angle(const CABitmap& counts, double angle, int32_t margin, uint16_t* profile,
                                int32_t* shear);

// M = (int)(tan(maxAngle degrees) * (nBytes * 8) + 1.0): every sheared row
// index up to the maximum angle stays inside the margins.
int32_t shear_margin(double maxAngle, int32_t nBytes);

// In place, in increasing order: v[i] = median of v[i], v[i+1], v[i+2] for
// i up to n-3, then v[n-2] = v[n-1] = 0. Does nothing for n < 2.
void median3_filter(uint16_t* v, int32_t n);

// (S2 - S1^2 / n) / n with S1, S2 the sums of v[i] and v[i]^2 over the first
// n-1 entries only (the last entry is left out, the division is by n).
double profile_variance(const uint16_t* v, int32_t n);

// out[i] = (mid[i] + ((prev[i] + next[i]) >> 1)) >> 1, from the last entry
// to the first.
void blend_neighbour_profiles(const uint16_t* prev, const uint16_t* next, int32_t n, uint16_t* out,
                              const uint16_t* mid);

// The slots around the first largest score: (best-1, best+1), (0, 1) at the
// first slot and (count-2, count-1) at the last; (0, 1) for count <= 1.
void find_peak_interval(int32_t count, const double* scores, int32_t* lo, int32_t* hi);

}  // namespace qmv

#endif  // QMV_SKEW_SKEW_SEARCH_H
