// The inner loops of the skew search's column maps, one build per
// instruction-set level (see warp/build.h): the same integers from every
// build, the vector builds only encode the adds in fewer instructions.
//
//   fill_column_maps       the maps of a page between their zero margins
//   sum_count_columns      the coarse pass: 21 profiles of sheared count
//                          columns
//   sum_even_columns       the fine pass: profiles of sheared even-column
//                          counts, with the steps inside bytes
//
// column_maps.cpp prepares the offsets and steps, chooses the build of the
// processor level and owns the memory; these only add.
#ifndef QMV_DECLARING_BUILD
#ifndef QMV_SKEW_SHEARED_SUMS_H
#define QMV_SKEW_SHEARED_SUMS_H

#include <stddef.h>
#include <stdint.h>

#include "skew/column_maps.h"

#define QMV_BUILD_DECLARATIONS "skew/sheared_sums.h"
#include "warp/declare_builds.h"

#endif  // QMV_SKEW_SHEARED_SUMS_H
#else   // declarations of build QMV_DECLARING_BUILD

namespace qmv {
namespace QMV_DECLARING_BUILD {

// The maps of build_column_maps from the page's rows.
void fill_column_maps(const PageRows& page, const ColumnMaps& maps);

// profiles[s * profile_rows + i] = the 16-bit sum over byte columns l of
// counts[offsets[s * columns + l] + i], for the kPassAngles slots s; the
// profiles start cleared.
void sum_count_columns(const ColumnMaps& maps, const ptrdiff_t* offsets, uint16_t* profiles);

// For the `count` angles t: profiles[t * profile_rows + i] = the 16-bit sum
// over byte columns l of even_counts[offsets[t * columns + l] + i] and of the
// angle's steps, each the packed first-even count at `before` minus that at
// `after`; steps[starts[t * (groups + 1) + g]] is the first step of column
// group g (kEvenGroupColumns columns) of angle t. The profiles start cleared.
void sum_even_columns(const ColumnMaps& maps, const ptrdiff_t* offsets, const ShearStep* steps,
                      const int32_t* starts, int32_t count, uint16_t* profiles);

}  // namespace QMV_DECLARING_BUILD
}  // namespace qmv

#endif
