// Bilinear coordinate-array row kernels, with and without the
// source-rectangle test:
//   block_at                           the 2x2 block and fractions of a position
//   LinearBlend<Type, L>               one pixel: u8 in Q14 fixed point, u16
//                                      and f32 in single precision
//   coord_row_linear<Type, L>          the kind without a test
//   coord_row_linear_bounded<Type, L>  the kind with the rectangle test
//   coord_row_linear{,_bounded}_<type>_<layout>, 36 named members
//
// A position (x, y) is truncated toward zero to the block's top-left pixel
// (c, r). The edge rule moves the block one column left when c equals the
// edge column (xMax, or xHi for the bounded kind), so that x equal to the
// edge column is read from columns c - 1 and c with a fraction of 1.0; rows
// alike. The neighbour indices are then clamped into columns 0..edge and
// rows 0..edge: inside the contract (0 <= x < xMax + 1, a bounded rectangle
// inside the source with xHi >= 1) the clamp changes nothing, outside it
// (negative, far, infinite or NaN positions, a 1-pixel-wide source) it keeps
// every read inside the source. Between -1 and 0 the block stays on columns
// 0 and 1 and the blend extrapolates; a position at -1 or below, or at
// edge + 1 or beyond, gives the value of column 0 or of the edge column (a
// NaN that of column 0), rows alike.
//
// The blends, each product and sum rounded in its own precision:
//   u8      along x, then along y, in Q14; the kind without a test caps the
//           scaled fractions at 1.0, so positions up to one pixel past the
//           edge repeat it. The result is (s + 33) >> 20: the addend is
//           deliberately 33, not half of 2^20, and the stored values depend
//           on it.
//   u16/f32 1ch: the weight form, rows first; the last pixel of a call of the
//           kind without a test is blended columns first. Other layouts: the
//           difference form. The order is part of the result: another
//           grouping changes the stored value.
// u8 and u16 results are saturated to the sample range when they are
// stored; inside the contract they already lie in it.
#include "warp/coords/coord_rows.h"

#include <string.h>

#include "warp/build.h"
#include "warp/coords/coord_pixels.h"

QMV_BUILD_BEGIN

