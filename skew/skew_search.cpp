#include "skew/skew_search.h"

#include <math.h>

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
    return truncate_to_int32(tan(degrees_to_radians(maxAngle)) * static_cast<double>(nBytes * 8) + 1.0);
}

void median3_filter(uint16_t* v, int32_t n) {
    if (n < 2) return;
    // Increasing order: each step reads its right neighbours before they
    // change, so every median is of the unfiltered values.
    for (int32_t i = 0; i + 2 < n; ++i) v[i] = median_of_three(v[i], v[i + 1], v[i + 2]);
    v[n - 2] = 0;
    v[n - 1] = 0;
}

double profile_variance(const uint16_t* v, int32_t n) {
    if (n < 1) return 0.0;
    int64_t s1 = 0, s2 = 0;
    for (int32_t i = 0; i + 1 < n; ++i) {
        s1 += v[i];
        s2 += static_cast<int64_t>(v[i]) * v[i];
    }
    const double count = n;
    const double sum = static_cast<double>(s1);
    return (static_cast<double>(s2) - sum * sum / count) / count;
}

void blend_neighbour_profiles(const uint16_t* prev, const uint16_t* next, int32_t n, uint16_t* out,
                              const uint16_t* mid) {
    for (int32_t i = n - 1; i >= 0; --i) {
        out[i] = static_cast<uint16_t>((mid[i] + ((prev[i] + next[i]) >> 1)) >> 1);
    }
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

// The search is not in this build yet: every page is a failure.
int32_t detect_skew_in_image(const BitmapDesc*, int32_t, double*, int32_t, const char*, int32_t) {
    return -1;
}

}  // namespace qmv
