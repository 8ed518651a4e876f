// The warp engines of every build this processor runs, on one input each:
// rotate_region, affine_warp_forward, affine_warp_forward_f64,
// affine_warp_inverse and affine_warp_quads, with any pixel_format and
// interpolation code, sources of any size and row step (negative too),
// source regions anywhere, destination regions inside their images (the
// engines' precondition), null images and planes, and maps or
// quadrilaterals from ordinary to degenerate, huge and not finite.
//
// Checks, for every build: only the statuses the entry documents; the
// source and the caller's plane arrays are never written; no byte outside
// the destination region changes, and nothing at all on a refusal; the
// fourth sample of 3of4ch only changes under edge smoothing. For maps of
// ordinary scale, and for maps of huge scale whose source region starts at
// the source's origin (the faults of huge maps show there): every pixel
// written lies in the image of the source
// region (within a pixel and a half under smoothing), and with float
// samples every pixel well inside it is written. The three vector builds
// give the same bytes (a NaN sample may be any NaN); the SSE2 build gives
// them too except where its arithmetic is its own (f64 samples,
// Catmull-Rom, u16 cubic).
#include <math.h>
#include <string.h>

#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/warp_images.h"

using namespace qmv;
using namespace qmv::fuzz;

namespace {

enum class Entry { rotate, forward, forward_f64, inverse, quads, count };

// The maps of one call, as doubles (what the entry gets) and, for the
// coverage checks, the destination-to-source map in long double.
struct Geometry {
    AffineCoeffs map{};  // forward (forward engines), inverse (inverse engine)
    WarpQuad src_quad{}, dst_quad{};
    double angle = 0, x_shift = 0, y_shift = 0;
    // Set when long double places the image of the source region exactly
    // enough for the coverage checks.
    bool checkable = false;
    long double back[6] = {};  // destination to source
    bool quad_limits = false;  // the source quadrilateral bounds the coverage too
};

bool invert(const long double m[6], long double out[6]) {
    const long double det = m[0] * m[4] - m[1] * m[3];
    if (!(fabsl(det) > 0) || !isfinite(det)) return false;
    out[0] = m[4] / det;
    out[1] = -m[1] / det;
    out[2] = (m[1] * m[5] - m[4] * m[2]) / det;
    out[3] = -m[3] / det;
    out[4] = m[0] / det;
    out[5] = (m[3] * m[2] - m[0] * m[5]) / det;
    return true;
}

bool ordinary(const long double m[6]) {
    for (int i = 0; i < 6; ++i) {
        if (!isfinite(m[i]) || fabsl(m[i]) > 1e4L) return false;
    }
    const long double det = fabsl(m[0] * m[4] - m[1] * m[3]);
    return det > 1e-4L && det < 1e6L;
}

// A map of huge scale whose source region starts at the source's origin:
// the corner (0, 0) lands exactly on (c2, c5), near the destination, and
// every other corner lies so far away that only the directions of the
// edges from that corner reach the region. Doubles place such an image
// exactly where it meets the region, however large the scale, as long as
// the map is not too skewed.
bool anchored_at_huge_scale(const long double f[6], int32_t srcX, int32_t srcY) {
    if (srcX != 0 || srcY != 0 || fabsl(f[2]) > 1e3L || fabsl(f[5]) > 1e3L) return false;
    for (int i = 0; i < 6; ++i) {
        if (!isfinite(f[i])) return false;
    }
    const long double a = hypotl(f[0], f[3]), b = hypotl(f[1], f[4]);
    const long double det = fabsl(f[0] * f[4] - f[1] * f[3]);
    return a >= 1e6L && b >= 1e6L && a <= 1e3L * b && b <= 1e3L * a && det >= 1e-3L * a * b && isfinite(det);
}

AffineCoeffs any_map(Input& in) {
    AffineCoeffs m;
    switch (in.byte() % 6) {
        case 0:
        case 1: {  // rotation and scale about some centre
            const double a = in.range(-3600, 3600) * (3.14159265358979323846 / 1800);
            const double s = pow(10.0, in.range(-300, 300) / 100.0);
            const double sy = in.flag() ? s : s * pow(10.0, in.range(-100, 100) / 100.0);
            m = {s * cos(a), -sy * sin(a), in.range(-400, 400) / 8.0, s * sin(a), sy * cos(a),
                 in.range(-400, 400) / 8.0};
            break;
        }
        case 2: {  // right angles and mirrors with whole shifts
            static const double units[][4] = {{1, 0, 0, 1}, {0, 1, -1, 0}, {-1, 0, 0, -1}, {0, -1, 1, 0},
                                              {-1, 0, 0, 1}, {1, 0, 0, -1}, {2, 0, 0, 2}, {0.5, 0, 0, 0.5}};
            const double* u = units[in.byte() % 8];
            m = {u[0], u[1], static_cast<double>(in.range(-40, 40)), u[2], u[3],
                 static_cast<double>(in.range(-40, 40))};
            break;
        }
        case 3: {  // singular or nearly
            const double a = in.any_double(), b = in.any_double(), k = in.flag() ? 1 : 1 + 1e-12;
            m = {a, b, in.any_double(), a * k * 2, b * 2, in.any_double()};
            break;
        }
        case 4: {  // huge or tiny scale
            const double a = in.range(0, 6283) / 1000.0, s = ldexp(1.0, in.range(-1000, 1000));
            m = {s * cos(a), s * sin(a), in.range(-400, 400) / 8.0, -s * sin(a), s * cos(a),
                 in.range(-400, 400) / 8.0};
            break;
        }
        default:
            m = {in.any_double(), in.any_double(), in.any_double(), in.any_double(), in.any_double(),
                 in.any_double()};
            break;
    }
    return m;
}

WarpQuad any_quad(Input& in, int32_t w, int32_t h) {
    WarpQuad q;
    switch (in.byte() % 4) {
        case 0: {  // a rectangle in or around the source
            const double x0 = in.range(-8, w + 4) / 2.0, y0 = in.range(-8, h + 4) / 2.0;
            const double x1 = x0 + in.range(1, 2 * w + 8) / 2.0, y1 = y0 + in.range(1, 2 * h + 8) / 2.0;
            q = in.flag() ? WarpQuad{x0, y0, x1, y0, x1, y1, x0, y1} : WarpQuad{x0, y0, x0, y1, x1, y1, x1, y0};
            break;
        }
        case 1: {
            double* v = &q.x0;
            for (int i = 0; i < 8; ++i) v[i] = in.range(-64, 64 + 2 * (w > h ? w : h)) / 4.0;
            break;
        }
        default: {
            double* v = &q.x0;
            for (int i = 0; i < 8; ++i) v[i] = in.any_double();
            break;
        }
    }
    return q;
}

WarpQuad mapped(const AffineCoeffs& m, const WarpQuad& q) {
    auto x = [&](double a, double b) { return (m.c0 * a + m.c1 * b) + m.c2; };
    auto y = [&](double a, double b) { return (m.c3 * a + m.c4 * b) + m.c5; };
    return {x(q.x0, q.y0), y(q.x0, q.y0), x(q.x1, q.y1), y(q.x1, q.y1),
            x(q.x2, q.y2), y(q.x2, q.y2), x(q.x3, q.y3), y(q.x3, q.y3)};
}

// Long-double map taking triangle (a0, a1, a2) to (b0, b1, b2).
bool triangle_map(const WarpQuad& a, const WarpQuad& b, long double out[6]) {
    // [b - b0] = M [a - a0] on the two edges.
    const long double ax1 = a.x1 - (long double)a.x0, ay1 = a.y1 - (long double)a.y0;
    const long double ax2 = a.x2 - (long double)a.x0, ay2 = a.y2 - (long double)a.y0;
    const long double bx1 = b.x1 - (long double)b.x0, by1 = b.y1 - (long double)b.y0;
    const long double bx2 = b.x2 - (long double)b.x0, by2 = b.y2 - (long double)b.y0;
    const long double det = ax1 * ay2 - ax2 * ay1;
    if (!(fabsl(det) > 0) || !isfinite(det)) return false;
    out[0] = (bx1 * ay2 - bx2 * ay1) / det;
    out[1] = (bx2 * ax1 - bx1 * ax2) / det;
    out[3] = (by1 * ay2 - by2 * ay1) / det;
    out[4] = (by2 * ax1 - by1 * ax2) / det;
    out[2] = b.x0 - out[0] * a.x0 - out[1] * a.y0;
    out[5] = b.y0 - out[3] * a.x0 - out[4] * a.y0;
    return true;
}

struct Call {
    Entry entry = Entry::forward;
    int32_t pixel_format = 0, interpolation = linear;
    int32_t srcWidth = 1, srcHeight = 1, srcX = 0, srcY = 0, srcW = 1, srcH = 1;
    int32_t dstX = 0, dstY = 0, dstW = 1, dstH = 1;
    bool null_src = false, null_dst = false;
    Geometry g;

