// This build's right-angle copy kernels and their two tables.
//
//   rotate180_*        the block read backwards from its last pixel
//   transpose_block_*  destination row i = source column i * dir, walked
//                      along successive source rows
//   rotate90_*         transpose_block over cache-sized tiles of the block
//   planar members     the 1ch copy of the sample type, once per plane
//
// Every kernel is a pure byte move: samples travel as raw bits (floats
// arrive bit for bit), in whatever order and width is fastest, and 3of4ch
// never writes a fourth sample. Three ways of moving pixels:
//
//   lanes   pixels that fill 1, 2, 4 or 8 bytes (u8 1ch, u16 1ch, f32 1ch
//           and u8 4ch, f64 1ch and u16 4ch) travel as the lanes of 16-byte
//           registers: a square of n x n pixels (n = 16 / pixel bytes) is
//           transposed by log2(n) rounds of interleaves, and a turn by 180
//           degrees reverses the lanes of one register. The last square of
//           a row or column is moved back to end at the block's edge, so it
//           covers some pixels twice with the same bytes.
//   wide    3ch pixels of 3, 6 or 12 bytes move as one word of 4, 8 or 16
//           bytes whenever the bytes past the pixel belong to the block: the
//           extra bytes read come from the next source pixel, those written
//           land on the next destination pixel of the row, which is written
//           after it. The block's last column, and the source column with no
//           neighbour inside the block, move exactly.
//   exact   everything else (3of4ch, the wider 3ch and 4ch pixels, blocks
//           narrower than one square): one memcpy of the samples a pixel
//           carries, which the compiler turns into plain word moves.
//
// rotate90 walks the block in tall, narrow tiles: about kTileRows
// destination rows by one square (or four pixels), band after band, each
// band from the left. A tile reads a few source rows in long runs and
// writes 16 bytes or so to each of its destination rows, whose lines the
// next tiles of the band complete while they are still cached.
//
// u8 3ch has squares of its own from SSSE3 on (pshufb spreads four pixels
// to 32-bit lanes and packs them back), and turns by 180 degrees five
// pixels per register.
#include "warp/dispatch/right_angle_kernels.h"

#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

#include "warp/build.h"
#include "warp/pixel_access.h"
#include "warp/pixel_formats.h"
#include "warp/slot_table.h"
#include "warp/u8_lanes.h"

QMV_BUILD_BEGIN

