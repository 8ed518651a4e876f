// One build of the column maps' inner loops (see sheared_sums.h); compiled
// once per instruction-set level, everything inside the build's namespace.
#include "skew/sheared_sums.h"

#include <emmintrin.h>
#include <string.h>

#include "warp/build.h"

QMV_BUILD_BEGIN
namespace {

__m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Set bits of every byte.
__m128i bit_counts(__m128i x) {
    const __m128i m55 = _mm_set1_epi8(0x55), m33 = _mm_set1_epi8(0x33), m0f = _mm_set1_epi8(0x0F);
    __m128i t = _mm_sub_epi8(x, _mm_and_si128(_mm_srli_epi16(x, 1), m55));
    t = _mm_add_epi8(_mm_and_si128(t, m33), _mm_and_si128(_mm_srli_epi16(t, 2), m33));
    return _mm_and_si128(_mm_add_epi8(t, _mm_srli_epi16(t, 4)), m0f);
}

// Sums of kSumBlockRows rows in byte lanes.
struct ByteSums {
    __m128i v[kSumVectors];

    ByteSums() {
#pragma GCC unroll 8
        for (int32_t r = 0; r < kSumVectors; ++r) v[r] = _mm_setzero_si128();
    }
    template <bool kMasked>
    void add_columns(const uint8_t* base, const ptrdiff_t* offsets, int32_t l0, int32_t l1);
    // Where the shear steps inside a byte: + the count of its first k even
    // columns at `before`, - the same at `after`.
    void add_step(const uint8_t* before, const uint8_t* after, int32_t k) {
        const __m128i field = _mm_set1_epi8(static_cast<char>(kFirstEvenMask[k]));
        const __m128i shift = _mm_cvtsi32_si128(kFirstEvenShift[k]);
#pragma GCC unroll 8
        for (int32_t r = 0; r < kSumVectors; ++r) {
            const __m128i b = _mm_and_si128(_mm_srl_epi16(load(before + kVectorLanes * r), shift), field);
            const __m128i a = _mm_and_si128(_mm_srl_epi16(load(after + kVectorLanes * r), shift), field);
            v[r] = _mm_add_epi8(v[r], _mm_sub_epi8(b, a));
        }
    }
    // out[0 .. kSumBlockRows) += the sums, in 16 bits.
    void widen_into(uint16_t* out) const {
        const __m128i zero = _mm_setzero_si128();
#pragma GCC unroll 8
        for (int32_t r = 0; r < kSumVectors; ++r) {
            __m128i* o = reinterpret_cast<__m128i*>(out + kVectorLanes * r);
            _mm_storeu_si128(o, _mm_add_epi16(_mm_loadu_si128(o), _mm_unpacklo_epi8(v[r], zero)));
            _mm_storeu_si128(o + 1, _mm_add_epi16(_mm_loadu_si128(o + 1), _mm_unpackhi_epi8(v[r], zero)));
        }
    }
};

// Columns l0 to l1 - 1 at base + offsets[l], the even counts' bits 0-2 only
// when kMasked. On its own, out of line: inlined into the loops around it,
// the compiler copies every sum to another register after each add.
template <bool kMasked>
__attribute__((noinline)) void ByteSums::add_columns(const uint8_t* base, const ptrdiff_t* offsets, int32_t l0,
                                                     int32_t l1) {
    const __m128i mask = _mm_set1_epi8(static_cast<char>(kEvenCountMask));
    __m128i s[kSumVectors];
#pragma GCC unroll 8
    for (int32_t r = 0; r < kSumVectors; ++r) s[r] = v[r];
    for (int32_t l = l0; l < l1; ++l) {
        const uint8_t* p = base + offsets[l];
#pragma GCC unroll 8
        for (int32_t r = 0; r < kSumVectors; ++r) {
            const __m128i x = load(p + kVectorLanes * r);
            s[r] = _mm_add_epi8(s[r], kMasked ? _mm_and_si128(x, mask) : x);
        }
    }
#pragma GCC unroll 8
    for (int32_t r = 0; r < kSumVectors; ++r) v[r] = s[r];
}

// 16 rows of 16 bytes turned into 16 columns of 16 rows: rows[i] holds the
// bytes of row bit_reversed(i) on entry, and out[c] gets column c.
void transpose16(const __m128i* rows, __m128i* out) {
    __m128i a[16], b[16];
    for (int32_t i = 0; i < 16; ++i) a[i] = rows[i];
    for (int32_t i = 0; i < 8; ++i) {
        b[2 * i] = _mm_unpacklo_epi8(a[i], a[i + 8]);
        b[2 * i + 1] = _mm_unpackhi_epi8(a[i], a[i + 8]);
    }
    for (int32_t i = 0; i < 8; ++i) {
        a[2 * i] = _mm_unpacklo_epi16(b[i], b[i + 8]);
        a[2 * i + 1] = _mm_unpackhi_epi16(b[i], b[i + 8]);
    }
    for (int32_t i = 0; i < 8; ++i) {
        b[2 * i] = _mm_unpacklo_epi32(a[i], a[i + 8]);
        b[2 * i + 1] = _mm_unpackhi_epi32(a[i], a[i + 8]);
    }
    for (int32_t i = 0; i < 8; ++i) {
        out[2 * i] = _mm_unpacklo_epi64(b[i], b[i + 8]);
        out[2 * i + 1] = _mm_unpackhi_epi64(b[i], b[i + 8]);
    }
}

constexpr int32_t kBitReversed[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};

// 16 bytes of page row y from byte column l on (0 outside the page's rows
// and past its last byte column).
__m128i page_bytes(const PageRows& page, int32_t columns, int32_t y, int32_t l) {
    if (y < 0 || y >= page.height) return _mm_setzero_si128();
    const uint8_t* row = page.data + static_cast<ptrdiff_t>(y) * page.stride + l;
    if (l + kVectorLanes <= columns) return load(row);
    uint8_t part[kVectorLanes] = {};
    memcpy(part, row, static_cast<size_t>(columns - l));
    return load(part);
}

}  // namespace

