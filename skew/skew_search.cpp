#include "skew/skew_search.h"

#include <emmintrin.h>
#include <math.h>
#include <stddef.h>

#include "bilevel/bit_tables.h"
#include "bilevel/numeric.h"
#include "skew/column_maps.h"
#include "skew/edge_count_image.h"
#include "skew/shear_math.h"

namespace qmv {
namespace {

uint16_t median_of_three(uint16_t a, uint16_t b, uint16_t c) {
    if (a > b) {
        const uint16_t t = a;
        a = b;
        b = t;
    }
    // a <= b: the median is b unless c lies below it.
    if (c >= b) return b;
    return c > a ? c : a;
}

}  // namespace

int32_t shear_margin(double maxAngle, int32_t nBytes) {
    return trunc_to_int32(tan(degrees_to_radians(maxAngle)) * static_cast<double>(nBytes * 8) + 1.0);
}

void median3_filter(uint16_t* v, int32_t n) {
    if (n < 2) return;
    // Increasing order: each step reads its right neighbours before they
    // change, so every median is of the unfiltered values. Eight at a time,
    // as max(min(a, b), min(max(a, b), c)) on the values biased into signed
    // 16 bits: entries i to i + 9 are read before i to i + 7 are written.
    const __m128i bias = _mm_set1_epi16(static_cast<int16_t>(0x8000));
    int32_t i = 0;
    for (; i + 10 <= n; i += 8) {
        const __m128i a = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i)), bias);
        const __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i + 1)), bias);
        const __m128i c = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i + 2)), bias);
        const __m128i m = _mm_max_epi16(_mm_min_epi16(a, b), _mm_min_epi16(_mm_max_epi16(a, b), c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + i), _mm_xor_si128(m, bias));
    }
    for (; i + 2 < n; ++i) v[i] = median_of_three(v[i], v[i + 1], v[i + 2]);
    v[n - 2] = 0;
    v[n - 1] = 0;
}

double profile_variance(const uint16_t* v, int32_t n) {
    if (n < 1) return 0.0;
    // The sums in 64-bit lanes, eight entries at a time: the entries' bytes
    // summed by psadbw, their squares widened from 16 x 16-bit products.
    const __m128i zero = _mm_setzero_si128(), low_bytes = _mm_set1_epi16(0x00FF);
    __m128i sums = zero, high_sums = zero, squares = zero;
    int32_t i = 0;
    for (; i + 8 < n; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(x, low_bytes), zero));
        high_sums = _mm_add_epi64(high_sums, _mm_sad_epu8(_mm_srli_epi16(x, 8), zero));
        const __m128i lo = _mm_mullo_epi16(x, x), hi = _mm_mulhi_epu16(x, x);
        const __m128i first = _mm_unpacklo_epi16(lo, hi), second = _mm_unpackhi_epi16(lo, hi);
        squares = _mm_add_epi64(squares, _mm_unpacklo_epi32(first, zero));
        squares = _mm_add_epi64(squares, _mm_unpackhi_epi32(first, zero));
        squares = _mm_add_epi64(squares, _mm_unpacklo_epi32(second, zero));
        squares = _mm_add_epi64(squares, _mm_unpackhi_epi32(second, zero));
    }
    int64_t lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), _mm_add_epi64(sums, _mm_slli_epi64(high_sums, 8)));
    int64_t s1 = lanes[0] + lanes[1];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), squares);
    int64_t s2 = lanes[0] + lanes[1];
    for (; i + 1 < n; ++i) {
        s1 += v[i];
        s2 += static_cast<int64_t>(v[i]) * v[i];
    }
    const double count = n;
    const double sum = static_cast<double>(s1);
    return (static_cast<double>(s2) - sum * sum / count) / count;
}

void blend_neighbour_profiles(const uint16_t* prev, const uint16_t* next, int32_t n, uint16_t* out,
                              const uint16_t* mid) {
    // Halves of sums without their carry: (a + b) >> 1 = (a & b) + ((a ^ b) >> 1).
    const auto half_sum = [](__m128i a, __m128i b) {
        return _mm_add_epi16(_mm_and_si128(a, b), _mm_srli_epi16(_mm_xor_si128(a, b), 1));
    };
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const auto at = [i](const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)); };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), half_sum(at(mid), half_sum(at(prev), at(next))));
    }
    for (; i < n; ++i) out[i] = static_cast<uint16_t>((mid[i] + ((prev[i] + next[i]) >> 1)) >> 1);
}

