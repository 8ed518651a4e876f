// Nearest-neighbour coordinate-array row kernels, with and without the
// source-rectangle test:
//   coord_row_nearest<Type, L>          the kind without a test
//   coord_row_nearest_bounded<Type, L>  the kind with the rectangle test
//   coord_row_nearest{,_bounded}_<type>_<layout>, 36 named members
//
// Pixel i copies source pixel (nearest(xs[i]), nearest(ys[i])), halves to
// even, to destination pixel i. Samples travel as raw bytes, never through
// a float register, so an f32 NaN keeps its payload and -0.0 its sign. The
// 3of4ch members neither read nor write the fourth sample.
#include "warp/coords/coord_rows.h"

#include <string.h>

#include "warp/build.h"
#include "warp/coords/coord_pixels.h"

QMV_BUILD_BEGIN

namespace {

template <int32_t Type, int32_t L>
struct NearestCopy {
    using T = typename SampleOf<Type>::type;
    using Lay = Layout<L>;
    SourcePixels<T, L> source;
    DestinationRow<T, L> destination;

    NearestCopy(const void* src, int32_t srcStep, void* dst) : source(src, srcStep), destination(dst) {}

    void pixel(ptrdiff_t i, int32_t column, int32_t row) const {
        if constexpr (Lay::kPlanar) {
            for (int32_t p = 0; p < Lay::kPlanes; ++p)
                memcpy(destination.at(p, i), source.at(p, column, row), sizeof(T));
        } else {
            memcpy(destination.at(0, i), source.at(0, column, row), sizeof(T) * Lay::kChannels);
        }
    }
};

// The caller keeps the nearest integer of every coordinate inside the
// source: nothing here can check it.
template <int32_t Type, int32_t L>
void coord_row_nearest(QMV_COORD_PARAMS_nearest) {
    if (n <= 0) return;  // before the plane arrays are read
    const NearestCopy<Type, L> copy(src, srcStep, dst);
    for (int32_t i = 0; i < n; ++i) copy.pixel(i, nearest_index(xs[i]), nearest_index(ys[i]));
}

// A pixel outside the rectangle keeps its destination samples.
template <int32_t Type, int32_t L>
void coord_row_nearest_bounded(QMV_COORD_PARAMS_nearest_bounded) {
    if (n <= 0) return;
    const NearestCopy<Type, L> copy(src, srcStep, dst);
    const SourceRectangle rectangle(xLo, yLo, xHi, yHi);
    for (int32_t i = 0; i < n; ++i) {
        const float x = xs[i];
        const float y = ys[i];
        if (rectangle.holds(x, y)) copy.pixel(i, nearest_index(x), nearest_index(y));
    }
}

}  // namespace

#define QMV_DEFINE_COORD_ROW(kind, type, layout)                               \
    void coord_row_##kind##_##type##_##layout(QMV_COORD_PARAMS_##kind) {       \
        coord_row_##kind<type_##type, layout_##layout>(QMV_COORD_ARGS_##kind); \
    }
QMV_COORD_FORMATS(QMV_DEFINE_COORD_ROW, nearest)
QMV_COORD_FORMATS(QMV_DEFINE_COORD_ROW, nearest_bounded)
#undef QMV_DEFINE_COORD_ROW

QMV_BUILD_END