void fill_column_maps(const PageRows& page, const ColumnMaps& m) {
    const ptrdiff_t step = m.column_step;
    // The margins, and the extra zero column after the last.
    uint8_t* const maps[kColumnMapCount] = {m.counts, m.even_counts};
    for (uint8_t* map : maps) {
        for (int32_t l = 0; l < m.columns; ++l) {
            uint8_t* column = map + l * step;
            memset(column, 0, static_cast<size_t>(m.margin - 1));
            memset(column + m.margin + m.height, 0, static_cast<size_t>(step - m.margin - m.height));
        }
        memset(map + m.columns * step, 0, static_cast<size_t>(step));
    }

    const __m128i one = _mm_set1_epi8(1);
    // Transition r (r = 0 .. height) is page row r XOR page row r-1 and goes
    // to map row M - 1 + r; the count image leaves row M - 1 at 0. Down one
    // group of 16 byte columns at a time, so that every column is written
    // in order.
    const __m128i counted = _mm_set1_epi8(-1);
    const __m128i first_counted = _mm_setr_epi8(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    for (int32_t l0 = 0; l0 < m.columns; l0 += kVectorLanes) {
        const int32_t n = m.columns - l0 < kVectorLanes ? m.columns - l0 : kVectorLanes;
        for (int32_t r0 = 0; r0 <= m.height; r0 += kVectorLanes) {
            // Transition r0 + k goes to rows[kBitReversed[k]] (the reversal
            // is its own inverse).
            __m128i rows[kVectorLanes], cols[kVectorLanes];
            if (r0 >= 1 && r0 + kVectorLanes <= m.height && n == kVectorLanes) {
                const uint8_t* p = page.data + static_cast<ptrdiff_t>(r0 - 1) * page.stride + l0;
                __m128i above = load(p);
                for (int32_t k = 0; k < kVectorLanes; ++k) {
                    p += page.stride;
                    const __m128i row = load(p);
                    rows[kBitReversed[k]] = _mm_xor_si128(row, above);
                    above = row;
                }
            } else {
                __m128i above = page_bytes(page, m.columns, r0 - 1, l0);
                for (int32_t k = 0; k < kVectorLanes; ++k) {
                    const __m128i row = page_bytes(page, m.columns, r0 + k, l0);
                    rows[kBitReversed[k]] = _mm_xor_si128(row, above);
                    above = row;
                }
            }
            transpose16(rows, cols);
            const __m128i keep = r0 == 0 ? first_counted : counted;
            for (int32_t c = 0; c < n; ++c) {
                const ptrdiff_t at = (l0 + c) * step + m.margin - 1 + r0;
                const __m128i e = cols[c];
                store(m.counts + at, _mm_and_si128(bit_counts(e), keep));
                // The even columns' bits 7, 5, 3, 1, one by one.
                const __m128i p1 = _mm_and_si128(_mm_srli_epi16(e, 7), one);
                const __m128i p2 = _mm_add_epi8(p1, _mm_and_si128(_mm_srli_epi16(e, 5), one));
                const __m128i p3 = _mm_add_epi8(p2, _mm_and_si128(_mm_srli_epi16(e, 3), one));
                const __m128i all = _mm_add_epi8(p3, _mm_and_si128(_mm_srli_epi16(e, 1), one));
                const __m128i firsts = _mm_or_si128(_mm_slli_epi16(p1, 3), _mm_or_si128(_mm_slli_epi16(p2, 4),
                                                                                       _mm_slli_epi16(p3, 6)));
                store(m.even_counts + at, _mm_or_si128(all, firsts));
            }
        }
    }
}

void sum_count_columns(const ColumnMaps& m, const ptrdiff_t* offsets, uint16_t* profiles) {
    for (int32_t i0 = 0; i0 < m.profile_rows; i0 += kSumBlockRows) {
        for (int32_t l0 = 0; l0 < m.columns; l0 += kCountGroupColumns) {
            const int32_t l1 = m.columns - l0 < kCountGroupColumns ? m.columns : l0 + kCountGroupColumns;
            for (int32_t s = 0; s < kPassAngles; ++s) {
                const ptrdiff_t* off = offsets + static_cast<ptrdiff_t>(s) * m.columns;
                ByteSums sums;
                sums.add_columns<false>(m.counts + i0, off, l0, l1);
                sums.widen_into(profiles + static_cast<ptrdiff_t>(s) * m.profile_rows + i0);
            }
        }
    }
}

void sum_even_columns(const ColumnMaps& m, const ptrdiff_t* offsets, const ShearStep* steps, const int32_t* starts,
                      int32_t count, uint16_t* profiles) {
    const int32_t groups = column_groups(m.columns, kEvenGroupColumns);
    for (int32_t i0 = 0; i0 < m.profile_rows; i0 += kSumBlockRows) {
        for (int32_t g = 0; g < groups; ++g) {
            const int32_t l0 = g * kEvenGroupColumns;
            const int32_t l1 = m.columns - l0 < kEvenGroupColumns ? m.columns : l0 + kEvenGroupColumns;
            for (int32_t t = 0; t < count; ++t) {
                const ptrdiff_t* off = offsets + static_cast<ptrdiff_t>(t) * m.columns;
                const int32_t* first = starts + static_cast<ptrdiff_t>(t) * (groups + 1);
                ByteSums sums;
                sums.add_columns<true>(m.even_counts + i0, off, l0, l1);
                const uint8_t* even_counts = m.even_counts + i0;
                for (const ShearStep* s = steps + first[g]; s < steps + first[g + 1]; ++s) {
                    sums.add_step(even_counts + s->before, even_counts + s->after, s->columns);
                }
                sums.widen_into(profiles + static_cast<ptrdiff_t>(t) * m.profile_rows + i0);
            }
        }
    }
}

QMV_BUILD_END