void find_peak_interval(int32_t count, const double* scores, int32_t* lo, int32_t* hi) {
    if (count <= 1) {
        *lo = 0;
        *hi = 1;
        return;
    }
    int32_t best = 0;
    for (int32_t s = 1; s < count; ++s) {
        if (scores[s] > scores[best]) best = s;
    }
    if (best == 0) {
        *lo = 0;
        *hi = 1;
    } else if (best == count - 1) {
        *lo = count - 2;
        *hi = count - 1;
    } else {
        *lo = best - 1;
        *hi = best + 1;
    }
}

namespace {

// The even columns of a byte: bits 7, 5, 3 and 1.
constexpr uint8_t kEvenColumns = 0xAA;

uint8_t columns_from(int32_t x) { return keep_right_masks[x & 7]; }
uint8_t columns_through(int32_t x) { return first_bits_masks[x & 7]; }

// Cuts pixel columns 0 to n-1 into stretches of equal shear, each with the
// masks of its even columns in its first and last byte. Stretches without an
// even column are left out. Returns the number of stretches.
int32_t even_column_runs(const int32_t* shear, int32_t n, ShearRun* runs) {
    int32_t count = 0;
    for (int32_t first = 0; first < n;) {
        int32_t last = first;
        while (last + 1 < n && shear[last + 1] == shear[first]) ++last;
        if (first < last || first % 2 == 0) {
            ShearRun& r = runs[count++];
            r.offset = shear[first];
            r.first_byte = first / 8;
            r.last_byte = last / 8;
            r.first_mask = static_cast<uint8_t>(columns_from(first) & kEvenColumns);
            r.last_mask = static_cast<uint8_t>(columns_through(last) & kEvenColumns);
            if (r.first_byte == r.last_byte) r.first_mask = r.last_mask = static_cast<uint8_t>(r.first_mask & r.last_mask);
        }
        first = last + 1;
    }
    return count;
}

// Set even-column pixels of one sheared row.
uint32_t count_even_pixels(const uint8_t* row, const ShearRun* runs, int32_t n) {
    uint32_t count = 0;
    for (int32_t k = 0; k < n; ++k) {
        const ShearRun& r = runs[k];
        const uint8_t* p = row + r.offset;
        if (r.first_byte == r.last_byte) {
            count += popcount_table[p[r.first_byte] & r.first_mask];
            continue;
        }
        count += popcount_table[p[r.first_byte] & r.first_mask];
        for (int32_t b = r.first_byte + 1; b < r.last_byte; ++b) count += popcount_table[p[b] & kEvenColumns];
        count += popcount_table[p[r.last_byte] & r.last_mask];
    }
    return count;
}

}  // namespace

int32_t project_edges_at_angle(const CABitmap& edges, double angle, int32_t margin, uint16_t* profile,
                               int32_t* shear, ShearRun* runs) {
    const double slope = tan(degrees_to_radians(angle));
    const int32_t width = edges.width, stride = edges.stride;
    for (int32_t j = 0; j < width; ++j) shear[j] = trunc_to_int32(j * slope) * stride;
    const int32_t rows = edges.height - 2 * margin;
    if (!runs) {
        for (int32_t i = 0; i < rows; ++i) {
            const uint8_t* row = edges.data + static_cast<ptrdiff_t>(margin + i) * stride;
            uint32_t count = 0;
            for (int32_t j = 0; j < width; j += 2) count += (row[shear[j] + j / 8] >> (7 - j % 8)) & 1;
            profile[i] = static_cast<uint16_t>(count);
        }
        return 0;
    }
    // Columns sharing a shift are counted a byte at a time; the result is
    // that of testing every even column on its own.
    const int32_t n = even_column_runs(shear, width, runs);
    for (int32_t i = 0; i < rows; ++i) {
        const uint8_t* row = edges.data + static_cast<ptrdiff_t>(margin + i) * stride;
        profile[i] = static_cast<uint16_t>(count_even_pixels(row, runs, n));
    }
    return 0;
}

int32_t project_counts_at_angle(const CABitmap& counts, double angle, int32_t margin, uint16_t* profile,
                                int32_t* shear) {
    const double t8 = tan(degrees_to_radians(angle)) * 8.0;
    const int32_t bytes = (counts.width + 7) / 8, stride = counts.stride;
    for (int32_t l = 0; l < bytes; ++l) shear[l] = l + trunc_to_int32(l * t8) * stride;
    const int32_t rows = counts.height - 2 * margin;
    for (int32_t i = 0; i < rows; ++i) {
        const uint8_t* row = counts.data + static_cast<ptrdiff_t>(margin + i) * stride;
        uint32_t sum = 0;
        for (int32_t l = 0; l < bytes; ++l) sum += row[shear[l]];
        profile[i] = static_cast<uint16_t>(sum);
    }
    return 0;
}

