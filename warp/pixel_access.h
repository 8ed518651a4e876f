// Pixel addressing shared by the row kernels of one build.
//
// Layout<L> tells how many samples a pixel holds in memory, how many of them
// a kernel writes (3of4ch leaves the fourth alone) and whether the image is
// planar, from the layout list of warp/pixel_formats.h. SourcePixels and
// DestinationRow reach sample c of a pixel through byte offsets in ptrdiff_t
// and memcpy, the same way for every layout, so a kernel body is written
// once for all six.
#ifndef QMV_WARP_PIXEL_ACCESS_H
#define QMV_WARP_PIXEL_ACCESS_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "warp/build.h"
#include "warp/contract.h"

QMV_BUILD_BEGIN

// The word a pixel of three samples (3, 6 or 12 bytes) moves as where its
// neighbour leaves room: the next power of two. Other sizes move as they
// are.
constexpr int32_t wide_pixel_word(int32_t bytes) {
    return bytes == 3 ? 4 : bytes == 6 ? 8 : bytes == 12 ? 16 : bytes;
}

template <int32_t L>
struct Layout {
    static_assert(L >= 0 && L < kLayoutCount, "unknown layout");
    static constexpr bool kPlanar = is_planar_layout(L);
    static constexpr int32_t kPlanes = kPlanar ? pixel_samples(L) : 1;
    // Samples of one pixel in an interleaved row (1 for planar layouts).
    static constexpr int32_t kSamplesPerPixel = kPlanar ? 1 : pixel_samples(L);
    // Samples a kernel computes and writes per pixel.
    static constexpr int32_t kChannels = written_samples(L);
};

// Read-only view of a source image: the address of pixel (0, 0) or the
// array of plane addresses, and the shared row step.
template <class T, int32_t L>
struct SourcePixels {
    using Lay = Layout<L>;
    const unsigned char* plane[Lay::kPlanes];
    ptrdiff_t step;

    SourcePixels(const void* src, int32_t srcStep) : step(srcStep) {
        if constexpr (Lay::kPlanar) {
            const void* const* planes = static_cast<const void* const*>(src);
            for (int32_t p = 0; p < Lay::kPlanes; ++p) plane[p] = static_cast<const unsigned char*>(planes[p]);
        } else {
            plane[0] = static_cast<const unsigned char*>(src);
        }
    }

    // Byte address of sample c of pixel (i, j).
    const unsigned char* at(int32_t c, ptrdiff_t i, ptrdiff_t j) const {
        if constexpr (Lay::kPlanar) {
            return plane[c] + j * step + i * static_cast<ptrdiff_t>(sizeof(T));
        } else {
            return plane[0] + j * step + (i * Lay::kSamplesPerPixel + c) * static_cast<ptrdiff_t>(sizeof(T));
        }
    }

    T load(int32_t c, ptrdiff_t i, ptrdiff_t j) const {
        T value;
        memcpy(&value, at(c, i, j), sizeof(T));
        return value;
    }
};

// The destination row being filled: its address (or one per plane), moved
// down by the row step after every row. The caller's plane array is copied,
// never written.
template <class T, int32_t L>
struct DestinationRow {
    using Lay = Layout<L>;
    unsigned char* plane[Lay::kPlanes];

    explicit DestinationRow(void* dst) {
        if constexpr (Lay::kPlanar) {
            void* const* planes = static_cast<void* const*>(dst);
            for (int32_t p = 0; p < Lay::kPlanes; ++p) plane[p] = static_cast<unsigned char*>(planes[p]);
        } else {
            plane[0] = static_cast<unsigned char*>(dst);
        }
    }

    unsigned char* at(int32_t c, ptrdiff_t x) const {
        if constexpr (Lay::kPlanar) {
            return plane[c] + x * static_cast<ptrdiff_t>(sizeof(T));
        } else {
            return plane[0] + (x * Lay::kSamplesPerPixel + c) * static_cast<ptrdiff_t>(sizeof(T));
        }
    }

    void store(int32_t c, ptrdiff_t x, T value) const { memcpy(at(c, x), &value, sizeof(T)); }

    void next_row(int32_t dstStep) {
        for (int32_t p = 0; p < Lay::kPlanes; ++p) plane[p] += dstStep;
    }
};

QMV_BUILD_END

#endif  // QMV_WARP_PIXEL_ACCESS_H
