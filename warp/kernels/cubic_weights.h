// Each build's own compile-time copy of the cubic weight block, for its
// kernels (the block, its layout and its builder: warp/kernels/cubic_weight_table.h).
#ifndef QMV_WARP_KERNELS_CUBIC_WEIGHTS_H
#define QMV_WARP_KERNELS_CUBIC_WEIGHTS_H

#include <stdint.h>

#include "warp/build.h"
#include "warp/kernels/cubic_weight_table.h"

QMV_BUILD_BEGIN

using ::qmv::CubicPolyCoeffs;
using ::qmv::CubicWeightPair;
using ::qmv::CubicWeightTable;
using ::qmv::kCubicIndexScale;
using ::qmv::kCubicTableEntries;
using ::qmv::kCubicTableLast;
using ::qmv::kLaneTap0;
using ::qmv::kLaneTapMinus1;
using ::qmv::kLaneTapPlus1;
using ::qmv::kLaneTapPlus2;
namespace cubic_weights_detail = ::qmv::cubic_weights_detail;

inline constexpr CubicWeightTable cubic_weight_table = cubic_weights_detail::build();
static_assert(cubic_weights_detail::no_entry_is_a_tie(), "a cubic weight is a tie; the rounding rule would matter");
static_assert(cubic_weight_table.pairs[768].a == -1024 && cubic_weight_table.pairs[768].b == 9216,
              "middle of the window");

QMV_BUILD_END

#endif  // QMV_WARP_KERNELS_CUBIC_WEIGHTS_H