namespace {

constexpr int32_t kQ14One = 16384;
constexpr int32_t kU8RoundingAddend = 33;

struct Block {
    int32_t c0, c1, r0, r1;  // columns and rows of the four neighbours
    float fx, fy;
};

inline Block block_at(float x, float y, int32_t edgeX, int32_t edgeY) {
    const int32_t tx = truncated_index(x);
    const int32_t ty = truncated_index(y);
    const int64_t c = static_cast<int64_t>(tx) - (tx == edgeX ? 1 : 0);
    const int64_t r = static_cast<int64_t>(ty) - (ty == edgeY ? 1 : 0);
    Block b;
    b.fx = x - static_cast<float>(c);
    b.fy = y - static_cast<float>(r);
    b.c0 = clamp_index(c, edgeX);
    b.c1 = clamp_index(c + 1, edgeX);
    b.r0 = clamp_index(r, edgeY);
    b.r1 = clamp_index(r + 1, edgeY);
    // A block clamped onto one column (row) takes it with full weight, so
    // that far, infinite and NaN positions repeat the edge exactly instead of
    // blending it with itself through a huge or NaN fraction.
    if (b.c0 == b.c1) b.fx = 0.0f;
    if (b.r0 == b.r1) b.fy = 0.0f;
    return b;
}

// Shift toward minus infinity, for either sign.
template <class V>
inline V shift_down(V v, int bits) {
    return v >= 0 ? v >> bits : ~(~v >> bits);
}

inline int32_t saturate_int16(int32_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

// A scaled fraction as a Q14 weight, to nearest with ties to even and held
// in signed 16 bits.
inline int32_t q14_weight(float scaled) {
    if (scaled != scaled) return 0;
    if (scaled <= -32768.0f) return -32768;
    if (scaled >= 32767.0f) return 32767;
    return nearest_index(scaled);
}

inline uint8_t saturate_u8(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// To nearest with ties to even; a NaN stores 0.
inline uint16_t saturate_u16(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 65535.0f) return 65535;
    return static_cast<uint16_t>(nearest_index(v));
}

// Weight form, rows first: top and bottom along x, then along y.
inline float blend_rows_first(float p00, float p10, float p01, float p11, float tx, float ty, float ux, float uy) {
    const float top = p00 * ux + p10 * tx;
    const float bottom = p01 * ux + p11 * tx;
    return top * uy + bottom * ty;
}

// Weight form, columns first: left and right along y, then along x.
inline float blend_columns_first(float p00, float p10, float p01, float p11, float tx, float ty, float ux, float uy) {
    const float left = p00 * uy + p01 * ty;
    const float right = p10 * uy + p11 * ty;
    return left * ux + right * tx;
}

inline float blend_difference(float p00, float p10, float p01, float p11, float tx, float ty) {
    const float top = (p10 - p00) * tx + p00;
    const float bottom = (p11 - p01) * tx + p01;
    return (bottom - top) * ty + top;
}

template <int32_t Type, int32_t L>
struct LinearBlend {
    using T = typename SampleOf<Type>::type;
    using Lay = Layout<L>;
    // Channel k of an interleaved pixel, or plane k.
    static constexpr int32_t kChannels = Lay::kChannels;
    SourcePixels<T, L> source;
    DestinationRow<T, L> destination;

    LinearBlend(const void* src, int32_t srcStep, void* dst) : source(src, srcStep), destination(dst) {}

    // kCapWeights: the u8 kind without a test. kColumnsFirst: the last pixel
    // of a call of a 1ch kind without a test (u16, f32).
    template <bool kCapWeights, bool kColumnsFirst>
    void pixel(ptrdiff_t i, const Block& b) const {
        if constexpr (Type == type_u8) {
            float ax = b.fx * static_cast<float>(kQ14One);
            float ay = b.fy * static_cast<float>(kQ14One);
            if constexpr (kCapWeights) {
                // A NaN fraction takes the cap too.
                ax = ax < static_cast<float>(kQ14One) ? ax : static_cast<float>(kQ14One);
                ay = ay < static_cast<float>(kQ14One) ? ay : static_cast<float>(kQ14One);
            }
            const int32_t wx = q14_weight(ax);
            const int32_t wy = q14_weight(ay);
            for (int32_t k = 0; k < kChannels; ++k) {
                const int32_t a = source.load(k, b.c0, b.r0);
                const int32_t bb = source.load(k, b.c1, b.r0);
                const int32_t c = source.load(k, b.c0, b.r1);
                const int32_t d = source.load(k, b.c1, b.r1);
                // Q6 row results, so that the second stage multiplies 16-bit values.
                const int32_t top = saturate_int16(shift_down(a * (kQ14One - wx) + bb * wx, 8));
                const int32_t bottom = saturate_int16(shift_down(c * (kQ14One - wx) + d * wx, 8));
                const int64_t s = static_cast<int64_t>(top) * (kQ14One - wy) + static_cast<int64_t>(bottom) * wy;
                destination.store(k, i, saturate_u8(shift_down<int64_t>(s + kU8RoundingAddend, 20)));
            }
        } else {
            const float ux = 1.0f - b.fx;
            const float uy = 1.0f - b.fy;
            for (int32_t k = 0; k < kChannels; ++k) {
                const float p00 = static_cast<float>(source.load(k, b.c0, b.r0));
                const float p10 = static_cast<float>(source.load(k, b.c1, b.r0));
                const float p01 = static_cast<float>(source.load(k, b.c0, b.r1));
                const float p11 = static_cast<float>(source.load(k, b.c1, b.r1));
                float v;
                if constexpr (L != layout_1ch) {
                    v = blend_difference(p00, p10, p01, p11, b.fx, b.fy);
                } else if constexpr (kColumnsFirst) {
                    v = blend_columns_first(p00, p10, p01, p11, b.fx, b.fy, ux, uy);
                } else {
                    v = blend_rows_first(p00, p10, p01, p11, b.fx, b.fy, ux, uy);
                }
                if constexpr (Type == type_u16) {
                    destination.store(k, i, saturate_u16(v));
                } else {
                    destination.store(k, i, v);
                }
            }
        }
    }
};

template <int32_t Type, int32_t L>
void coord_row_linear(QMV_COORD_PARAMS_linear) {
    if (n <= 0) return;
    const LinearBlend<Type, L> blend(src, srcStep, dst);
    for (int32_t i = 0; i < n - 1; ++i) blend.template pixel<true, false>(i, block_at(xs[i], ys[i], xMax, yMax));
    // The last pixel of the call: the 1ch weight form goes columns first.
    blend.template pixel<true, true>(n - 1, block_at(xs[n - 1], ys[n - 1], xMax, yMax));
}

// A pixel outside the rectangle reads nothing and keeps its destination
// samples. (xHi, yHi) is the edge of the block as well.
template <int32_t Type, int32_t L>
void coord_row_linear_bounded(QMV_COORD_PARAMS_linear_bounded) {
    if (n <= 0) return;  // before the plane arrays are read
    const LinearBlend<Type, L> blend(src, srcStep, dst);
    const SourceRectangle rectangle(xLo, yLo, xHi, yHi);
    for (int32_t i = 0; i < n; ++i) {
        const float x = xs[i];
        const float y = ys[i];
        if (rectangle.holds(x, y)) blend.template pixel<false, false>(i, block_at(x, y, xHi, yHi));
    }
}

}  // namespace

#define QMV_DEFINE_COORD_ROW(kind, type, layout)                               \
    void coord_row_##kind##_##type##_##layout(QMV_COORD_PARAMS_##kind) {       \
        coord_row_##kind<type_##type, layout_##layout>(QMV_COORD_ARGS_##kind); \
    }
QMV_COORD_FORMATS(QMV_DEFINE_COORD_ROW, linear)
QMV_COORD_FORMATS(QMV_DEFINE_COORD_ROW, linear_bounded)
#undef QMV_DEFINE_COORD_ROW

QMV_BUILD_END