    int32_t run(int build, WarpImage& src, WarpImage& dst) const {
        void* s = null_src ? nullptr : src.arg();
        void* d = null_dst ? nullptr : dst.arg();
        switch (entry) {
            case Entry::rotate:
                return QMV_PER_BUILD(rotate_region)[build](s, srcWidth, srcHeight, src.step(), srcX, srcY, srcW,
                                                                srcH, d, dst.step(), dstX, dstY, dstW, dstH,
                                                                pixel_format, g.angle, g.x_shift, g.y_shift,
                                                                interpolation);
            case Entry::forward:
            case Entry::forward_f64: {
                const auto engine = entry == Entry::forward ? QMV_PER_BUILD(affine_warp_forward)[build]
                                                            : QMV_PER_BUILD(affine_warp_forward_f64)[build];
                return engine(s, srcWidth, srcHeight, src.step(), srcX, srcY, srcW, srcH, d, dst.step(), dstX, dstY,
                              dstW, dstH, pixel_format, &g.map, interpolation);
            }
            case Entry::inverse:
                return QMV_PER_BUILD(affine_warp_inverse)[build](s, srcWidth, srcHeight, src.step(), srcX, srcY,
                                                                      srcW, srcH, d, dst.step(), dstX, dstY, dstW,
                                                                      dstH, pixel_format, &g.map, interpolation);
            default:
                return QMV_PER_BUILD(affine_warp_quads)[build](s, srcWidth, srcHeight, src.step(), srcX, srcY,
                                                                    srcW, srcH, &g.src_quad, d, dst.step(), dstX,
                                                                    dstY, dstW, dstH, &g.dst_quad, pixel_format,
                                                                    interpolation);
        }
    }
};

bool documented(Entry entry, int32_t status) {
    switch (status) {
        case status_ok:
        case status_no_source_overlap:
        case status_no_destination_overlap:
        case status_size_error:
        case status_null_pointer:
        case status_bad_pixel_format:
        case status_bad_interpolation:
        case status_bad_coefficients:
            return true;
        case status_roi_too_small: return entry == Entry::rotate || entry == Entry::forward || entry == Entry::forward_f64;
        case status_quads_not_affine:
        case status_bad_quad: return entry == Entry::quads;
        default: return false;
    }
}

// Whether an entry may blend the fourth sample of 3of4ch: the smoothing.
bool smooths(const Call& c) {
    return (static_cast<uint32_t>(c.interpolation) & smooth_edges) != 0 && c.entry != Entry::inverse;
}

// The SSE2 build's own arithmetic: f64 kernels, Catmull-Rom, u16 cubic.
bool sse2_may_differ(const Call& c) {
    const int32_t code = c.interpolation & kInterpolationCodeMask;
    const int32_t type = c.pixel_format >> 3;
    return type == type_f64 || code == catmull_rom || (type == type_u16 && code == cubic);
}

struct SourceRegion {
    long double x0, y0, x1, y1;
};

// Inside the source region and (for the quadrilateral warp) the source
// quadrilateral, by at least `margin` (a negative margin widens both).
bool inside_source(const Call& c, const SourceRegion& r, long double sx, long double sy, long double margin) {
    if (sx < r.x0 + margin || sx > r.x1 - margin || sy < r.y0 + margin || sy > r.y1 - margin) return false;
    if (!c.g.quad_limits) return true;
    const WarpQuad& q = c.g.src_quad;
    const long double x[4] = {q.x0, q.x1, q.x2, q.x3}, y[4] = {q.y0, q.y1, q.y2, q.y3};
    long double area = 0;
    for (int i = 0; i < 4; ++i) area += x[i] * y[(i + 1) % 4] - x[(i + 1) % 4] * y[i];
    const long double turn = area > 0 ? 1 : -1;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const long double ex = x[j] - x[i], ey = y[j] - y[i];
        const long double length = sqrtl(ex * ex + ey * ey);
        if (!(length > 0)) return false;
        const long double side = turn * (ex * (sy - y[i]) - ey * (sx - x[i])) / length;
        if (side < margin) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    Call c;
    c.entry = static_cast<Entry>(in.byte() % static_cast<int>(Entry::count));
    static const int32_t formats[] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21,
                                      24, 25, 26, 27, 28, 29, 6, 7, 30, 31, -1, 14, 22, 32};
    c.pixel_format = in.pick(formats);
    if (c.entry == Entry::forward_f64 && in.byte() % 4 != 0) c.pixel_format = 24 + c.pixel_format % 6;
    static const int32_t codes[] = {linear, nearest, cubic, catmull_rom, linear, nearest, cubic, catmull_rom,
                                    0, 3, 5, 7, 8, -1, 0x7fffffff, 0x40000002};
    c.interpolation = in.pick(codes);
    if (in.flag()) c.interpolation = static_cast<int32_t>(static_cast<uint32_t>(c.interpolation) | smooth_edges);
    const PixelFormat format = PixelFormat::of(c.pixel_format);

