// Reduction of 1-bit bitmaps.
//
//   reduce_image, CreateReduced   choice of kernel, allocation
//   reduce_or_2 ... reduce_and_8  kernels
//   byte tables                   OR-by-2, AND-by-2, OR-by-4, AND-by-4
//
// The rows of a block are combined byte by byte (OR or AND), and a 256-entry
// table then turns each combined byte into its four (factor 2) or two
// (factor 4) output pixels. At factor 8 a block is one source byte in each
// of its rows, so a test for non-zero is the whole rule; there is no AND
// rule at that factor and mode 2 takes the OR rule there.
#include "bilevel/reduce.h"

#include <emmintrin.h>
#include <stddef.h>

#include "bilevel/cabitmap.h"
#include "bilevel/resample.h"

namespace qmv {
namespace {

struct ByteTable {
    uint8_t entry[256];
};

// Bit k of an entry covers source bits `group` * k to `group` * k + group - 1
// of the byte (bit 0 the rightmost pixel): set when any of them is set (OR)
// or when all are (AND).
constexpr ByteTable make_reduce_table(int group, bool all) {
    ByteTable t{};
    const int full = (1 << group) - 1;
    for (int v = 0; v < 256; ++v) {
        int r = 0;
        for (int k = 0; k < 8 / group; ++k) {
            const int bits = (v >> (group * k)) & full;
            if (all ? bits == full : bits != 0) r |= 1 << k;
        }
        t.entry[v] = static_cast<uint8_t>(r);
    }
    return t;
}

constexpr ByteTable or_by_2 = make_reduce_table(2, false);
constexpr ByteTable and_by_2 = make_reduce_table(2, true);
constexpr ByteTable or_by_4 = make_reduce_table(4, false);
constexpr ByteTable and_by_4 = make_reduce_table(4, true);

const uint8_t* row_at(const BitmapDesc& r, int32_t y) { return r.data + static_cast<ptrdiff_t>(y) * r.stride; }
uint8_t* out_row_at(BitmapDesc* r, int32_t y) { return r->data + static_cast<ptrdiff_t>(y) * r->stride; }

// Byte j of rows first .. first + rows - 1, combined.
uint8_t combined_byte(const BitmapDesc& in, int32_t first, int32_t rows, int32_t j, bool all) {
    uint8_t v = row_at(in, first)[j];
    for (int32_t k = 1; k < rows; ++k) {
        const uint8_t w = row_at(in, first + k)[j];
        v = static_cast<uint8_t>(all ? (v & w) : (v | w));
    }
    return v;
}

__m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Bytes j to j + 15 of rows first .. first + rows - 1, combined.
__m128i combined_bytes(const BitmapDesc& in, int32_t first, int32_t rows, int32_t j, bool all) {
    __m128i v = load(row_at(in, first) + j);
    for (int32_t k = 1; k < rows; ++k) {
        const __m128i w = load(row_at(in, first + k) + j);
        v = all ? _mm_and_si128(v, w) : _mm_or_si128(v, w);
    }
    return v;
}

// Every byte's 8 / factor groups of bits, combined like the tables combine
// them and gathered into the byte's low bits (the first group highest).
__m128i group_bits(__m128i c, int32_t factor, bool all) {
    const auto combine = [all](__m128i a, __m128i b) { return all ? _mm_and_si128(a, b) : _mm_or_si128(a, b); };
    if (factor == 2) {
        __m128i z = _mm_and_si128(combine(c, _mm_srli_epi16(c, 1)), _mm_set1_epi8(0x55));
        z = _mm_and_si128(_mm_or_si128(z, _mm_srli_epi16(z, 1)), _mm_set1_epi8(0x33));
        return _mm_and_si128(_mm_or_si128(z, _mm_srli_epi16(z, 2)), _mm_set1_epi8(0x0F));
    }
    __m128i y = combine(c, _mm_srli_epi16(c, 1));
    y = combine(y, _mm_srli_epi16(y, 2));
    const __m128i z = _mm_and_si128(y, _mm_set1_epi8(0x11));
    return _mm_and_si128(_mm_or_si128(z, _mm_srli_epi16(z, 3)), _mm_set1_epi8(0x03));
}

// Pairs of bytes of `bits` bits each merged into 16-bit lanes, the first
// byte of a pair in the high bits.
__m128i merge_pairs(__m128i z, int32_t bits) {
    const __m128i first = _mm_and_si128(z, _mm_set1_epi16(0x00FF));
    return _mm_or_si128(_mm_sll_epi16(first, _mm_cvtsi32_si128(bits)), _mm_srli_epi16(z, 8));
}

// 16 output bytes from source bytes j0 to j0 + 16 * factor - 1.
__m128i reduced_vector(const BitmapDesc& in, int32_t first, int32_t rows, int32_t j0, int32_t factor, bool all) {
    __m128i z[4];
    for (int32_t k = 0; k < factor; ++k) {
        z[k] = group_bits(combined_bytes(in, first, rows, j0 + 16 * k, all), factor, all);
    }
    if (factor == 2) return _mm_packus_epi16(merge_pairs(z[0], 4), merge_pairs(z[1], 4));
    const __m128i quads01 = _mm_packus_epi16(merge_pairs(z[0], 2), merge_pairs(z[1], 2));
    const __m128i quads23 = _mm_packus_epi16(merge_pairs(z[2], 2), merge_pairs(z[3], 2));
    return _mm_packus_epi16(merge_pairs(quads01, 4), merge_pairs(quads23, 4));
}

// Factors 2 and 4: output byte i packs table[c(f*i + q)] for q = 0 .. f-1
// from bit 7 down, each 8 / f bits wide; a partial last group of bytes
// leaves the low bits 0. Whole vectors of 16 output bytes are computed with
// shifts and masks that give the tables' bits, the rest through the tables.
void reduce_by_table(const BitmapDesc& in, BitmapDesc* out, int32_t factor, bool all, const ByteTable& table) {
    const int32_t group_bits_width = 8 / factor;
    int32_t out_bytes = (in.stride + factor - 1) / factor;
    if (out_bytes > out->stride) out_bytes = out->stride;
    for (int32_t v = 0; v * factor < in.height; ++v) {
        const int32_t first = v * factor;
        const int32_t rows = in.height - first < factor ? in.height - first : factor;
        uint8_t* o = out_row_at(out, v);
        int32_t i = 0;
        for (; i + 16 <= out_bytes && factor * (i + 16) <= in.stride; i += 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i),
                             reduced_vector(in, first, rows, factor * i, factor, all));
        }
        if (i < out_bytes && out_bytes >= 16 && factor * out_bytes <= in.stride) {
            // The last output bytes from one more vector, ending at the last
            // output byte, when all its source bytes lie in the row.
            const int32_t first_out = out_bytes - 16;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + first_out),
                             reduced_vector(in, first, rows, factor * first_out, factor, all));
            i = out_bytes;
        }
        for (; i < out_bytes; ++i) {
            int32_t packed = 0;
            for (int32_t q = 0; q < factor; ++q) {
                const int32_t j = factor * i + q;
                if (j >= in.stride) break;
                packed |= table.entry[combined_byte(in, first, rows, j, all)] << (8 - group_bits_width * (q + 1));
            }
            o[i] = static_cast<uint8_t>(packed);
        }
    }
}

}  // namespace

