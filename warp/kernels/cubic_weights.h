// Each build's own compile-time copy of the cubic weight block, for its
// kernels (the block, its layout and its builder: warp/kernels/cubic_weight_table.h),
// and the four weights of every index laid out for the vector readers.
//
//   cubic_weight_table      the block
//   cubic_q14_quads         entry k: a[k], b[k], b[1536 - k], a[1536 - k]
//
// The vector u8 samplers keep their row and column sums in 16-bit lanes and
// 32-bit pair sums; the limits of that arithmetic are checked here, over the
// whole table, when the build is compiled.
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

// The weights of taps 0..3 at index k, the pair of entry k followed by the
// swapped pair of entry 1536 - k: one 8-byte read gives all four weights of
// an axis.
struct CubicQ14Quad {
    int16_t w[4];
};
struct CubicQ14Quads {
    CubicQ14Quad at[kCubicTableEntries];
};

namespace cubic_quads_detail {

constexpr CubicQ14Quads quads_of(const CubicWeightTable& t) {
    CubicQ14Quads q{};
    for (int32_t k = 0; k <= kCubicTableLast; ++k) {
        q.at[k].w[0] = t.pairs[k].a;
        q.at[k].w[1] = t.pairs[k].b;
        q.at[k].w[2] = t.pairs[kCubicTableLast - k].b;
        q.at[k].w[3] = t.pairs[kCubicTableLast - k].a;
    }
    return q;
}

// Largest magnitude of a row value (four samples 0..255 weighted, shifted
// right by 8) over the table, and largest sum of the weights' magnitudes.
constexpr int64_t row_value_bound(const CubicQ14Quads& q) {
    int64_t bound = 0;
    for (int32_t k = 0; k <= kCubicTableLast; ++k) {
        int64_t up = 0, down = 0;
        for (int32_t tap = 0; tap < 4; ++tap) {
            const int64_t w = q.at[k].w[tap];
            if (w > 0) up += 255 * w;
            if (w < 0) down += 255 * w;
        }
        // The arithmetic shift rounds toward minus infinity.
        const int64_t high = up >> 8, low = -((-down + 255) >> 8);
        if (high > bound) bound = high;
        if (-low > bound) bound = -low;
    }
    return bound;
}

constexpr int64_t weight_magnitude_bound(const CubicQ14Quads& q) {
    int64_t bound = 0;
    for (int32_t k = 0; k <= kCubicTableLast; ++k) {
        int64_t sum = 0;
        for (int32_t tap = 0; tap < 4; ++tap) sum += q.at[k].w[tap] < 0 ? -q.at[k].w[tap] : q.at[k].w[tap];
        if (sum > bound) bound = sum;
    }
    return bound;
}

}  // namespace cubic_quads_detail

inline constexpr CubicQ14Quads cubic_q14_quads = cubic_quads_detail::quads_of(cubic_weight_table);
static_assert(cubic_q14_quads.at[768].w[0] == -1024 && cubic_q14_quads.at[768].w[2] == 9216 &&
                  cubic_q14_quads.at[1].w[3] == cubic_weight_table.pairs[1535].a,
              "quads follow the pairs");
// Row values fit 16-bit lanes (so packing them saturates nothing), and a
// column sum with its rounding addend fits 32 bits.
static_assert(cubic_quads_detail::row_value_bound(cubic_q14_quads) <= 32767, "row values fit int16");
static_assert(cubic_quads_detail::row_value_bound(cubic_q14_quads) *
                          cubic_quads_detail::weight_magnitude_bound(cubic_q14_quads) +
                      0x80000 <
                  (int64_t{1} << 31),
              "column sums fit int32");

QMV_BUILD_END

#endif  // QMV_WARP_KERNELS_CUBIC_WEIGHTS_H