    // The source: its true size goes to the call unless a bad one is tried.
    const int32_t sw = in.byte() % 8 == 7 ? in.range(1, 96) : in.range(1, 24);
    const int32_t sh = in.byte() % 8 == 7 ? in.range(1, 96) : in.range(1, 24);
    WarpImage src{format, sw, sh, in.range(0, 7), in.byte() % 4 == 3};  // braces: read in order
    c.srcWidth = sw, c.srcHeight = sh;
    if (in.byte() % 16 == 15) (in.flag() ? c.srcWidth : c.srcHeight) = in.range(-2, 0);
    switch (in.byte() % 4) {
        case 0: c.srcX = 0, c.srcY = 0, c.srcW = sw, c.srcH = sh; break;
        case 1:
            c.srcX = in.range(0, sw), c.srcY = in.range(0, sh);
            c.srcW = in.range(1, sw + 2), c.srcH = in.range(1, sh + 2);
            break;
        default: c.srcX = in.any_int(), c.srcY = in.any_int(), c.srcW = in.any_int(), c.srcH = in.any_int(); break;
    }
    src.fill_samples(in, true);

    // The destination region, inside the destination image unless it is one
    // the engines must refuse before writing.
    c.dstX = in.range(0, 12), c.dstY = in.range(0, 12);
    c.dstW = in.range(1, 40), c.dstH = in.range(1, 40);
    const int32_t dw = c.dstX + c.dstW + in.range(0, 3), dh = c.dstY + c.dstH + in.range(0, 3);
    switch (in.byte() % 16) {
        case 13: c.dstX = in.range(INT32_MIN, -1); break;
        case 14: (in.flag() ? c.dstW : c.dstH) = in.range(-3, 0); break;
        case 15: c.dstX = INT32_MAX - in.range(0, 30), c.dstW = in.range(32, 1000); break;
        default: break;
    }
    WarpImage dst{format, dw, dh, in.range(0, 7), in.byte() % 4 == 3};
    if (format.is_float()) {
        for (Block& b : dst.blocks()) b.fill(0xFF);  // NaN samples: no kernel writes one
    } else {
        dst.fill_samples(in, false);
    }