void reduce_or_2(const BitmapDesc& in, BitmapDesc* out) { reduce_by_table(in, out, 2, false, or_by_2); }
void reduce_and_2(const BitmapDesc& in, BitmapDesc* out) { reduce_by_table(in, out, 2, true, and_by_2); }
void reduce_or_4(const BitmapDesc& in, BitmapDesc* out) { reduce_by_table(in, out, 4, false, or_by_4); }
void reduce_and_4(const BitmapDesc& in, BitmapDesc* out) { reduce_by_table(in, out, 4, true, and_by_4); }

void reduce_or_8(const BitmapDesc& in, BitmapDesc* out) {
    int32_t out_bytes = (in.stride + 7) / 8;
    if (out_bytes > out->stride) out_bytes = out->stride;
    for (int32_t v = 0; v * 8 < in.height; ++v) {
        const int32_t first = v * 8;
        const int32_t rows = in.height - first < 8 ? in.height - first : 8;
        uint8_t* o = out_row_at(out, v);
        for (int32_t i = 0; i < out_bytes; ++i) {
            int32_t packed = 0;
            for (int32_t j = 0; j < 8 && 8 * i + j < in.stride; ++j) {
                if (combined_byte(in, first, rows, 8 * i + j, false) != 0) packed |= 0x80 >> j;
            }
            o[i] = static_cast<uint8_t>(packed);
        }
    }
}

void reduce_and_8(const BitmapDesc& in, BitmapDesc* out) { reduce_or_8(in, out); }

HGLOBAL reduce_image(BitmapDesc* out, const BitmapDesc& in, int32_t factor, int32_t mode) {
    if (factor != 2 && factor != 4 && factor != 8) return nullptr;
    // The kernels read whole rows of `stride` bytes; subsampling reads the
    // pixels' bytes, which a shorter row would not hold.
    if (!in.data || in.width < 1 || in.height < 1 || in.stride < (static_cast<int64_t>(in.width) + 7) / 8) {
        return nullptr;
    }
    BitmapDesc reduced;
    const int32_t width = static_cast<int32_t>((static_cast<int64_t>(in.width) + factor - 1) / factor);
    const int32_t height = static_cast<int32_t>((static_cast<int64_t>(in.height) + factor - 1) / factor);
    HGLOBAL block = CABitmap::AllocImage(&reduced, width, height, 1, 0);
    if (!block) return nullptr;

    if (mode == kReduceOr || mode == kReduceAnd) {
        const bool all = mode == kReduceAnd;
        switch (factor) {
            case 2: all ? reduce_and_2(in, &reduced) : reduce_or_2(in, &reduced); break;
            case 4: all ? reduce_and_4(in, &reduced) : reduce_or_4(in, &reduced); break;
            default: all ? reduce_and_8(in, &reduced) : reduce_or_8(in, &reduced); break;
        }
    } else if (mode == kReduceSubsample) {
        // Views only; neither owns its block.
        CABitmap source, destination;
        source.Attach(in);
        destination.Attach(reduced);
        const double f = factor;
        const ResampleMatrix scale{f, 0, 0, f, 0, 0};
        resample_affine_1bit(&destination, source, scale);
    }
    *out = reduced;
    return block;
}

int32_t CABitmap::CreateReduced(const CABitmap& source, int32_t factor, int32_t mode) {
    BitmapDesc in, reduced;
    source.ExportRecord(&in);
    // Reduced before this object lets go of its pixels: the source may be it.
    HGLOBAL block = reduce_image(&reduced, in, factor, mode);
    Release();
    if (!block) return -1;
    Attach(reduced);
    handle = block;
    owns = 1;
    return 0;
}

}  // namespace qmv
