// This build's right-angle copy kernels and their two tables.
//
//   rotate180_*        the block read backwards from its last pixel
//   transpose_block_*  destination row i = source column i * dir, walked
//                      along successive source rows
//   rotate90_*         transpose_block over strips of destination columns
//   planar members     the 1ch copy of the sample type, once per plane
//
// A pixel is moved as raw bytes with one memcpy of the samples it carries
// (the first three of a 3of4ch pixel), so floats arrive bit for bit and the
// compiler emits plain word moves whatever the alignment. The transposing
// copies work in strips of 32 destination columns (1ch) or 16 (3ch, 3of4ch,
// 4ch): one strip reads that many source rows side by side, which stay in
// the cache while the strip walks along them.
#include "warp/dispatch/right_angle_kernels.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "warp/build.h"
#include "warp/pixel_access.h"
#include "warp/pixel_formats.h"
#include "warp/slot_table.h"

QMV_BUILD_BEGIN

namespace {

template <class T, int32_t L>
struct PixelCopy {
    using Lay = Layout<L>;
    // Bytes from one pixel to the next, and the bytes a copy writes.
    static constexpr ptrdiff_t kPitch = Lay::kSamplesPerPixel * static_cast<ptrdiff_t>(sizeof(T));
    static constexpr size_t kCopied = Lay::kChannels * sizeof(T);
    // Destination columns per transposing pass.
    static constexpr int32_t kStrip = L == layout_1ch ? 32 : 16;
};

template <class T, int32_t L>
void rotate180_interleaved(const void* source, void* destination, int32_t rows, int32_t cols, int32_t srcStep,
                           int32_t dstStep) {
    using P = PixelCopy<T, L>;
    if (rows <= 0 || cols <= 0) return;
    const auto* src = static_cast<const unsigned char*>(source);
    auto* dst = static_cast<unsigned char*>(destination);
    for (int32_t i = 0; i < rows; ++i) {
        const unsigned char* s = src - static_cast<ptrdiff_t>(i) * srcStep;
        unsigned char* d = dst + static_cast<ptrdiff_t>(i) * dstStep;
        for (int32_t j = 0; j < cols; ++j) memcpy(d + j * P::kPitch, s - j * P::kPitch, P::kCopied);
    }
}

template <class T, int32_t L>
void transpose_interleaved(const void* source, void* destination, int32_t rows, int32_t cols, int32_t srcStep,
                           int32_t dstStep, int32_t dir) {
    using P = PixelCopy<T, L>;
    if (rows <= 0 || cols <= 0) return;
    const auto* src = static_cast<const unsigned char*>(source);
    auto* dst = static_cast<unsigned char*>(destination);
    const ptrdiff_t column_step = static_cast<ptrdiff_t>(dir) * P::kPitch;
    for (int32_t i = 0; i < rows; ++i) {
        const unsigned char* s = src + i * column_step;
        unsigned char* d = dst + static_cast<ptrdiff_t>(i) * dstStep;
        for (int32_t j = 0; j < cols; ++j) {
            memcpy(d + j * P::kPitch, s + static_cast<ptrdiff_t>(j) * srcStep, P::kCopied);
        }
    }
}

// rotate90 of an interleaved format: full strips, then one call for the
// columns that remain.
template <class T, int32_t L, RightAngleKernel transpose>
void rotate90_strips(const void* source, void* destination, int32_t rows, int32_t cols, int32_t srcStep,
                     int32_t dstStep, int32_t dir) {
    using P = PixelCopy<T, L>;
    // Also keeps cols - strip width from overflowing for the most negative cols.
    if (rows <= 0 || cols <= 0) return;
    const auto* src = static_cast<const unsigned char*>(source);
    auto* dst = static_cast<unsigned char*>(destination);
    int32_t c0 = 0;
    for (; c0 <= cols - P::kStrip; c0 += P::kStrip) {
        transpose(src + static_cast<ptrdiff_t>(c0) * srcStep, dst + c0 * P::kPitch, rows, P::kStrip, srcStep,
                  dstStep, dir);
    }
    if (c0 < cols) {
        transpose(src + static_cast<ptrdiff_t>(c0) * srcStep, dst + c0 * P::kPitch, rows, cols - c0, srcStep,
                  dstStep, dir);
    }
}

// A planar member: the 1ch member on every plane, planes in order.
template <int32_t L, RightAngleKernel one_plane>
void per_plane(const void* source, void* destination, int32_t rows, int32_t cols, int32_t srcStep,
               int32_t dstStep, int32_t dir) {
    const auto* src_planes = static_cast<const void* const*>(source);
    auto* dst_planes = static_cast<void* const*>(destination);
    for (int32_t p = 0; p < Layout<L>::kPlanes; ++p) {
        one_plane(src_planes[p], dst_planes[p], rows, cols, srcStep, dstStep, dir);
    }
}

template <class T, int32_t L>
void rotate180_kernel(const void* source, void* destination, int32_t rows, int32_t cols, int32_t srcStep,
                      int32_t dstStep, int32_t dir) {
    if constexpr (Layout<L>::kPlanar) {
        per_plane<L, &rotate180_kernel<T, layout_1ch>>(source, destination, rows, cols, srcStep, dstStep, dir);
    } else {
        rotate180_interleaved<T, L>(source, destination, rows, cols, srcStep, dstStep);
    }
}

template <class T, int32_t L>
void rotate90_kernel(const void* source, void* destination, int32_t rows, int32_t cols, int32_t srcStep,
                     int32_t dstStep, int32_t dir) {
    if constexpr (Layout<L>::kPlanar) {
        per_plane<L, &rotate90_kernel<T, layout_1ch>>(source, destination, rows, cols, srcStep, dstStep, dir);
    } else {
        rotate90_strips<T, L, &transpose_interleaved<T, L>>(source, destination, rows, cols, srcStep, dstStep,
                                                            dir);
    }
}

}  // namespace

