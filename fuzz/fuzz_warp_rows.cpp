// The row kernels that take per-pixel source coordinates, in every build
// this processor runs: the 72 coordinate-array kernels (within their
// documented preconditions), the named cubic row samplers, and the
// perspective coordinate row.
//
// Preconditions kept: nearest positions round (halves to even) inside the
// source; bounded rectangles lie inside the source; xMax and yMax are the
// source's last column and row. Positions are otherwise anything, NaN and
// infinities included.
//
// Checks: the source is never written; the destination run is an exactly
// sized block (nothing past it may be touched); a position a rectangle
// test refuses (NaN included) or a cubic sampler's bounds skip (NaN not
// included) leaves its pixel, and so does every position of a cubic sampler
// whose source is smaller than its taps; the fourth sample of
// 3of4ch is never written; a nearest pixel is the source pixel its position
// rounds to, and a u8 or u16 cubic sample at a whole position inside a
// source of 4 x 4 or more is the source sample there; every build writes
// the same bytes (a NaN sample may be any NaN).
#include <math.h>
#include <string.h>

#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/warp_images.h"
#include "warp/coords/coord_list.h"

using namespace qmv;
using namespace qmv::fuzz;

namespace {

enum class Kind { nearest, nearest_bounded, linear, linear_bounded, cubic, perspective, count };

// The 18 formats of each kind, and their types and layouts, in the order
// of the list that makes the kernels.
#define QMV_FUZZ_COORD_ENTRY(kind, type, layout) QMV_PER_BUILD(coord_row_##kind##_##type##_##layout),
const auto kNearest = std::array{QMV_COORD_FORMATS(QMV_FUZZ_COORD_ENTRY, nearest)};
const auto kNearestBounded = std::array{QMV_COORD_FORMATS(QMV_FUZZ_COORD_ENTRY, nearest_bounded)};
const auto kLinear = std::array{QMV_COORD_FORMATS(QMV_FUZZ_COORD_ENTRY, linear)};
const auto kLinearBounded = std::array{QMV_COORD_FORMATS(QMV_FUZZ_COORD_ENTRY, linear_bounded)};
#undef QMV_FUZZ_COORD_ENTRY

struct CoordFormat {
    int32_t type, layout;
};
#define QMV_FUZZ_COORD_FORMAT(unused, type, layout) CoordFormat{type_##type, layout_##layout},
constexpr CoordFormat kCoordFormats[] = {QMV_COORD_FORMATS(QMV_FUZZ_COORD_FORMAT, ~)};
#undef QMV_FUZZ_COORD_FORMAT
constexpr int32_t kCoordFormatCount = static_cast<int32_t>(sizeof kCoordFormats / sizeof kCoordFormats[0]);

// The named cubic samplers: u8 by layout, the vector builds' u16 by layout,
// and the generic f32 and SSE2-arithmetic u16 ones with stride and count.
const auto kCubicU8 = std::array{
    QMV_PER_BUILD(cubic_sample_row_u8_1ch),    QMV_PER_BUILD(cubic_sample_row_u8_3ch),
    QMV_PER_BUILD(cubic_sample_row_u8_3of4ch), QMV_PER_BUILD(cubic_sample_row_u8_3pl),
    QMV_PER_BUILD(cubic_sample_row_u8_4ch),    QMV_PER_BUILD(cubic_sample_row_u8_4pl)};
const auto kCubicU16 = std::array{
    QMV_PER_BUILD(cubic_sample_row_u16_1ch),    QMV_PER_BUILD(cubic_sample_row_u16_3ch),
    QMV_PER_BUILD(cubic_sample_row_u16_3of4ch), QMV_PER_BUILD(cubic_sample_row_u16_3pl),
    QMV_PER_BUILD(cubic_sample_row_u16_4ch),    QMV_PER_BUILD(cubic_sample_row_u16_4pl)};

float any_position(Input& in, int32_t last) {
    switch (in.byte() % 5) {
        case 0: return in.range(-4, 4 * last + 8) / 4.0f;
        case 1: return static_cast<float>(in.range(-1, last + 1));
        case 2: return static_cast<float>(in.any_double());
        case 3: {
            float f;
            const uint32_t bits = in.u32();
            memcpy(&f, &bits, sizeof f);
            return f;
        }
        default: return in.range(-1000, 1000 * last + 1000) / 1000.0f;
    }
}

// A position whose nearest integer (halves to even) lies in 0..last.
float nearest_position(Input& in, int32_t last) {
    const float v = any_position(in, last);
    const float r = nearbyintf(v);
    if (r >= 0 && r <= static_cast<float>(last)) return v;
    const int32_t whole = in.range(0, last);
    return static_cast<float>(whole) + in.range(-499, 499) / 1000.0f;
}

bool in_rect(float x, float y, int32_t xLo, int32_t yLo, int32_t xHi, int32_t yHi) {
    return x >= static_cast<float>(xLo) && x <= static_cast<float>(xHi) && y >= static_cast<float>(yLo) &&
           y <= static_cast<float>(yHi);
}

bool beyond_bounds(float x, float y, int32_t xLo, int32_t yLo, int32_t xHi, int32_t yHi) {
    return x < static_cast<float>(xLo) || y < static_cast<float>(yLo) || x > static_cast<float>(xHi) ||
           y > static_cast<float>(yHi);
}

// A rectangle inside a source of w x h (possibly empty: lo above hi).
void inside_rect(Input& in, int32_t w, int32_t h, int32_t* xLo, int32_t* yLo, int32_t* xHi, int32_t* yHi) {
    *xLo = in.range(0, w - 1), *yLo = in.range(0, h - 1);
    *xHi = in.range(0, w - 1), *yHi = in.range(0, h - 1);
    if (in.byte() % 4 != 3) {
        if (*xLo > *xHi) std::swap(*xLo, *xHi);
        if (*yLo > *yHi) std::swap(*yLo, *yHi);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const Kind kind = static_cast<Kind>(in.byte() % static_cast<int>(Kind::count));
    const int32_t n = in.byte() % 16 == 15 ? in.range(-3, 0) : in.range(1, 40);
    const int32_t runs = n > 0 ? n : 1;

    if (kind == Kind::perspective) {
        double v[6];
        for (double& d : v) d = in.any_double();
        std::vector<Block> outs;
        for (int build : runnable_builds()) {
            Block out(2 * static_cast<size_t>(runs) * sizeof(float));
            out.fill(0x5A);
            const Block before = out;
            QMV_PER_BUILD(perspective_coord_row)[build](reinterpret_cast<float*>(out.data()), n, v[0], v[1],
                                                             v[2], v[3], v[4], v[5]);
            if (n <= 0) QMV_FUZZ_CHECK(out.same_as(before));
            outs.push_back(std::move(out));
        }
        for (const Block& b : outs) QMV_FUZZ_CHECK(b.same_as(outs[0]));
        return 0;
    }

    int32_t type, layout, slot = 0;
    if (kind == Kind::cubic) {
        static const int32_t cubic_types[] = {type_u8, type_u16, type_f32, type_u16};
        type = in.pick(cubic_types);
        layout = in.range(0, kLayoutCount - 1);
    } else {
        slot = in.range(0, kCoordFormatCount - 1);
        type = kCoordFormats[slot].type;
        layout = kCoordFormats[slot].layout;
    }
    const PixelFormat format = PixelFormat::of(make_pixel_format(type, layout));
    const bool sse2_u16 = kind == Kind::cubic && type == type_u16 && in.flag();
    const int32_t w = in.byte() % 4 == 3 ? in.range(1, 64) : in.range(1, 12);
    const int32_t h = in.byte() % 4 == 3 ? in.range(1, 64) : in.range(1, 12);
    WarpImage src{format, w, h, in.range(0, 5), in.byte() % 4 == 3};  // braces: read in order
    src.fill_samples(in, in.flag());

    int32_t xLo = 0, yLo = 0, xHi = w - 1, yHi = h - 1;
    if (kind == Kind::nearest_bounded || kind == Kind::linear_bounded) inside_rect(in, w, h, &xLo, &yLo, &xHi, &yHi);
    if (kind == Kind::cubic && in.flag()) {
        xLo = in.any_int(), yLo = in.any_int(), xHi = in.any_int(), yHi = in.any_int();
    } else if (kind == Kind::cubic) {
        xLo = -1, yLo = -1, xHi = w, yHi = h;  // the cubic kernels' bounds
    }
    std::vector<float> xs(static_cast<size_t>(runs)), ys(static_cast<size_t>(runs));
    for (int32_t i = 0; i < runs; ++i) {
        if (kind == Kind::nearest) {
            xs[i] = nearest_position(in, w - 1), ys[i] = nearest_position(in, h - 1);
        } else {
            xs[i] = any_position(in, w - 1), ys[i] = any_position(in, h - 1);
        }
    }
    WarpImage dst_initial(format, runs, 1, 0, false);
    dst_initial.fill_samples(in, false);

    const WarpImage src_before = src;
    std::vector<WarpImage> results;
    for (int build : runnable_builds()) {
        WarpImage dst = dst_initial;
        const void* s = src.arg();
        void* d = dst.arg();
        switch (kind) {
            case Kind::nearest: kNearest[slot][build](s, src.step(), d, xs.data(), ys.data(), n); break;
            case Kind::nearest_bounded:
                kNearestBounded[slot][build](s, src.step(), d, xs.data(), ys.data(), n, xLo, yLo, xHi, yHi);
                break;
            case Kind::linear: kLinear[slot][build](s, src.step(), d, xs.data(), ys.data(), n, w - 1, h - 1); break;
            case Kind::linear_bounded:
                kLinearBounded[slot][build](s, src.step(), d, xs.data(), ys.data(), n, xLo, yLo, xHi, yHi);
                break;
            default: {
                const int32_t stride = format.samples, count = format.written;
#define QMV_FUZZ_SAMPLER_ARGS s, src.step(), d, xs.data(), ys.data(), n, xLo, yLo, xHi, yHi, w - 1, h - 1
                if (type == type_u8) {
                    kCubicU8[layout][build](QMV_FUZZ_SAMPLER_ARGS);
                } else if (type == type_u16 && !sse2_u16) {
                    kCubicU16[layout][build](QMV_FUZZ_SAMPLER_ARGS);
                } else if (type == type_u16 && format.planar) {
                    QMV_PER_BUILD(cubic_sample_row_u16_planar)[build](QMV_FUZZ_SAMPLER_ARGS, count);
                } else if (type == type_u16) {
                    QMV_PER_BUILD(cubic_sample_row_u16)[build](QMV_FUZZ_SAMPLER_ARGS, stride, count);
                } else if (format.planar) {
                    QMV_PER_BUILD(cubic_sample_row_f32_planar)[build](QMV_FUZZ_SAMPLER_ARGS, count);
                } else {
                    QMV_PER_BUILD(cubic_sample_row_f32)[build](QMV_FUZZ_SAMPLER_ARGS, stride, count);
                }
#undef QMV_FUZZ_SAMPLER_ARGS
                break;
            }
        }
        QMV_FUZZ_CHECK(src.same_bytes(src_before));
        results.push_back(dst);
    }

    const WarpImage& dst = results[0];
    const bool taps_missing = w < 4 || h < 4;
    for (int32_t i = 0; i < runs; ++i) {
        const float x = xs[i], y = ys[i];
        bool untouched = n <= 0;
        if (kind == Kind::nearest_bounded || kind == Kind::linear_bounded) {
            untouched = untouched || !in_rect(x, y, xLo, yLo, xHi, yHi);
        }
        // The samplers skip a position beyond a bound; a NaN is beyond none
        // and is sampled at tap base 0.
        if (kind == Kind::cubic) untouched = untouched || taps_missing || beyond_bounds(x, y, xLo, yLo, xHi, yHi);
        for (int32_t k = 0; k < dst.samples_of_pixel(); ++k) {
            const bool same = memcmp(dst.at(i, 0, k), dst_initial.at(i, 0, k), format.sample) == 0;
            if (untouched || (format.layout == layout_3of4ch && k == 3)) QMV_FUZZ_CHECK(same);
        }
        if (untouched) continue;
        if (kind == Kind::nearest || kind == Kind::nearest_bounded) {
            const int32_t sx = static_cast<int32_t>(nearbyintf(x)), sy = static_cast<int32_t>(nearbyintf(y));
            for (int32_t k = 0; k < format.written; ++k) {
                QMV_FUZZ_CHECK(memcmp(dst.at(i, 0, k), src.at(sx, sy, k), format.sample) == 0);
            }
        }
        if (kind == Kind::cubic && type != type_f32 && x == floorf(x) && y == floorf(y) && x >= 0 && y >= 0 &&
            x <= static_cast<float>(w - 1) && y <= static_cast<float>(h - 1)) {
            for (int32_t k = 0; k < format.written; ++k) {
                QMV_FUZZ_CHECK(memcmp(dst.at(i, 0, k), src.at(static_cast<int32_t>(x), static_cast<int32_t>(y), k),
                                      format.sample) == 0);
            }
        }
    }
    for (const WarpImage& other : results) QMV_FUZZ_CHECK(other.same_samples(dst));
    return 0;
}
