#include "page/binarize.h"

#include <emmintrin.h>
#include <stddef.h>
#include <string.h>

#include "bilevel/bit_tables.h"
#include "platform/heap.h"

namespace qmv {
namespace {

constexpr int32_t kLevels = 256;
constexpr int32_t kNoMemory = -1;
// Below this class-weight product a split leaves one class (almost) empty.
constexpr double kMinClassWeight = 0.00001;

// The value each kind of pixel is thresholded on.
struct GrayValue {
    static constexpr int32_t bytes = 1;
    static uint32_t of(const uint8_t* p) { return p[0]; }
};
struct RgbLuma {
    static constexpr int32_t bytes = 3;
    static constexpr int16_t w0 = 77, w1 = 150, w2 = 29;
    static uint32_t of(const uint8_t* p) {
        return (uint32_t{w0} * p[0] + uint32_t{w1} * p[1] + uint32_t{w2} * p[2]) >> 8;
    }
};
struct BgrLuma {
    static constexpr int32_t bytes = 3;
    static constexpr int16_t w0 = 29, w1 = 150, w2 = 77;
    static uint32_t of(const uint8_t* p) {
        return (uint32_t{w0} * p[0] + uint32_t{w1} * p[1] + uint32_t{w2} * p[2]) >> 8;
    }
};

const uint8_t* row_at(const uint8_t* data, int32_t y, int32_t stride) {
    return data + static_cast<ptrdiff_t>(y) * stride;
}

// The whole output bytes of 16 gray pixels at a time: a pixel at most the
// threshold is ink (max(v, t) == t), its compare bit lands in pixel order
// and one reversal per byte puts the first pixel in bit 7. Returns the
// bytes written.
int32_t pack_gray_vectors(const uint8_t* p, int32_t width, uint32_t threshold, uint8_t* bits) {
    const __m128i t = _mm_set1_epi8(static_cast<char>(threshold));
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
        const auto ink = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, t), t)));
        bits[x / 8] = bit_reverse_table[ink & 0xFF];
        bits[x / 8 + 1] = bit_reverse_table[ink >> 8];
    }
    return x / 8;
}

// Adds to the counts already in histogram, so the caller must zero it first. Each row starts
// afresh from stride, which keeps row padding out of the counts.
template <class Value>
void count_levels(const uint8_t* data, int32_t width, int32_t height, int32_t stride, int32_t* histogram) {
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* p = row_at(data, y, stride);
        for (int32_t x = 0; x < width; ++x, p += Value::bytes) ++histogram[Value::of(p)];
    }
}

template <class Value>
void pack_to_bits(const uint8_t* data, int32_t width, int32_t height, int32_t stride, uint32_t threshold,
                  uint8_t* out, int32_t outStride) {
    const int32_t whole_bytes = width / 8, row_bytes = (width + 7) / 8;
    // Rows at least as long as their pixels are cleared only past the
    // pixels' bytes, which are all written below.
    const bool clear_all = outStride < row_bytes;
    if (clear_all) memset(out, 0, static_cast<size_t>(height) * static_cast<size_t>(outStride));
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* p = row_at(data, y, stride);
        uint8_t* bits = out + static_cast<ptrdiff_t>(y) * outStride;
        if (!clear_all) {
            memset(bits + whole_bytes, 0, static_cast<size_t>(outStride - whole_bytes));
        }
        int32_t b = 0;
        if (Value::bytes == 1) b = pack_gray_vectors(p, width, threshold, bits);
        p += 8 * Value::bytes * b;
        for (; b < whole_bytes; ++b, p += 8 * Value::bytes) {
            constexpr int32_t n = Value::bytes;
            bits[b] = static_cast<uint8_t>(
                (Value::of(p + 0 * n) <= threshold ? 0x80 : 0) | (Value::of(p + 1 * n) <= threshold ? 0x40 : 0) |
                (Value::of(p + 2 * n) <= threshold ? 0x20 : 0) | (Value::of(p + 3 * n) <= threshold ? 0x10 : 0) |
                (Value::of(p + 4 * n) <= threshold ? 0x08 : 0) | (Value::of(p + 5 * n) <= threshold ? 0x04 : 0) |
                (Value::of(p + 6 * n) <= threshold ? 0x02 : 0) | (Value::of(p + 7 * n) <= threshold ? 0x01 : 0));
        }
        for (int32_t x = whole_bytes * 8; x < width; ++x, p += Value::bytes) {
            if (Value::of(p) <= threshold) bits[x / 8] = static_cast<uint8_t>(bits[x / 8] | (0x80 >> (x % 8)));
        }
    }
}

