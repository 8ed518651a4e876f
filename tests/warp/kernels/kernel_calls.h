// Row-kernel calls for the tests: the 18 formats of the u8, f32 and u16
// kernels, their images, a build's table entry, one call with hand-built
// spans, and spans that keep every position inside the source.
#ifndef QMV_TESTS_WARP_KERNELS_KERNEL_CALLS_H
#define QMV_TESTS_WARP_KERNELS_KERNEL_CALLS_H

#include <math.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/support/builds.h"
#include "tests/warp/warp_image.h"

namespace qmv::testing {

struct FormatInfo {
    int32_t type_group;
    int32_t layout;
    const char* name;
};

// The 18 formats of the u8, f32 and u16 row kernels, in code order.
inline std::vector<FormatInfo> kernel_formats() {
#define QMV_KERNEL_FORMAT_(unused, type, layout) {type_##type, layout_##layout, #type "_" #layout},
    std::vector<FormatInfo> formats = {QMV_PIXEL_FORMATS_U8_F32_U16(QMV_KERNEL_FORMAT_, ~)};
#undef QMV_KERNEL_FORMAT_
    std::sort(formats.begin(), formats.end(), [](const FormatInfo& a, const FormatInfo& b) {
        return make_pixel_format(a.type_group, a.layout) < make_pixel_format(b.type_group, b.layout);
    });
    return formats;
}

// An image of the kernel tests: every byte `fill` to begin with, rows three
// bytes longer than their pixels.
inline WarpImage kernel_image(int32_t type, int32_t layout, int32_t w, int32_t h, unsigned char fill = 0xCD,
                              int32_t padding = 3) {
    return WarpImage(make_pixel_format(type, layout), w, h, padding, fill);
}

inline WarpRowKernel table_kernel(int build, int32_t type, int32_t layout, int32_t code) {
    static const auto tables = QMV_PER_BUILD(warp_kernel_table);
    return (*tables[build])[warp_kernel_index(make_pixel_format(type, layout), code)];
}

// Spans of rows yFirst..yFirst + spans.size() - 1; empty rows have last < first.
struct SpanRows {
    int32_t yFirst = 0;
    std::vector<WarpRowSpan> spans;
    SpanRows() = default;
    SpanRows(int32_t first_row, std::vector<WarpRowSpan> row_spans)
        : yFirst(first_row), spans(std::move(row_spans)) {}
    int32_t yLast() const { return yFirst + static_cast<int32_t>(spans.size()) - 1; }
};

// For every row of a w x h destination, the columns whose source position
// under `inverse` lies inside [0, xMax] x [0, yMax] shrunk by `margin`
// (contiguous, the region being convex).
inline SpanRows spans_inside(const AffineCoeffs& m, int32_t w, int32_t h, int32_t xMax, int32_t yMax,
                             double margin = 1e-6) {
    SpanRows rows;
    for (int32_t y = 0; y < h; ++y) {
        WarpRowSpan span{1, 0};
        for (int32_t x = 0; x < w; ++x) {
            const double sx = m.c0 * x + m.c1 * y + m.c2, sy = m.c3 * x + m.c4 * y + m.c5;
            if (sx >= margin && sy >= margin && sx <= xMax - margin && sy <= yMax - margin) {
                if (span.last < span.first) span.first = x;
                span.last = x;
            }
        }
        rows.spans.push_back(span);
    }
    return rows;
}

// Runs `kernel` over dst rows rows.yFirst.. with `m`, the source limits of
// src and a scratch row of 2 * dst.width floats.
inline void run_kernel(WarpRowKernel kernel, WarpImage& src, WarpImage& dst, const SpanRows& rows,
                       const AffineCoeffs& m, SourceLimits limits) {
    KernelDestination d(dst, rows.yFirst);
    std::vector<float> scratch(2 * static_cast<size_t>(dst.width) + 1);
    kernel(src.arg(), d.arg, src.step, dst.step, rows.yFirst, rows.yLast(), rows.spans.data(), &m, limits,
           scratch.data());
}

// With the source's own limits.
inline void run_kernel(WarpRowKernel kernel, WarpImage& src, WarpImage& dst, const SpanRows& rows,
                       const AffineCoeffs& m) {
    run_kernel(kernel, src, dst, rows, m, SourceLimits{src.width - 1, src.height - 1});
}

// Inverse map of a turn by `degrees` about the centre of a w x h source,
// scaled by `scale`, with the destination centred on it.
inline AffineCoeffs turn_about_centre(double degrees, double scale, int32_t w, int32_t h, int32_t dw, int32_t dh) {
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const double c = cos(a) / scale, s = sin(a) / scale;
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0, dx = (dw - 1) / 2.0, dy = (dh - 1) / 2.0;
    return {c, -s, cx - c * dx + s * dy, s, c, cy - s * dx - c * dy};
}

inline double random_sample(int32_t type, unsigned r) {
    if (type == type_u8) return r % 256;
    if (type == type_u16) return r % 65536;
    return (static_cast<double>(r % 200001) - 100000) / 64.0;
}

}  // namespace qmv::testing

#endif  // QMV_TESTS_WARP_KERNELS_KERNEL_CALLS_H