#define QMV_DEFINE_TRANSPOSE(unused, sample, layout)                                                            \
    void transpose_block_##sample##_##layout(const void* source, void* destination, int32_t rows, int32_t cols, \
                                             int32_t srcStep, int32_t dstStep, int32_t dir) {                   \
        transpose_interleaved<SampleOf<type_##sample>::type, layout_##layout>(source, destination, rows, cols,  \
                                                                              srcStep, dstStep, dir);           \
    }
QMV_INTERLEAVED_FORMATS(QMV_DEFINE_TRANSPOSE, ~)
#undef QMV_DEFINE_TRANSPOSE

// One expansion of the format list: each format's two kernels and their
// slots in the two tables.
struct Rotate180Slots;
struct Rotate90Slots;
#define QMV_DEFINE_RIGHT_ANGLE(unused, sample, layout)                                                    \
    void rotate180_##sample##_##layout(const void* source, void* destination, int32_t rows, int32_t cols, \
                                       int32_t srcStep, int32_t dstStep, int32_t dir) {                   \
        rotate180_kernel<SampleOf<type_##sample>::type, layout_##layout>(source, destination, rows, cols, \
                                                                         srcStep, dstStep, dir);          \
    }                                                                                                     \
    void rotate90_##sample##_##layout(const void* source, void* destination, int32_t rows, int32_t cols,  \
                                      int32_t srcStep, int32_t dstStep, int32_t dir) {                    \
        rotate90_kernel<SampleOf<type_##sample>::type, layout_##layout>(source, destination, rows, cols,  \
                                                                        srcStep, dstStep, dir);           \
    }                                                                                                     \
    template <>                                                                                           \
    struct TableSlot<Rotate180Slots, right_angle_slot(type_##sample, layout_##layout)> {                  \
        static constexpr RightAngleKernel kernel = &rotate180_##sample##_##layout;                        \
    };                                                                                                    \
    template <>                                                                                           \
    struct TableSlot<Rotate90Slots, right_angle_slot(type_##sample, layout_##layout)> {                   \
        static constexpr RightAngleKernel kernel = &rotate90_##sample##_##layout;                         \
    };
QMV_PIXEL_FORMATS(QMV_DEFINE_RIGHT_ANGLE, ~)
#undef QMV_DEFINE_RIGHT_ANGLE

constexpr const RightAngleKernel (&rotate180_table)[kRightAngleKernelCount] =
    FilledTable<Rotate180Slots, RightAngleKernel, kRightAngleKernelCount>::entries;
constexpr const RightAngleKernel (&rotate90_table)[kRightAngleKernelCount] =
    FilledTable<Rotate90Slots, RightAngleKernel, kRightAngleKernelCount>::entries;

static_assert(rotate180_table[0] == &rotate180_u8_1ch && rotate90_table[9] == &rotate90_f32_3pl &&
                  rotate180_table[23] == &rotate180_f64_4pl,
              "slot 6 * type_group + layout");

QMV_BUILD_END
