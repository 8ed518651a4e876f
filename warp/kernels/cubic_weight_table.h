// The constant block of the 4-point Lagrange cubic: Q14 weights at every
// 1/512 of a pixel across the four-tap window, then the single-precision
// constants and polynomial coefficients of the same cubic.
//
//   cubic_weight_table.pairs[k]     (a, b) for the position d = k/512 from tap
//                                   0, k = 0..1536: the weights of taps 0 and 1
//   cubic_weight_table.cubic_poly_coeffs, also named cubic_poly_coeffs
//                                   index scale, tap offset and the rows C0..C3
//                                   of the tap polynomials (lanes: taps +2, +1,
//                                   0, -1), each group of four 16-byte aligned
//
// The weights of taps 2 and 3 at k are those of taps 1 and 0 at 1536 - k (the
// four nodes 0, 1, 2, 3 are symmetric about 1.5), so one pair read from each
// end gives all four weights of an axis.
//
// The table is worked out at compile time in exact integer arithmetic: with
// d = k/512, 16384*L0(d) = -(k - 512)(k - 1024)(k - 1536) / 49152 and
// 16384*L1(d) = k(k - 1024)(k - 1536) / 16384, rounded to the nearest integer.
// No entry is a tie, which the builder checks, so the rounding direction of
// ties never enters. The weights of one position add up to 16383, 16384 or
// 16385; readers that must reproduce flat areas do so by their own rounding.
//
// The block is the same for every build. This header holds the types, the
// builder and the module's one copy of the block (qmv::cubic_weight_table),
// and may be included by code compiled once; each build's kernels read a
// compile-time copy of their own (warp/kernels/cubic_weights.h), built by
// the same builder.
#ifndef QMV_WARP_KERNELS_CUBIC_WEIGHT_TABLE_H
#define QMV_WARP_KERNELS_CUBIC_WEIGHT_TABLE_H

#include <stdint.h>

namespace qmv {

// Entries 0..1536: both ends of the window have one.
constexpr int32_t kCubicTableLast = 1536;
constexpr int32_t kCubicTableEntries = kCubicTableLast + 1;
// Table entries per pixel.
constexpr int32_t kCubicIndexScale = 512;

struct CubicWeightPair {
    int16_t a;  // weight of tap 0
    int16_t b;  // weight of tap 1
};

// Lanes of every row: taps +2, +1, 0, -1.
constexpr int32_t kLaneTapPlus2 = 0;
constexpr int32_t kLaneTapPlus1 = 1;
constexpr int32_t kLaneTap0 = 2;
constexpr int32_t kLaneTapMinus1 = 3;

struct alignas(16) CubicPolyCoeffs {
    float index_scale[4];  // 512.0: table entries per pixel
    float tap_offset[4];   // 1.0: from the distance to tap 0 to t
    float c[4][4];         // c[p][lane]: coefficient of t^p
};

struct CubicWeightTable {
    CubicWeightPair pairs[kCubicTableEntries];
    CubicPolyCoeffs cubic_poly_coeffs;  // at the next 16-byte boundary

    // Entry k, the same as pairs[k].
    constexpr const CubicWeightPair& operator[](int32_t k) const { return pairs[k]; }
};

namespace cubic_weights_detail {

// 16384 times the basis polynomials of taps 0 and 1 at d = k/512, as
// exact fractions num / den.
constexpr int64_t kDenTap0 = 49152;
constexpr int64_t kDenTap1 = 16384;
constexpr int64_t num_tap0(int64_t k) { return -(k - 512) * (k - 1024) * (k - 1536); }
constexpr int64_t num_tap1(int64_t k) { return k * (k - 1024) * (k - 1536); }

// floor((2 num + den) / (2 den)): the nearest integer to num / den (den > 0).
constexpr int16_t nearest_quotient(int64_t num, int64_t den) {
    const int64_t twice = 2 * num + den;
    const int64_t div = 2 * den;
    int64_t q = twice / div;
    if (twice % div != 0 && twice < 0) --q;
    return static_cast<int16_t>(q);
}

constexpr bool is_tie(int64_t num, int64_t den) { return (2 * num + den) % (2 * den) == 0; }

constexpr bool no_entry_is_a_tie() {
    for (int64_t k = 0; k <= kCubicTableLast; ++k)
        if (is_tie(num_tap0(k), kDenTap0) || is_tie(num_tap1(k), kDenTap1)) return false;
    return true;
}

constexpr CubicWeightTable build() {
    CubicWeightTable t{};
    for (int64_t k = 0; k <= kCubicTableLast; ++k) {
        t.pairs[k].a = nearest_quotient(num_tap0(k), kDenTap0);
        t.pairs[k].b = nearest_quotient(num_tap1(k), kDenTap1);
    }
    // 1/6 and 1/3 rounded to the nearest single-precision value.
    constexpr float sixth = static_cast<float>(1.0 / 6.0);
    constexpr float third = static_cast<float>(1.0 / 3.0);
    CubicPolyCoeffs& p = t.cubic_poly_coeffs;
    for (int lane = 0; lane < 4; ++lane) {
        p.index_scale[lane] = 512.0f;
        p.tap_offset[lane] = 1.0f;
    }
    //                      tap +2   tap +1  tap 0   tap -1
    const float rows[4][4] = {{0.0f, 0.0f, 1.0f, 0.0f},
                              {-sixth, 1.0f, -0.5f, -third},
                              {0.0f, 0.5f, -1.0f, 0.5f},
                              {sixth, -0.5f, 0.5f, -sixth}};
    for (int r = 0; r < 4; ++r)
        for (int lane = 0; lane < 4; ++lane) p.c[r][lane] = rows[r][lane];
    return t;
}

}  // namespace cubic_weights_detail

extern const CubicWeightTable cubic_weight_table;
extern const CubicPolyCoeffs& cubic_poly_coeffs;

}  // namespace qmv

#endif  // QMV_WARP_KERNELS_CUBIC_WEIGHT_TABLE_H