    switch (in.byte() % 32) {
        case 29: c.null_src = true; break;
        case 30: c.null_dst = true; break;
        case 31:
            if (format.planar) (in.flag() ? src : dst).plane_addresses()[in.byte() % format.planes] = nullptr;
            break;
        default: break;
    }

    // The geometry, and the destination-to-source map of the checks.
    long double forward[6] = {};
    bool have_forward = false;
    switch (c.entry) {
        case Entry::rotate: {
            static const double angles[] = {0, 90, 180, 270, -90, 450, 30, 3.5, 45, 1e-9, 359.999999};
            c.g.angle = in.byte() % 4 == 3 ? in.any_double() : in.pick(angles);
            if (in.byte() % 4 == 1) c.g.angle = nextafter(c.g.angle, in.flag() ? HUGE_VAL : -HUGE_VAL);
            const bool whole = in.flag();
            c.g.x_shift = whole ? in.range(-40, 80) : in.byte() % 4 == 3 ? in.any_double() : in.range(-400, 800) / 8.0;
            c.g.y_shift = whole ? in.range(-40, 80) : in.byte() % 4 == 3 ? in.any_double() : in.range(-400, 800) / 8.0;
            if (isfinite(c.g.angle)) {
                double reduced = fmod(c.g.angle, 360.0);
                if (reduced < 0) reduced += 360.0;
                const long double t = reduced * (3.14159265358979323846264338327950288L / 180);
                long double cs = cosl(t), sn = sinl(t);
                if (reduced == 90) cs = 0, sn = 1;
                if (reduced == 180) cs = -1, sn = 0;
                if (reduced == 270) cs = 0, sn = -1;
                const long double m[6] = {cs, sn, c.g.x_shift, -sn, cs, c.g.y_shift};
                memcpy(forward, m, sizeof m);
                have_forward = true;
            }
            break;
        }
        case Entry::forward:
        case Entry::forward_f64:
        case Entry::inverse: {
            c.g.map = any_map(in);
            const long double m[6] = {c.g.map.c0, c.g.map.c1, c.g.map.c2, c.g.map.c3, c.g.map.c4, c.g.map.c5};
            if (c.entry == Entry::inverse) {
                memcpy(c.g.back, m, sizeof m);
                c.g.checkable = invert(m, forward) && ((ordinary(m) && ordinary(forward)) ||
                                                       anchored_at_huge_scale(forward, c.srcX, c.srcY));
            } else {
                memcpy(forward, m, sizeof m);
                have_forward = true;
            }
            break;
        }
        default: {
            c.g.src_quad = any_quad(in, sw, sh);
            if (in.byte() % 4 != 3) {
                const AffineCoeffs m = any_map(in);
                c.g.dst_quad = mapped(m, c.g.src_quad);
                if (in.byte() % 4 == 3) c.g.dst_quad.x3 += in.range(-8, 8) / 4.0;  // not affine
            } else {
                c.g.dst_quad = any_quad(in, dw, dh);
            }
            long double to_src[6], to_dst[6];
            if (triangle_map(c.g.dst_quad, c.g.src_quad, to_src) && triangle_map(c.g.src_quad, c.g.dst_quad, to_dst)) {
                memcpy(c.g.back, to_src, sizeof to_src);
                c.g.checkable = ordinary(to_src) && ordinary(to_dst);
                c.g.quad_limits = true;
            }
            break;
        }
    }
    if (have_forward) {
        c.g.checkable = invert(forward, c.g.back) && ((ordinary(forward) && ordinary(c.g.back)) ||
                                                      anchored_at_huge_scale(forward, c.srcX, c.srcY));
    }

