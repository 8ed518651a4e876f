// One call into the named cubic row samplers of a build, for any of the 18
// formats, with the arguments the cubic row kernels pass.
#ifndef QMV_TESTS_WARP_KERNELS_SAMPLER_CALLS_H
#define QMV_TESTS_WARP_KERNELS_SAMPLER_CALLS_H

#include "tests/support/builds.h"
#include "tests/warp/kernels/kernel_calls.h"

namespace qmv::testing {

// Routes one row of cubic sampling to the sampler of a given build, pixel type and layout, so that
// tests can call it directly. sample_at reduces this to a single position: it finds the
// destination pixel, derives the bounds from the source size and passes both to call_sampler. For
// u16 the form picks between samplers specific to a layout and generic ones told the layout
// through arguments; of_build leaves that choice to the build index.
enum class U16Form { of_build, sse2, vector };

// For a 5 x 4 source kernel_bounds gives -1, -1, 5, 4, 4, 3: Lo and Hi lie one pixel outside the
// source, the Max pair is its last column and row.
struct SamplerBounds {
    int32_t xLo, yLo, xHi, yHi, xMax, yMax;
};

// The bounds of the cubic row kernels for a source of w x h pixels.
inline SamplerBounds kernel_bounds(int32_t w, int32_t h) { return {-1, -1, w, h, w - 1, h - 1}; }

inline void call_sampler(int build, int32_t type, int32_t layout, U16Form form, const void* src, int32_t srcStep,
                         void* dst, const float* xs, const float* ys, int32_t n, const SamplerBounds& b) {
    // The layout code indexes this list, so its order must follow the codes.
    static const auto u8 = {QMV_PER_BUILD(cubic_sample_row_u8_1ch),    QMV_PER_BUILD(cubic_sample_row_u8_3ch),
                            QMV_PER_BUILD(cubic_sample_row_u8_3of4ch), QMV_PER_BUILD(cubic_sample_row_u8_3pl),
                            QMV_PER_BUILD(cubic_sample_row_u8_4ch),    QMV_PER_BUILD(cubic_sample_row_u8_4pl)};
    static const auto u16 = {QMV_PER_BUILD(cubic_sample_row_u16_1ch),    QMV_PER_BUILD(cubic_sample_row_u16_3ch),
                             QMV_PER_BUILD(cubic_sample_row_u16_3of4ch), QMV_PER_BUILD(cubic_sample_row_u16_3pl),
                             QMV_PER_BUILD(cubic_sample_row_u16_4ch),    QMV_PER_BUILD(cubic_sample_row_u16_4pl)};
    static const auto f32 = QMV_PER_BUILD(cubic_sample_row_f32);
    static const auto f32_planar = QMV_PER_BUILD(cubic_sample_row_f32_planar);
    static const auto u16_generic = QMV_PER_BUILD(cubic_sample_row_u16);
    static const auto u16_planar = QMV_PER_BUILD(cubic_sample_row_u16_planar);
    const bool planar = layout_is_planar(layout);
    // For 3of4ch the stride is 4 and the count 3, so the fourth sample is stepped over; planar
    // layouts have a stride of 1.
    const int32_t stride = layout_pixel_samples(layout);
    const int32_t count = layout_written_samples(layout);
#define QMV_SAMPLER_ARGS src, srcStep, dst, xs, ys, n, b.xLo, b.yLo, b.xHi, b.yHi, b.xMax, b.yMax
    if (type == type_u8) {
        u8.begin()[layout][build](QMV_SAMPLER_ARGS);
    } else if (type == type_f32) {
        if (planar) {
            f32_planar[build](QMV_SAMPLER_ARGS, count);
        } else {
            f32[build](QMV_SAMPLER_ARGS, stride, count);
        }
    } else {
        // Build 0 with of_build takes the generic samplers, build 3 the ones per layout; sse2
        // forces the generic ones in any build. Any type but u8 and f32 lands here, so f64 must
        // not be passed.
        const bool sse2_form = form == U16Form::sse2 || (form == U16Form::of_build && build == 0);
        if (!sse2_form) {
            u16.begin()[layout][build](QMV_SAMPLER_ARGS);
        } else if (planar) {
            u16_planar[build](QMV_SAMPLER_ARGS, count);
        } else {
            u16_generic[build](QMV_SAMPLER_ARGS, stride, count);
        }
    }
#undef QMV_SAMPLER_ARGS
}

// Samples one position into pixel `x` of row `y` of dst.
inline void sample_at(int build, WarpImage& src, WarpImage& dst, int32_t x, int32_t y, float sx, float sy,
                      U16Form form = U16Form::of_build) {
    std::vector<void*> planes;
    for (int32_t p = 0; p < static_cast<int32_t>(dst.planes.size()); ++p) planes.push_back(dst.at(p, x, y));
    // The array must outlive the call, since a planar destination is passed as its address.
    void* d = dst.planar ? static_cast<void*>(planes.data()) : planes[0];
    call_sampler(build, src.type, src.layout, form, src.arg(), src.step, d, &sx, &sy, 1,
                 kernel_bounds(src.width, src.height));
}

}  // namespace qmv::testing

#endif  // QMV_TESTS_WARP_KERNELS_SAMPLER_CALLS_H