// Gray levels counted two pixels at a time in a table of pixel pairs (the
// two bytes of a pair as one 16-bit index), folded into the 256 levels at
// the end, where each index counts for both its bytes: one
// count per two pixels, where the counts of one table would each wait for
// the one before whenever pixels repeat. Runs of 16 equal pixels (flat
// paper) are counted at once.
struct PairCounts {
    static constexpr size_t kPairs = 65536;
    uint32_t* pairs;  // kPairs entries, cleared by the caller
    uint32_t single[kLevels] = {};

    explicit PairCounts(uint32_t* table) : pairs(table) {}

    void add_row(const uint8_t* p, int32_t width) {
        int32_t x = 0;
        for (; x + 16 <= width; x += 16) {
            // All 16 equal: each byte equals the next.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
            if ((_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_srli_si128(v, 1))) & 0x7FFF) == 0x7FFF) {
                single[p[x]] += 16;
                continue;
            }
            // Two pairs per 32-bit read; which byte of a pair is which does
            // not matter, the fold counts both.
            for (int32_t k = 0; k < 16; k += 4) {
                uint32_t four;
                memcpy(&four, p + x + k, sizeof four);
                ++pairs[four & 0xFFFF];
                ++pairs[four >> 16];
            }
        }
        for (; x < width; ++x) ++single[p[x]];
    }

    // The page has at most 2^31 - 1 pixels, so every level fits.
    void fold_into(int32_t* histogram) const {
        uint32_t levels[kLevels];
        for (int32_t i = 0; i < kLevels; ++i) levels[i] = single[i];
        for (int32_t high = 0; high < kLevels; ++high) {
            const uint32_t* row = pairs + static_cast<ptrdiff_t>(high) * kLevels;
            uint32_t as_high = 0;
            for (int32_t low = 0; low < kLevels; ++low) {
                levels[low] += row[low];
                as_high += row[low];
            }
            levels[high] += as_high;
        }
        for (int32_t i = 0; i < kLevels; ++i) histogram[i] = static_cast<int32_t>(levels[i]);
    }
};

// A weight the compiler must keep as a value: multiplied by a known
// constant it would turn each multiply into several shifts and adds.
__m128i one_multiply(__m128i weight) {
    __asm__("" : "+x"(weight));
    return weight;
}

// The luminance of a row of colour pixels, 16 at a time: three rounds of
// byte interleaving deal 48 bytes into the even and odd pixels' bytes 0, 1
// and 2, which are weighed in 16-bit lanes (at most 256 * 255, no carry
// out) and shifted down, the same integers as Value::of.
template <class Value>
void luma_row(const uint8_t* p, int32_t width, uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i w0 = one_multiply(_mm_set1_epi16(Value::w0));
    const __m128i w1 = one_multiply(_mm_set1_epi16(Value::w1));
    const __m128i w2 = one_multiply(_mm_set1_epi16(Value::w2));
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const uint8_t* q = p + 3 * x;
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 32));
        for (int32_t round = 0; round < 3; ++round) {
            const __m128i a2 = _mm_unpacklo_epi8(a, _mm_unpackhi_epi64(b, b));
            const __m128i b2 = _mm_unpacklo_epi8(_mm_unpackhi_epi64(a, a), c);
            const __m128i c2 = _mm_unpacklo_epi8(b, _mm_unpackhi_epi64(c, c));
            a = a2;
            b = b2;
            c = c2;
        }
        // a: byte 0 of the even pixels, then byte 1; b: byte 2 of the even
        // pixels, then byte 0 of the odd ones; c: bytes 1 and 2 of the odd.
        const __m128i even = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), w0),
                                        _mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), w1)),
                          _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), w2)),
            8);
        const __m128i odd = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), w0),
                                        _mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), w1)),
                          _mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), w2)),
            8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(even, _mm_slli_epi16(odd, 8)));
    }
    for (; x < width; ++x) out[x] = static_cast<uint8_t>(Value::of(p + 3 * x));
}