    // One run per build, each on its own copy of the destination.
    const WarpImage src_before = src;
    const WarpImage dst_before = dst;
    std::vector<int32_t> statuses;
    std::vector<WarpImage> results;
    for (int build : runnable_builds()) {
        WarpImage out = dst_before;
        const std::vector<void*> planes_before = out.plane_addresses();
        const int32_t status = c.run(build, src, out);
        QMV_FUZZ_CHECK(documented(c.entry, status));
        QMV_FUZZ_CHECK(src.same_bytes(src_before));
        QMV_FUZZ_CHECK(out.plane_addresses() == planes_before);
        statuses.push_back(status);
        results.push_back(out);
    }
    const WarpImage& out = results[0];
    const int32_t status = statuses[0];
    const bool done = status == status_ok || status == status_quads_not_affine;
    if (!done) QMV_FUZZ_CHECK(out.same_bytes(dst_before));

    // Which pixels changed: only inside the region, the fourth sample of
    // 3of4ch only when smoothing.
    const int64_t right = static_cast<int64_t>(c.dstX) + c.dstW - 1, bottom = static_cast<int64_t>(c.dstY) + c.dstH - 1;
    const bool smoothing = smooths(c);
    std::vector<uint8_t> changed(static_cast<size_t>(dw) * dh, 0);
    for (size_t p = 0; p < out.blocks().size(); ++p) {
        const Block& now = out.blocks()[p];
        const Block& was = dst_before.blocks()[p];
        for (size_t i = 0; i < now.size(); ++i) {
            if (now.data()[i] == was.data()[i]) continue;
            int32_t x, y, k;
            QMV_FUZZ_CHECK(out.locate(static_cast<int32_t>(p), i, &x, &y, &k));
            QMV_FUZZ_CHECK(x >= c.dstX && x <= right && y >= c.dstY && y <= bottom);
            if (format.layout == layout_3of4ch && !smoothing) QMV_FUZZ_CHECK(k != 3);
            changed[static_cast<size_t>(y) * dw + x] = 1;
        }
    }