namespace {

constexpr int32_t kSearchFailed = -1;
// Pages smaller than this either way have no measurable skew.
constexpr int32_t kMinPageSide = 25;
// Steeper maxima would need margins as wide as the page.
constexpr int32_t kSteepestMaxAngle = 45;
constexpr int32_t kBlendScores = 19;  // fine scores, each from three neighbouring profiles
constexpr double kFineSteps = 20.0;   // steps of the fine pass across its interval

bool all_zero(const uint16_t* v, int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i) {
        if (v[i] != 0) return false;
    }
    return true;
}

}  // namespace

int32_t detect_skew(const CABitmap& page, int32_t resolution, double* angle, int32_t checkOrientation,
                    const char* directory, int32_t maxAngle) {
    (void)directory;
    if (page.width < kMinPageSide || page.height < kMinPageSide) {
        *angle = 0;
        return 0;
    }
    if (maxAngle < 0 || maxAngle > kSteepestMaxAngle) return kSearchFailed;

    // The maps are built from the page where it lies; only a page that the
    // vote turns is copied.
    CABitmap turned;
    const CABitmap* work = &page;
    if (checkOrientation) {
        const OriginSizeRect whole{0, 0, page.width, page.height};
        const int32_t vote = detect_text_orientation(page, whole, resolution);
        if (vote == orientation_vertical) {
            // Measured on the page turned counter-clockwise; the angle is not
            // turned back.
            if (turned.Rotate270(page) < 0) return kSearchFailed;
            work = &turned;
        } else if (vote != orientation_horizontal) {
            return vote;
        }
    }

    const int32_t width = work->width, height = work->height;
    const int32_t margin = shear_margin(maxAngle, (width + 7) / 8);
    SearchWorkspace search;
    if (reserve_workspace(&search, width, height, margin) < 0) return kSearchFailed;
    build_column_maps(*work, &search);
    turned.Release();

    const double step = maxAngle / 10.0;
    coarse_profiles(&search, step);
    if (all_zero(search.profile(kCentreSlot), 1, height - 2)) {
        *angle = 0;
        return 0;
    }
    double scores[kPassAngles];
    for (int32_t s = 0; s < kPassAngles; ++s) {
        uint16_t* profile = search.profile(s);
        median3_filter(profile, height);
        scores[s] = profile_variance(profile, height - 2);
    }
    int32_t lo = 0, hi = 0;
    find_peak_interval(kPassAngles, scores, &lo, &hi);
    const double lo_angle = (lo - kCentreSlot) * step, hi_angle = (hi - kCentreSlot) * step;
    const double range = hi_angle - lo_angle;

    // Fine angles t * range / 20 + lo and the result (best + 1) * range / 20 +
    // lo are rounded in this order; callers compare angles across versions.
    double fine_angles[kPassAngles];
    for (int32_t t = 0; t < kPassAngles; ++t) fine_angles[t] = t * range / kFineSteps + lo_angle;
    fine_profiles(&search, fine_angles, kPassAngles);
    for (int32_t t = 0; t < kPassAngles; ++t) median3_filter(search.profile(t), height);
    uint16_t* blend = search.profile(kProfileSlots - 1);
    double fine_scores[kBlendScores];
    for (int32_t g = 0; g < kBlendScores; ++g) {
        blend_neighbour_profiles(search.profile(g), search.profile(g + 2), height, blend, search.profile(g + 1));
        fine_scores[g] = profile_variance(blend, height);
    }
    int32_t best = 0;
    for (int32_t g = 1; g < kBlendScores; ++g) {
        if (fine_scores[g] > fine_scores[best]) best = g;
    }
    *angle = (best + 1) * range / kFineSteps + lo_angle;
    return 0;
}

int32_t detect_skew_in_image(const BitmapDesc& page, int32_t resolution, double* angle, int32_t checkOrientation,
                             const char* directory, int32_t maxAngle) {
    CABitmap view;
    view.Attach(page);
    return detect_skew(view, resolution, angle, checkOrientation, directory, maxAngle);
}

}  // namespace qmv