// Otsu's threshold of a histogram of width * height pixels.
int32_t threshold_of(const int32_t* histogram, int32_t width, int32_t height) {
    // Single precision throughout, in this order: thresholds compared across
    // versions depend on the rounding of every step.
    const float pixels = static_cast<float>(static_cast<int64_t>(width) * height);
    float p[kLevels];
    for (int32_t i = 0; i < kLevels; ++i) p[i] = static_cast<float>(histogram[i]) / pixels;
    float mean_total = 0.0f;
    for (int32_t i = 0; i < kLevels; ++i) mean_total += static_cast<float>(i) * p[i];

    float best_score = 0.0f;
    int32_t threshold = 0;
    float omega = 0.0f, mu = 0.0f;
    for (int32_t j = 0; j < kLevels; ++j) {
        omega += p[j];
        mu += static_cast<float>(j) * p[j];
        const float tau = omega * (1.0f - omega);
        float score;
        if (tau < kMinClassWeight) {
            score = 0.0f;
        } else {
            const float spread = mean_total * omega - mu;
            score = spread * spread / tau;
        }
        if (score > best_score) {
            best_score = score;
            threshold = j;
        }
    }
    return threshold;
}

}  // namespace

void count_gray_levels(const uint8_t* data, int32_t width, int32_t height, int32_t stride, uint32_t* pairs,
                       int32_t* histogram) {
    PairCounts counts(pairs);
    for (int32_t y = 0; y < height; ++y) counts.add_row(row_at(data, y, stride), width);
    counts.fold_into(histogram);
}

void luminance_row(const uint8_t* data, int32_t width, int32_t bgr, uint8_t* out) {
    if (bgr) {
        luma_row<BgrLuma>(data, width, out);
    } else {
        luma_row<RgbLuma>(data, width, out);
    }
}

int32_t otsu_threshold(const uint8_t* data, int32_t width, int32_t height, int32_t stride, int32_t bpp,
                       int32_t bgr) {
    int32_t histogram[kLevels] = {};
    if (bpp != 24) {
        count_levels<GrayValue>(data, width, height, stride, histogram);
    } else if (bgr) {
        count_levels<BgrLuma>(data, width, height, stride, histogram);
    } else {
        count_levels<RgbLuma>(data, width, height, stride, histogram);
    }
    return threshold_of(histogram, width, height);
}

void pack_gray_to_bits(const uint8_t* data, int32_t width, int32_t height, int32_t stride, uint32_t threshold,
                       uint8_t* out, int32_t outStride) {
    pack_to_bits<GrayValue>(data, width, height, stride, threshold, out, outStride);
}

void pack_rgb_to_bits(const uint8_t* data, int32_t width, int32_t height, int32_t stride, uint32_t threshold,
                      uint8_t* out, int32_t outStride) {
    pack_to_bits<RgbLuma>(data, width, height, stride, threshold, out, outStride);
}

void pack_bgr_to_bits(const uint8_t* data, int32_t width, int32_t height, int32_t stride, uint32_t threshold,
                      uint8_t* out, int32_t outStride) {
    pack_to_bits<BgrLuma>(data, width, height, stride, threshold, out, outStride);
}

int32_t binarize_for_skew(const uint8_t* data, int32_t width, int32_t height, int32_t stride, int32_t bpp,
                          int32_t bgr, uint8_t* out, int32_t outStride) {
    // One block: the pair table, and for a colour page its luminance, which
    // is then thresholded and packed as a gray page.
    const bool colour = bpp == 24;
    const size_t pair_bytes = PairCounts::kPairs * sizeof(uint32_t);
    const size_t luma_bytes = colour ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
    auto* block = static_cast<uint8_t*>(heap_malloc(pair_bytes + luma_bytes));
    if (!block) return kNoMemory;
    memset(block, 0, pair_bytes);
    auto* pairs = reinterpret_cast<uint32_t*>(block);
    uint8_t* luma = block + pair_bytes;
    int32_t histogram[kLevels];
    if (colour) {
        // Row by row, so that each row's luminance is counted while it is
        // still in the cache.
        PairCounts counts(pairs);
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* gray = luma + static_cast<ptrdiff_t>(y) * width;
            luminance_row(row_at(data, y, stride), width, bgr, gray);
            counts.add_row(gray, width);
        }
        counts.fold_into(histogram);
    } else {
        count_gray_levels(data, width, height, stride, pairs, histogram);
    }
    const auto threshold = static_cast<uint32_t>(threshold_of(histogram, width, height));
    if (colour) {
        pack_gray_to_bits(luma, width, height, width, threshold, out, outStride);
    } else {
        pack_gray_to_bits(data, width, height, stride, threshold, out, outStride);
    }
    heap_free(block);
    return 0;
}

}  // namespace qmv