    // Coverage against the image of the source region.
    if (done && c.g.checkable) {
        const int32_t sx1 = c.srcX + (c.srcW < sw - c.srcX ? c.srcW : sw - c.srcX) - 1;
        const int32_t sy1 = c.srcY + (c.srcH < sh - c.srcY ? c.srcH : sh - c.srcY) - 1;
        const SourceRegion region = {(long double)c.srcX, (long double)c.srcY, (long double)sx1, (long double)sy1};
        const long double* b = c.g.back;
        const long double norm = sqrtl(b[0] * b[0] + b[1] * b[1] + b[3] * b[3] + b[4] * b[4]);
        // Margins in source pixels for distances in destination pixels;
        // relative to the map, so that huge and tiny maps are held alike.
        const long double reach = (smoothing ? 1.5L : 1e-6L) * norm;
        const long double inner = 1e-6L * norm;
        for (int32_t y = c.dstY; y <= bottom; ++y) {
            for (int32_t x = c.dstX; x <= right; ++x) {
                const long double sx = b[0] * x + b[1] * y + b[2], sy = b[3] * x + b[4] * y + b[5];
                if (changed[static_cast<size_t>(y) * dw + x]) QMV_FUZZ_CHECK(inside_source(c, region, sx, sy, -reach));
                if (format.is_float() && inside_source(c, region, sx, sy, inner)) {
                    // Still the NaN fill in some written sample.
                    for (int32_t k = 0; k < format.written; ++k) {
                        QMV_FUZZ_CHECK(memcmp(out.at(x, y, k), dst_before.at(x, y, k), format.sample) != 0);
                    }
                }
            }
        }
    }

    // Every build alike: the vector builds among themselves, the SSE2 build
    // with them where its arithmetic is theirs.
    const std::vector<int>& builds = runnable_builds();
    size_t reference = 0;
    while (reference < builds.size() && builds[reference] == 0) ++reference;
    for (size_t i = 0; i < builds.size() && reference < builds.size(); ++i) {
        if (i == reference || (builds[i] == 0 && sse2_may_differ(c))) continue;
        QMV_FUZZ_CHECK(statuses[i] == statuses[reference]);
        QMV_FUZZ_CHECK(results[i].same_samples(results[reference]));
    }
    return 0;
}
