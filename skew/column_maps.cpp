#include "skew/column_maps.h"

#include <emmintrin.h>
#include <math.h>
#include <string.h>

#include "bilevel/numeric.h"
#include "platform/heap.h"
#include "skew/shear_math.h"

namespace qmv {
namespace {

constexpr int32_t kLanes = 16;
// Vectors of 16 rows summed side by side: as many as the registers hold
// beside the loads (16 on x86-64, 8 on 32-bit x86).
constexpr int32_t kVectors = sizeof(void*) == 8 ? 8 : 4;
constexpr int32_t kBlockRows = kLanes * kVectors;
// Columns added in byte lanes before widening: 31 * 8 and 63 * 4 fit a byte.
constexpr int32_t kCountColumns = 31;
constexpr int32_t kEvenColumns = 63;
constexpr int32_t kCentreSlot = 10;

constexpr int32_t kMaps = 3;  // counts, even counts and the three prefixes packed
constexpr size_t kAlign = 16;
size_t aligned(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

__m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Set bits of every byte.
__m128i bit_counts(__m128i x) {
    const __m128i m55 = _mm_set1_epi8(0x55), m33 = _mm_set1_epi8(0x33), m0f = _mm_set1_epi8(0x0F);
    __m128i t = _mm_sub_epi8(x, _mm_and_si128(_mm_srli_epi16(x, 1), m55));
    t = _mm_add_epi8(_mm_and_si128(t, m33), _mm_and_si128(_mm_srli_epi16(t, 2), m33));
    return _mm_and_si128(_mm_add_epi8(t, _mm_srli_epi16(t, 4)), m0f);
}

// Sums of kBlockRows rows in byte lanes.
struct ByteSums {
    __m128i v[kVectors];

    ByteSums() {
#pragma GCC unroll 8
        for (int32_t r = 0; r < kVectors; ++r) v[r] = _mm_setzero_si128();
    }
    void add_column(const uint8_t* p) {
#pragma GCC unroll 8
        for (int32_t r = 0; r < kVectors; ++r) v[r] = _mm_add_epi8(v[r], load(p + kLanes * r));
    }
    // Where the shear steps inside a byte: + the count of its first k even
    // columns at `before`, - the same at `after`.
    void add_step(const uint8_t* before, const uint8_t* after, int32_t k) {
        const __m128i field = _mm_set1_epi8(3);
        const __m128i shift = _mm_cvtsi32_si128(2 * (k - 1));
#pragma GCC unroll 8
        for (int32_t r = 0; r < kVectors; ++r) {
            const __m128i b = _mm_and_si128(_mm_srl_epi16(load(before + kLanes * r), shift), field);
            const __m128i a = _mm_and_si128(_mm_srl_epi16(load(after + kLanes * r), shift), field);
            v[r] = _mm_add_epi8(v[r], _mm_sub_epi8(b, a));
        }
    }
    // out[0 .. kBlockRows) += the sums, in 16 bits.
    void widen_into(uint16_t* out) const {
        const __m128i zero = _mm_setzero_si128();
#pragma GCC unroll 8
        for (int32_t r = 0; r < kVectors; ++r) {
            __m128i* o = reinterpret_cast<__m128i*>(out + kLanes * r);
            _mm_storeu_si128(o, _mm_add_epi16(_mm_loadu_si128(o), _mm_unpacklo_epi8(v[r], zero)));
            _mm_storeu_si128(o + 1, _mm_add_epi16(_mm_loadu_si128(o + 1), _mm_unpackhi_epi8(v[r], zero)));
        }
    }
};

int32_t column_groups(int32_t columns, int32_t per_group) { return (columns + per_group - 1) / per_group; }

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
__m128i page_bytes(const CABitmap& page, int32_t columns, int32_t y, int32_t l) {
    if (y < 0 || y >= page.height) return _mm_setzero_si128();
    const uint8_t* row = page.data + static_cast<ptrdiff_t>(y) * page.stride + l;
    if (l + kLanes <= columns) return load(row);
    uint8_t part[kLanes] = {};
    memcpy(part, row, static_cast<size_t>(columns - l));
    return load(part);
}

}  // namespace

SearchWorkspace::~SearchWorkspace() { heap_free(block); }

int32_t reserve_workspace(SearchWorkspace* work, int32_t width, int32_t height, int32_t margin) {
    ColumnMaps& m = work->maps;
    if (width < 1 || height < 1 || margin < 1) return -1;
    const int64_t columns = (static_cast<int64_t>(width) + 7) / 8;
    const int64_t profile_rows = (static_cast<int64_t>(height) + kBlockRows - 1) / kBlockRows * kBlockRows;
    // Every read lies below 2M + profile_rows; the last stored block of rows
    // ends 16 rows past the page.
    const int64_t step = (2 * static_cast<int64_t>(margin) + profile_rows + 2 * kLanes) / kLanes * kLanes;
    const int64_t groups = column_groups(static_cast<int32_t>(columns), kEvenColumns);
    // The shift along a row changes fewer than M times (three times at most
    // inside each byte), and the page's last, partial byte takes one more.
    const int64_t steps = (3 * columns < margin ? 3 * columns : margin) + 1;
    const double total = kMaps * static_cast<double>(columns + 1) * static_cast<double>(step) +
                         2.0 * kProfileSlots * static_cast<double>(profile_rows) +
                         static_cast<double>(kPassAngles) * static_cast<double>(columns) *
                             sizeof(ptrdiff_t) +
                         static_cast<double>(kPassAngles) * static_cast<double>(steps) * sizeof(ShearStep) +
                         4.0 * kPassAngles * static_cast<double>(groups + 1) + 8 * kAlign;
    if (profile_rows > INT32_MAX || total > static_cast<double>(PTRDIFF_MAX / 2)) return -1;

    const size_t map_bytes = aligned(static_cast<size_t>((columns + 1) * step));
    const size_t profile_bytes = aligned(sizeof(uint16_t) * kProfileSlots * static_cast<size_t>(profile_rows));
    const size_t offset_bytes = aligned(sizeof(ptrdiff_t) * kPassAngles * static_cast<size_t>(columns));
    const size_t step_bytes = aligned(sizeof(ShearStep) * kPassAngles * static_cast<size_t>(steps));
    const size_t start_bytes = aligned(sizeof(int32_t) * kPassAngles * static_cast<size_t>(groups + 1));
    uint8_t* block = static_cast<uint8_t*>(
        heap_malloc(kMaps * map_bytes + profile_bytes + offset_bytes + step_bytes + start_bytes + kAlign));
    if (!block) return -1;
    work->block = block;
    uint8_t* p = block + (kAlign - reinterpret_cast<uintptr_t>(block) % kAlign) % kAlign;
    m.width = width;
    m.height = height;
    m.columns = static_cast<int32_t>(columns);
    m.margin = margin;
    m.profile_rows = static_cast<int32_t>(profile_rows);
    m.column_step = static_cast<ptrdiff_t>(step);
    m.counts = p;
    m.even_counts = p + map_bytes;
    m.first_even = p + 2 * map_bytes;
    p += kMaps * map_bytes;
    work->profiles = reinterpret_cast<uint16_t*>(p);
    p += profile_bytes;
    work->offsets = reinterpret_cast<ptrdiff_t*>(p);
    p += offset_bytes;
    work->steps = reinterpret_cast<ShearStep*>(p);
    p += step_bytes;
    work->step_starts = reinterpret_cast<int32_t*>(p);
    return 0;
}

void build_column_maps(const CABitmap& page, SearchWorkspace* work) {
    const ColumnMaps& m = work->maps;
    const ptrdiff_t step = m.column_step;
    // The margins, and the extra zero column after the last.
    uint8_t* const maps[kMaps] = {m.counts, m.even_counts, m.first_even};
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
    for (int32_t l0 = 0; l0 < m.columns; l0 += kLanes) {
        const int32_t n = m.columns - l0 < kLanes ? m.columns - l0 : kLanes;
        for (int32_t r0 = 0; r0 <= m.height; r0 += kLanes) {
            // Transition r0 + k goes to rows[kBitReversed[k]] (the reversal
            // is its own inverse).
            __m128i rows[kLanes], cols[kLanes];
            if (r0 >= 1 && r0 + kLanes <= m.height && n == kLanes) {
                const uint8_t* p = page.data + static_cast<ptrdiff_t>(r0 - 1) * page.stride + l0;
                __m128i above = load(p);
                for (int32_t k = 0; k < kLanes; ++k) {
                    p += page.stride;
                    const __m128i row = load(p);
                    rows[kBitReversed[k]] = _mm_xor_si128(row, above);
                    above = row;
                }
            } else {
                __m128i above = page_bytes(page, m.columns, r0 - 1, l0);
                for (int32_t k = 0; k < kLanes; ++k) {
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
                store(m.first_even + at,
                      _mm_or_si128(_mm_or_si128(p1, _mm_slli_epi16(p2, 2)), _mm_slli_epi16(p3, 4)));
                store(m.even_counts + at, _mm_add_epi8(p3, _mm_and_si128(_mm_srli_epi16(e, 1), one)));
            }
        }
    }
}

void coarse_profiles(SearchWorkspace* work, double step) {
    const ColumnMaps& m = work->maps;
    const ptrdiff_t column_step = m.column_step;
    ptrdiff_t* offsets = work->offsets;
    auto slot_offsets = [&](int32_t slot) { return offsets + static_cast<ptrdiff_t>(slot) * m.columns; };
    for (int32_t l = 0; l < m.columns; ++l) slot_offsets(kCentreSlot)[l] = l * column_step + m.margin;
    for (int32_t a = kCentreSlot; a >= 1; --a) {
        const double t8 = tan(degrees_to_radians(a * step)) * 8.0;
        for (int32_t l = 0; l < m.columns; ++l) {
            const int32_t d = trunc_to_int32(l * t8);
            slot_offsets(kCentreSlot + a)[l] = l * column_step + m.margin + d;
            slot_offsets(kCentreSlot - a)[l] = l * column_step + m.margin - d;
        }
    }

    memset(work->profiles, 0, sizeof(uint16_t) * kPassAngles * static_cast<size_t>(m.profile_rows));
    for (int32_t i0 = 0; i0 < m.profile_rows; i0 += kBlockRows) {
        for (int32_t l0 = 0; l0 < m.columns; l0 += kCountColumns) {
            const int32_t l1 = m.columns - l0 < kCountColumns ? m.columns : l0 + kCountColumns;
            for (int32_t s = 0; s < kPassAngles; ++s) {
                const ptrdiff_t* off = slot_offsets(s);
                ByteSums sums;
                for (int32_t l = l0; l < l1; ++l) sums.add_column(m.counts + off[l] + i0);
                sums.widen_into(work->profile(s) + i0);
            }
        }
    }
}

void fine_profiles(SearchWorkspace* work, const double* angles, int32_t count) {
    const ColumnMaps& m = work->maps;
    const ptrdiff_t column_step = m.column_step;
    const int32_t groups = column_groups(m.columns, kEvenColumns);
    const ptrdiff_t zero_column = m.columns * column_step;
    ShearStep* step = work->steps;
    for (int32_t t = 0; t < count; ++t) {
        const double slope = tan(degrees_to_radians(angles[t]));
        ptrdiff_t* off = work->offsets + static_cast<ptrdiff_t>(t) * m.columns;
        int32_t* starts = work->step_starts + static_cast<ptrdiff_t>(t) * (groups + 1);
        for (int32_t l = 0; l < m.columns; ++l) {
            if (l % kEvenColumns == 0) starts[l / kEvenColumns] = static_cast<int32_t>(step - work->steps);
            // Even column k of the byte (pixel 8l + 2k) at row shift d: the
            // byte is counted whole at the last column's shift, and every
            // step between columns k-1 and k moves the first k columns back
            // to the shift of column k-1.
            ptrdiff_t at = 0;
            int32_t k = 0;
            for (; k < 4; ++k) {
                const int32_t j = 8 * l + 2 * k;
                if (j >= m.width) break;
                const ptrdiff_t here = l * column_step + m.margin + trunc_to_int32(j * slope);
                if (k > 0 && here != at) *step++ = ShearStep{k, at, here};
                at = here;
            }
            if (k == 4) {
                off[l] = at;
            } else {
                // A last byte of k < 4 even columns: its first k at their
                // shifts, none of the whole byte.
                off[l] = zero_column;
                *step++ = ShearStep{k, at, zero_column};
            }
        }
        starts[groups] = static_cast<int32_t>(step - work->steps);
    }

    memset(work->profiles, 0, sizeof(uint16_t) * static_cast<size_t>(count) * static_cast<size_t>(m.profile_rows));
    for (int32_t i0 = 0; i0 < m.profile_rows; i0 += kBlockRows) {
        for (int32_t g = 0; g < groups; ++g) {
            const int32_t l0 = g * kEvenColumns;
            const int32_t l1 = m.columns - l0 < kEvenColumns ? m.columns : l0 + kEvenColumns;
            for (int32_t t = 0; t < count; ++t) {
                const ptrdiff_t* off = work->offsets + static_cast<ptrdiff_t>(t) * m.columns;
                const int32_t* starts = work->step_starts + static_cast<ptrdiff_t>(t) * (groups + 1);
                ByteSums sums;
                for (int32_t l = l0; l < l1; ++l) sums.add_column(m.even_counts + off[l] + i0);
                const ShearStep* s = work->steps + starts[g];
                const ShearStep* end = work->steps + starts[g + 1];
                const uint8_t* first_even = m.first_even + i0;
                for (; s < end; ++s) sums.add_step(first_even + s->before, first_even + s->after, s->columns);
                sums.widen_into(work->profile(t) + i0);
            }
        }
    }
}

}  // namespace qmv