namespace {

// Destination rows of a rotate90 tile (about; the rows are cut evenly).
// Each destination row of a tile lies on a page of its own, and all of
// them must stay in the translation buffer and their lines in the
// second-level cache until the tiles to the right have filled the lines;
// the source rows are read in runs of this many pixels.
constexpr int32_t kTileRows = 512;

template <class T, int32_t L>
struct PixelMove {
    using Lay = Layout<L>;
    // Bytes from one pixel to the next (an address step), and the bytes a
    // copy writes.
    static constexpr ptrdiff_t kPitch = Lay::kSamplesPerPixel * static_cast<ptrdiff_t>(sizeof(T));
    static constexpr size_t kCopied = Lay::kChannels * sizeof(T);
    // Pixel bytes of a lane, and pixels per 16-byte register; 0 when the
    // format does not move in lanes.
    static constexpr int32_t kLane =
        kCopied == static_cast<size_t>(kPitch) && (kPitch == 1 || kPitch == 2 || kPitch == 4 || kPitch == 8)
            ? static_cast<int32_t>(kPitch)
            : 0;
    static constexpr int32_t kLanes = kLane ? 16 / kLane : 0;
    // The word a 3ch pixel moves as, when its neighbour allows; 0 for none.
    static constexpr int32_t kWide = L == layout_3ch && kPitch < 16 ? wide_pixel_word(static_cast<int32_t>(kPitch)) : 0;
    // Destination columns of a rotate90 tile: one square of lanes, at
    // least four pixels.
    static constexpr int32_t kTileColumns = kLanes > 4 ? kLanes : 4;
};

inline __m128i load16(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store16(unsigned char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

template <int32_t kLane>
inline __m128i interleave_low(__m128i a, __m128i b) {
    if constexpr (kLane == 1) {
        return _mm_unpacklo_epi8(a, b);
    } else if constexpr (kLane == 2) {
        return _mm_unpacklo_epi16(a, b);
    } else if constexpr (kLane == 4) {
        return _mm_unpacklo_epi32(a, b);
    } else {
        return _mm_unpacklo_epi64(a, b);
    }
}

template <int32_t kLane>
inline __m128i interleave_high(__m128i a, __m128i b) {
    if constexpr (kLane == 1) {
        return _mm_unpackhi_epi8(a, b);
    } else if constexpr (kLane == 2) {
        return _mm_unpackhi_epi16(a, b);
    } else if constexpr (kLane == 4) {
        return _mm_unpackhi_epi32(a, b);
    } else {
        return _mm_unpackhi_epi64(a, b);
    }
}

// Transposes the n x n lanes of v[0..n): afterwards v[k] holds lane k of
// every register, in register order. One round takes (register r, lane c)
// to (register 2 (r mod n/2) + c div n/2, lane 2 (c mod n/2) + r div n/2):
// the bits of r and c, written one after the other, turn by one place, so
// log2(n) rounds swap r and c.
template <int32_t kLane>
inline void transpose_lanes(__m128i* v) {
    constexpr int32_t n = 16 / kLane;
    for (int32_t round = 1; round < n; round *= 2) {
        __m128i t[n];
        for (int32_t m = 0; m < n / 2; ++m) {
            t[2 * m] = interleave_low<kLane>(v[m], v[m + n / 2]);
            t[2 * m + 1] = interleave_high<kLane>(v[m], v[m + n / 2]);
        }
        for (int32_t m = 0; m < n; ++m) v[m] = t[m];
    }
}

// The lanes of v in the opposite order.
template <int32_t kLane>
inline __m128i reverse_lanes(__m128i v) {
    if constexpr (kLane == 8) return _mm_shuffle_epi32(v, 0x4E);
    if constexpr (kLane == 1) {
#if defined(__SSSE3__)
        return _mm_shuffle_epi8(v, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
#endif
    }
    v = _mm_shuffle_epi32(v, 0x1B);
    if constexpr (kLane == 4) return v;
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
    if constexpr (kLane == 2) return v;
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

// One square of n x n pixels: destination row i from source column i * Dir.
template <int32_t kLane, int32_t Dir>
inline void transpose_square(const unsigned char* s, unsigned char* d, ptrdiff_t srcStep, ptrdiff_t dstStep) {
    constexpr int32_t n = 16 / kLane;
    __m128i v[n];
    // Dir -1 reads the n columns that end at the start column.
    const unsigned char* first = Dir > 0 ? s : s - (n - 1) * kLane;
    for (int32_t j = 0; j < n; ++j) v[j] = load16(first + j * srcStep);
    transpose_lanes<kLane>(v);
    for (int32_t i = 0; i < n; ++i) store16(d + i * dstStep, v[Dir > 0 ? i : n - 1 - i]);
}

// The squares of a block at least n x n: the last row and column of
// squares end at the block's edges.
template <int32_t kLane, int32_t Dir>
void transpose_squares(const unsigned char* src, unsigned char* dst, int32_t rows, int32_t cols, ptrdiff_t srcStep,
                       ptrdiff_t dstStep) {
    constexpr int32_t n = 16 / kLane;
    for (int32_t i = 0; i < rows; i += n) {
        const int32_t si = i < rows - n ? i : rows - n;
        for (int32_t j = 0; j < cols; j += n) {
            const int32_t sj = j < cols - n ? j : cols - n;
            transpose_square<kLane, Dir>(src + sj * srcStep + static_cast<ptrdiff_t>(si) * Dir * kLane,
                                         dst + si * dstStep + static_cast<ptrdiff_t>(sj) * kLane, srcStep, dstStep);
        }
    }
}

template <class T, int32_t L>
void transpose_exact(const unsigned char* src, unsigned char* dst, int32_t rows, int32_t cols, ptrdiff_t srcStep,
                     ptrdiff_t dstStep, int32_t dir) {
    using P = PixelMove<T, L>;
    const ptrdiff_t column_step = static_cast<ptrdiff_t>(dir) * P::kPitch;
    for (int32_t i = 0; i < rows; ++i) {
        const unsigned char* s = src + i * column_step;
        unsigned char* d = dst + i * dstStep;
        for (int32_t j = 0; j < cols; ++j) memcpy(d + j * P::kPitch, s + j * srcStep, P::kCopied);
    }
}

// 3ch in wide words: the destination row whose source column has no right
// neighbour in the block, and every row's last pixel, move exactly.
template <class T, int32_t L, int32_t Dir>
void transpose_wide(const unsigned char* src, unsigned char* dst, int32_t rows, int32_t cols, ptrdiff_t srcStep,
                    ptrdiff_t dstStep) {
    using P = PixelMove<T, L>;
    const int32_t exact_row = Dir > 0 ? rows - 1 : 0;
    for (int32_t i = 0; i < rows; ++i) {
        const unsigned char* s = src + static_cast<ptrdiff_t>(i) * Dir * P::kPitch;
        unsigned char* d = dst + i * dstStep;
        int32_t j = 0;
        if (i != exact_row) {
            for (; j < cols - 1; ++j) memcpy(d + j * P::kPitch, s + j * srcStep, P::kWide);
        }
        for (; j < cols; ++j) memcpy(d + j * P::kPitch, s + j * srcStep, P::kCopied);
    }
}

#if defined(__SSSE3__)
// u8 3ch in squares of 4 x 4 pixels: each source row's four pixels are
// spread to 32-bit lanes, the lanes transposed, and each destination row's
// four pixels packed back into 12 bytes. A square reads and writes 16
// bytes per row where the 4 bytes past its 12 lie inside the block: past
// the source pixels when two more source columns follow in the block
// (Dir -1 reads the 4 bytes before them instead, from the columns of the
// next destination rows), past the destination pixels when two more
// destination pixels follow in the row; those are written later.
template <int32_t Dir>
inline void transpose_u8_3ch_square(const unsigned char* s, unsigned char* d, ptrdiff_t srcStep, ptrdiff_t dstStep,
                                    bool wide_load, bool wide_store) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i spread_after_4 = _mm_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    // The pixel of the lowest address: the start column, or three columns
    // to its left.
    const unsigned char* first = Dir > 0 ? s : s - 9;
    __m128i v[4];
    for (int32_t j = 0; j < 4; ++j) {
        const unsigned char* row = first + j * srcStep;
        if (wide_load) {
            v[j] = Dir > 0 ? _mm_shuffle_epi8(load16(row), spread) : _mm_shuffle_epi8(load16(row - 4), spread_after_4);
        } else {
            uint32_t last;
            memcpy(&last, row + 8, 4);
            const __m128i bytes = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row)),
                                                     _mm_cvtsi32_si128(static_cast<int>(last)));
            v[j] = _mm_shuffle_epi8(bytes, spread);
        }
    }
    transpose_lanes<4>(v);
    for (int32_t i = 0; i < 4; ++i) {
        const __m128i packed = _mm_shuffle_epi8(v[Dir > 0 ? i : 3 - i], pack);
        unsigned char* out = d + i * dstStep;
        if (wide_store) {
            store16(out, packed);
        } else {
            u8_store12(out, packed);
        }
    }
}

// The squares of a block at least 4 x 4, the last row and column of
// squares moved back to end at the block's edges; destination columns in
// ascending order within each row of squares.
template <int32_t Dir>
void transpose_u8_3ch_squares(const unsigned char* src, unsigned char* dst, int32_t rows, int32_t cols,
                              ptrdiff_t srcStep, ptrdiff_t dstStep) {
    for (int32_t i = 0; i < rows; i += 4) {
        const int32_t si = i < rows - 4 ? i : rows - 4;
        const bool wide_load = si + 6 <= rows;
        for (int32_t j = 0; j < cols; j += 4) {
            const int32_t sj = j < cols - 4 ? j : cols - 4;
            transpose_u8_3ch_square<Dir>(src + sj * srcStep + static_cast<ptrdiff_t>(si) * Dir * 3,
                                         dst + si * dstStep + static_cast<ptrdiff_t>(sj) * 3, srcStep, dstStep,
                                         wide_load, sj + 6 <= cols);
        }
    }
}
#endif

template <class T, int32_t L, int32_t Dir>
void transpose_towards(const unsigned char* src, unsigned char* dst, int32_t rows, int32_t cols, ptrdiff_t srcStep,
                       ptrdiff_t dstStep) {
    using P = PixelMove<T, L>;
    if constexpr (P::kLane != 0) {
        if (rows >= P::kLanes && cols >= P::kLanes) {
            transpose_squares<P::kLane, Dir>(src, dst, rows, cols, srcStep, dstStep);
            return;
        }
    } else if constexpr (P::kWide != 0) {
#if defined(__SSSE3__)
        if constexpr (P::kPitch == 3) {
            if (rows >= 4 && cols >= 4) {
                transpose_u8_3ch_squares<Dir>(src, dst, rows, cols, srcStep, dstStep);
                return;
            }
        }
#endif
        transpose_wide<T, L, Dir>(src, dst, rows, cols, srcStep, dstStep);
        return;
    }
    transpose_exact<T, L>(src, dst, rows, cols, srcStep, dstStep, Dir);
}

template <class T, int32_t L>
void transpose_interleaved(const void* source, void* destination, int32_t rows, int32_t cols, int32_t srcStep,
                           int32_t dstStep, int32_t dir) {
    if (rows <= 0 || cols <= 0) return;
    const auto* src = static_cast<const unsigned char*>(source);
    auto* dst = static_cast<unsigned char*>(destination);
    if (dir == 1) {
        transpose_towards<T, L, 1>(src, dst, rows, cols, srcStep, dstStep);
    } else if (dir == -1) {
        transpose_towards<T, L, -1>(src, dst, rows, cols, srcStep, dstStep);
    } else {
        transpose_exact<T, L>(src, dst, rows, cols, srcStep, dstStep, dir);
    }
}

// rotate90 of an interleaved format, in tiles of about kTileRows
// destination rows by the format's kTileColumns: bands of rows cut evenly,
// each walked in tiles from the left, the last tile taking the columns
// that remain, so that no tile is narrower than a square when the block
// is not.
template <class T, int32_t L, RightAngleKernel transpose>
void rotate90_tiles(const void* source, void* destination, int32_t rows, int32_t cols, int32_t srcStep,
                    int32_t dstStep, int32_t dir) {
    using P = PixelMove<T, L>;
    if (rows <= 0 || cols <= 0) return;
    const auto* src = static_cast<const unsigned char*>(source);
    auto* dst = static_cast<unsigned char*>(destination);
    const int32_t bands = static_cast<int32_t>((static_cast<int64_t>(rows) + kTileRows - 1) / kTileRows);
    const int32_t col_tiles = cols / P::kTileColumns > 1 ? cols / P::kTileColumns : 1;
    for (int32_t band = 0; band < bands; ++band) {
        const int32_t i0 = static_cast<int32_t>(static_cast<int64_t>(rows) * band / bands);
        const int32_t i1 = static_cast<int32_t>(static_cast<int64_t>(rows) * (band + 1) / bands);
        const unsigned char* s = src + static_cast<ptrdiff_t>(i0) * dir * P::kPitch;
        unsigned char* d = dst + static_cast<ptrdiff_t>(i0) * dstStep;
        for (int32_t tile = 0; tile < col_tiles; ++tile) {
            const int32_t j0 = tile * P::kTileColumns;
            const int32_t tile_cols = tile == col_tiles - 1 ? cols - j0 : P::kTileColumns;
            transpose(s + static_cast<ptrdiff_t>(j0) * srcStep, d + static_cast<ptrdiff_t>(j0) * P::kPitch, i1 - i0,
                      tile_cols, srcStep, dstStep, dir);
        }
    }
}

#if defined(__SSSE3__)
// u8 3ch by 180 degrees, five pixels per register: destination pixels j ..
// j + 4 from the 15 bytes that end at source pixel j's last byte, read
// with the byte before them, which belongs to the source pixel of
// destination j + 5. The 16th byte stored lands on destination pixel
// j + 5, written next. Returns the first pixel left to the caller.
int32_t reverse_u8_3ch_fives(const unsigned char* s, unsigned char* d, int32_t cols) {
    const __m128i order = _mm_setr_epi8(13, 14, 15, 10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3, 0);
    int32_t j = 0;
    for (; j + 5 < cols; j += 5) {
        const __m128i v = load16(s - static_cast<ptrdiff_t>(j + 4) * 3 - 1);
        store16(d + static_cast<ptrdiff_t>(j) * 3, _mm_shuffle_epi8(v, order));
    }
    return j;
}
#endif

// One row by 180 degrees: destination pixel j from source pixel -j.
template <class T, int32_t L>
void reverse_row(const unsigned char* s, unsigned char* d, int32_t cols) {
    using P = PixelMove<T, L>;
    if constexpr (P::kLane != 0) {
        constexpr int32_t n = P::kLanes;
        if (cols >= n) {
            for (int32_t j = 0; j < cols; j += n) {
                const int32_t sj = j < cols - n ? j : cols - n;
                store16(d + static_cast<ptrdiff_t>(sj) * P::kLane,
                        reverse_lanes<P::kLane>(load16(s - static_cast<ptrdiff_t>(sj + n - 1) * P::kLane)));
            }
            return;
        }
    } else if constexpr (P::kWide != 0) {
        // Exact at both ends: source pixel 0 has no right neighbour in the
        // block, and the last destination pixel none after it.
        int32_t j = 0;
#if defined(__SSSE3__)
        if constexpr (P::kPitch == 3) j = reverse_u8_3ch_fives(s, d, cols);
#endif
        if (j == 0) {
            memcpy(d, s, P::kCopied);
            j = 1;
        }
        for (; j < cols - 1; ++j) memcpy(d + j * P::kPitch, s - j * P::kPitch, P::kWide);
        if (j < cols) memcpy(d + j * P::kPitch, s - j * P::kPitch, P::kCopied);
        return;
    }
    for (int32_t j = 0; j < cols; ++j) memcpy(d + j * P::kPitch, s - j * P::kPitch, P::kCopied);
}

template <class T, int32_t L>
void rotate180_interleaved(const void* source, void* destination, int32_t rows, int32_t cols, int32_t srcStep,
                           int32_t dstStep) {
    if (rows <= 0 || cols <= 0) return;
    const auto* src = static_cast<const unsigned char*>(source);
    auto* dst = static_cast<unsigned char*>(destination);
    for (int32_t i = 0; i < rows; ++i) {
        reverse_row<T, L>(src - static_cast<ptrdiff_t>(i) * srcStep, dst + static_cast<ptrdiff_t>(i) * dstStep, cols);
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
        rotate90_tiles<T, L, &transpose_interleaved<T, L>>(source, destination, rows, cols, srcStep, dstStep, dir);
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
