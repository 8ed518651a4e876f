// The page rotations and the warp primitives side by side with the same
// operations of the general-purpose peers OpenCV and Leptonica, on the same
// pixels and the same output size, single threaded (cv::setNumThreads(1)).
// The page is A4 at 300 dpi (2480 x 3508); turned by 3.5 degrees it becomes
// 2689 x 3652, the enlarged page of the rotation driver.
//
//   RotatePage/<bpp>/mode<m>          qmv_rotate_f at 3.5 degrees (mode 5
//                                     enlarged, mode 0 the input's size) vs
//                                     cv::warpAffine bilinear with a constant
//                                     white border, each into a new image
//   Warp/<interp>/<format>/<build>    rotate_region at 3.5 degrees, nearest,
//                                     linear or cubic, vs cv::warpAffine with
//                                     INTER_NEAREST, INTER_LINEAR or
//                                     INTER_CUBIC, both into an image of
//                                     their own made beforehand; OpenCV's
//                                     cubic is another kernel than the
//                                     4-point Lagrange cubic here, the
//                                     comparison is of speed only
//   TurnPage/<bpp>/<deg>              qmv_rotate_f at 90, 180, 270 vs
//                                     cv::rotate into a new image, and a
//                                     memcpy of the output bytes, between
//                                     two buffers (copy) and into a block
//                                     taken for it (new_copy)
//   TurnRegion/<format>/<deg>/<build> rotate_region's right-angle path vs
//                                     cv::rotate into an image made
//                                     beforehand, and the memcpy
//   Bilevel/<deg>/<peer>              qmv_rotate_f on a 1-bit page vs
//                                     Leptonica's pixRotate (3.5 degrees, by
//                                     shear and by sampling, enlarged, white
//                                     brought in) or pixRotateOrth
//
// <build> is "selected" (the level dispatch, as the library runs) or one
// build this processor runs. Each iteration times both sides once
// (side_by_side.h); the counters are medians over the iterations, ratio =
// qmv_ms / peer_ms the figure to read. Before timing, each case checks that
// both sides did the same thing: right angles give identical pixels
// (same=1), the interpolating turns report their mean absolute difference
// per sample (mean_abs_diff) and stop when it shows another geometry. New
// images are freed outside the timed calls, on both sides.
//
// Built without the peers (no QMV_PEER_OPENCV / QMV_PEER_LEPTONICA), every
// case times this library alone.
#include <benchmark/benchmark.h>

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "bench/bench_pages.h"
#include "bench/side_by_side.h"
#include "include/qmvtilta.h"
#include "page/rotate_driver.h"
#include "platform/platform.h"
#include "tests/support/builds.h"
#include "warp/builds.h"
#include "warp/contract.h"
#include "warp/dispatch/cpu_level.h"
#include "warp/dispatch/dispatch.h"
#include "warp/dispatch/rotation_entry.h"

#if QMV_PEER_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#endif
#if QMV_PEER_LEPTONICA
#include <allheaders.h>
#endif

namespace {

using qmv::bench::CopyBuffers;
using qmv::bench::CopyToNewBlock;
using qmv::bench::padded_row_bytes;
using qmv::bench::Sides;

constexpr int32_t kWidth = qmv::bench::kA4Width, kHeight = qmv::bench::kA4Height;
constexpr float kDegrees = 3.5f;
constexpr double kPi = 3.141592653589793;
using qmv::kDriverRadiansPerDegree;
using qmv::kModeEnlarged;
constexpr int32_t kModeInputSize = 0;
constexpr uint8_t kWhite = 255;
// A mean difference per sample above this means the two sides turned the
// page differently (another angle, direction or centre), not just rounded
// differently.
constexpr double kSameGeometryLimit = 4.0;

uint32_t mix(uint32_t x, uint32_t y) {
    uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// A scanned gray or colour page: paper with a little noise, and lines of
// text-like ink (words of strokes) inside the margins; rows padded to 4
// bytes as a device-independent bitmap has them.
struct ScanPage {
    int32_t bpp, channels, stride;
    std::vector<uint8_t> bytes;

    explicit ScanPage(int32_t bits) : bpp(bits), channels(bits / 8), stride(padded_row_bytes(bits, kWidth)) {
        bytes.assign(static_cast<size_t>(stride) * kHeight, 0);
        for (int32_t y = 0; y < kHeight; ++y) {
            const bool line = y >= 150 && y < kHeight - 150 && (y % 50) < 28;
            for (int32_t x = 0; x < kWidth; ++x) {
                const bool word = x >= 200 && x < kWidth - 200 && (x % 40) < 34 && (mix(x / 40, y / 50) & 7) != 0;
                const bool ink = line && word && (mix(x / 3, y / 3) & 3) != 0;
                const int32_t noise = static_cast<int32_t>(mix(x, y) & 15);
                for (int32_t c = 0; c < channels; ++c) {
                    const int32_t v = (ink ? 30 : 232) + noise - 4 * c;
                    bytes[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * channels + c] =
                        static_cast<uint8_t>(v);
                }
            }
        }
    }

    ImageDesc desc() const { return qmv::bench::a4_page_desc(bytes.data(), bpp, stride); }
};

const ScanPage& scan_page(int32_t bpp) {
    static const ScanPage gray(8), colour(24);
    return bpp == 8 ? gray : colour;
}

// The 1-bit page: lines of "text" (bench::bilevel_lines_page) with this
// benchmark's hash.
const qmv::testing::BitPage& bilevel_page() {
    static const qmv::testing::BitPage page = qmv::bench::bilevel_lines_page(
        [](int32_t j, int32_t y) { return mix(static_cast<uint32_t>(j), static_cast<uint32_t>(y)); });
    return page;
}

ImageDesc bilevel_desc(const qmv::testing::BitPage& page) {
    return qmv::bench::a4_page_desc(page.bits.data(), 1, page.stride);
}

// --- The turn both sides make --------------------------------------------

// The enlarged page of the rotation driver for a clockwise angle.
void driver_enlarged_size(double degrees, int32_t* width, int32_t* height) {
    const double r = degrees * kDriverRadiansPerDegree;
    const double c = fabs(cos(r)), s = fabs(sin(r));
    *height = static_cast<int32_t>(trunc(kHeight * c + kWidth * s));
    *width = static_cast<int32_t>(trunc(kWidth * c + kHeight * s));
}

// What the rotation driver hands the primitives for a clockwise angle on
// the A4 page enlarged to out_width x out_height (qmv::page_turn), and the
// forward map (source to destination) that stands for: counter-clockwise
// turn.angle about the source centre, the centre moved onto the
// destination centre.
struct DriverTurn {
    qmv::PageTurn turn;
    qmv::AffineCoeffs forward;
};

bool driver_turn(double degrees, int32_t out_width, int32_t out_height, DriverTurn* out) {
    qmv::BitmapDesc source{}, destination{};
    source.width = kWidth;
    source.height = kHeight;
    destination.width = out_width;
    destination.height = out_height;
    if (!qmv::page_turn(&source, &destination, degrees, 1, &out->turn)) return false;
    const double p = out->turn.angle;
    const double t = p < 0 ? p + 360.0 : p;
    const double r = (t / 180) * kPi, c = cos(r), s = sin(r);
    out->forward = {c, s, out->turn.x_shift, 0 - s, c, out->turn.y_shift};
    return true;
}

void free_block(void* handle) {
    if (!handle) return;
    GlobalUnlock(handle);
    GlobalFree(handle);
}

// qmv_rotate_f of one page as this library's side of a case: `out` is the
// new page of the last call, freed by the side's release.
struct PageRotation {
    ImageDesc source;
    RotateParams request;
    ImageDesc out{};
    RotateResult result{};

    PageRotation(const ImageDesc& page, float degrees, int32_t mode) : source(page), request{degrees, mode} {}
    PageRotation(const PageRotation&) = delete;
    PageRotation& operator=(const PageRotation&) = delete;

    void take_side(Sides& s) {
        s.ours = [this] {
            result.handle = nullptr;
            return qmv_rotate_f(&source, &request, &out, &result) == export_ok;
        };
        s.ours_release = [this] { free_block(result.handle); };
    }
};

#if QMV_PEER_OPENCV
// Mean absolute difference per sample of two images of `rows` rows of
// `row_bytes` bytes.
double mean_abs_diff(const uint8_t* a, ptrdiff_t a_step, const uint8_t* b, ptrdiff_t b_step, int32_t rows,
                     int32_t row_bytes) {
    uint64_t sum = 0;
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* p = a + y * a_step;
        const uint8_t* q = b + y * b_step;
        for (int32_t x = 0; x < row_bytes; ++x) sum += static_cast<uint64_t>(abs(p[x] - q[x]));
    }
    return static_cast<double>(sum) / (static_cast<double>(rows) * row_bytes);
}

cv::Mat page_mat(const ScanPage& page) {
    return cv::Mat(kHeight, kWidth, CV_8UC(page.channels), const_cast<uint8_t*>(page.bytes.data()),
                   static_cast<size_t>(page.stride));
}

cv::Mat forward_mat(const qmv::AffineCoeffs& f) {
    return (cv::Mat_<double>(2, 3) << f.c0, f.c1, f.c2, f.c3, f.c4, f.c5);
}

int cv_interpolation(int32_t code) {
    switch (code) {
        case qmv::nearest: return cv::INTER_NEAREST;
        case qmv::cubic: return cv::INTER_CUBIC;
        default: return cv::INTER_LINEAR;
    }
}

// Both sides once, outside the timing, for the comparison: false, with the
// case skipped, when the library refused the call.
bool call_both_once(benchmark::State& state, const Sides& s) {
    if (!s.ours()) {
        state.SkipWithError("the library refused the call");
        return false;
    }
    s.peer();
    return true;
}

// Whether the peer turned the page as this library did, from the mean
// difference per sample: within kSameGeometryLimit (counter mean_abs_diff),
// or with `exact` none at all (counter same). The case is skipped if not.
bool turned_alike(benchmark::State& state, double diff, bool exact) {
    const bool alike = exact ? diff == 0 : diff <= kSameGeometryLimit;
    if (exact) {
        state.counters["same"] = alike;
    } else {
        state.counters["mean_abs_diff"] = diff;
    }
    if (!alike) state.SkipWithError("the peer turned the page differently");
    return alike;
}

// cv::rotate's code for a turn counter-clockwise on the screen.
int cv_rotate_code_ccw(int32_t degrees) {
    return degrees == 90 ? cv::ROTATE_90_COUNTERCLOCKWISE : degrees == 180 ? cv::ROTATE_180 : cv::ROTATE_90_CLOCKWISE;
}
#endif

// --- Cases -----------------------------------------------------------------

// qmv_rotate_f at 3.5 degrees vs warpAffine bilinear into a new image.
void RotatePage(benchmark::State& state, int32_t bpp, int32_t mode) {
    const ScanPage& page = scan_page(bpp);
    PageRotation rotation(page.desc(), kDegrees, mode);
    Sides s;
    rotation.take_side(s);
    int32_t out_w = kWidth, out_h = kHeight;
    if (mode == kModeEnlarged) driver_enlarged_size(kDegrees, &out_w, &out_h);
    s.megapixels = static_cast<double>(out_w) * out_h / 1e6;
#if QMV_PEER_OPENCV
    const ImageDesc& out = rotation.out;
    const cv::Mat src = page_mat(page);
    DriverTurn turn;
    if (!driver_turn(kDegrees, out_w, out_h, &turn)) {
        state.SkipWithError("the driver's turn is not known");
        return;
    }
    const cv::Mat map = forward_mat(turn.forward);
    cv::Mat made;
    s.peer = [&] {
        cv::warpAffine(src, made, map, cv::Size(out_w, out_h), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar::all(kWhite));
    };
    s.peer_release = [&] { made.release(); };
    if (!call_both_once(state, s)) return;
    if (out.width != out_w || out.height != out_h) {
        s.ours_release();
        state.SkipWithError("the output size is not the driver's");
        return;
    }
    const double diff = mean_abs_diff(static_cast<const uint8_t*>(out.data), out.stride, made.data,
                                      static_cast<ptrdiff_t>(made.step), out_h, out_w * page.channels);
    s.ours_release();
    s.peer_release();
    if (!turned_alike(state, diff, false)) return;
#endif
    qmv::bench::run_sides(state, s);
}

using RotateEntry = decltype(&qmv::sse2::rotate_region);

// rotate_region on the whole A4 page into a destination region at (0, 0):
// (src, srcStep, dst, dstStep, dstW, dstH, angle, xShift, yShift,
// interpolation) -> status.
using RegionTurn =
    std::function<int32_t(const void*, int32_t, void*, int32_t, int32_t, int32_t, double, double, double, int32_t)>;

// The selected build's entry (through the level dispatch) or one build's
// rotate_region, for u8 1ch (bpp 8) or 3ch (bpp 24).
RegionTurn region_entry(int build, int32_t bpp) {
    const int32_t format = qmv::make_pixel_format(qmv::type_u8, bpp == 8 ? qmv::layout_1ch : qmv::layout_3ch);
    if (build < 0) {
        const auto dispatch = bpp == 8 ? &qmv::rotate_u8_1ch_dispatch : &qmv::rotate_u8_3ch_dispatch;
        return [dispatch](const void* src, int32_t srcStep, void* dst, int32_t dstStep, int32_t dstW, int32_t dstH,
                          double angle, double xs, double ys, int32_t interpolation) {
            return dispatch(src, kWidth, kHeight, srcStep, 0, 0, kWidth, kHeight, dst, dstStep, 0, 0, dstW, dstH,
                            angle, xs, ys, interpolation);
        };
    }
    const RotateEntry entry = QMV_PER_BUILD(rotate_region)[static_cast<size_t>(build)];
    return [entry, format](const void* src, int32_t srcStep, void* dst, int32_t dstStep, int32_t dstW, int32_t dstH,
                           double angle, double xs, double ys, int32_t interpolation) {
        return entry(src, kWidth, kHeight, srcStep, 0, 0, kWidth, kHeight, dst, dstStep, 0, 0, dstW, dstH, format,
                     angle, xs, ys, interpolation);
    };
}

// rotate_region at 3.5 degrees (the page driver's map) vs warpAffine, both
// into images made beforehand.
void Warp(benchmark::State& state, int build, int32_t bpp, int32_t interpolation) {
    const ScanPage& page = scan_page(bpp);
    int32_t out_w, out_h;
    driver_enlarged_size(kDegrees, &out_w, &out_h);
    DriverTurn driver;
    if (!driver_turn(kDegrees, out_w, out_h, &driver)) {
        state.SkipWithError("the driver's turn is not known");
        return;
    }
    const qmv::PageTurn& turn = driver.turn;
    const int32_t out_step = padded_row_bytes(bpp, out_w);
    std::vector<uint8_t> dst(static_cast<size_t>(out_step) * out_h, kWhite);
    const auto rotate = region_entry(build, bpp);
    Sides s;
    s.ours = [&] {
        return rotate(page.bytes.data(), page.stride, dst.data(), out_step, out_w, out_h, turn.angle, turn.x_shift,
                      turn.y_shift, interpolation) == qmv::status_ok;
    };
    s.megapixels = static_cast<double>(out_w) * out_h / 1e6;
#if QMV_PEER_OPENCV
    const cv::Mat src = page_mat(page);
    const cv::Mat map = forward_mat(driver.forward);
    cv::Mat made(out_h, out_w, CV_8UC(page.channels));
    const int cv_code = cv_interpolation(interpolation);
    s.peer = [&] {
        cv::warpAffine(src, made, map, cv::Size(out_w, out_h), cv_code, cv::BORDER_CONSTANT, cv::Scalar::all(kWhite));
    };
    if (!call_both_once(state, s)) return;
    const double diff = mean_abs_diff(dst.data(), out_step, made.data, static_cast<ptrdiff_t>(made.step), out_h,
                                      out_w * page.channels);
    if (!turned_alike(state, diff, false)) return;
#endif
    qmv::bench::run_sides(state, s);
}

// qmv_rotate_f by a right angle (clockwise) vs cv::rotate into a new image.
void TurnPage(benchmark::State& state, int32_t bpp, int32_t degrees) {
    const ScanPage& page = scan_page(bpp);
    PageRotation rotation(page.desc(), static_cast<float>(degrees), kModeEnlarged);
    Sides s;
    rotation.take_side(s);
    const bool swaps = degrees != 180;
    const int32_t out_w = swaps ? kHeight : kWidth, out_h = swaps ? kWidth : kHeight;
    const size_t out_bytes = static_cast<size_t>(padded_row_bytes(bpp, out_w)) * out_h;
    CopyBuffers copy(out_bytes);
    s.copy = std::ref(copy);
    CopyToNewBlock new_copy(out_bytes);
    s.new_copy = std::ref(new_copy);
    s.new_copy_release = [&] { new_copy.free_block(); };
    s.megapixels = static_cast<double>(out_w) * out_h / 1e6;
#if QMV_PEER_OPENCV
    const ImageDesc& out = rotation.out;
    const cv::Mat src = page_mat(page);
    cv::Mat made;
    const int code = cv_rotate_code_ccw(360 - degrees);
    s.peer = [&] { cv::rotate(src, made, code); };
    s.peer_release = [&] { made.release(); };
    if (!call_both_once(state, s)) return;
    const double diff = out.width != made.cols || out.height != made.rows
                            ? HUGE_VAL
                            : mean_abs_diff(static_cast<const uint8_t*>(out.data), out.stride, made.data,
                                            static_cast<ptrdiff_t>(made.step), out_h, out_w * page.channels);
    s.ours_release();
    s.peer_release();
    if (!turned_alike(state, diff, true)) return;
#endif
    qmv::bench::run_sides(state, s);
}

// rotate_region's right-angle path (counter-clockwise degrees, whole
// shifts) vs cv::rotate, both into images made beforehand.
void TurnRegion(benchmark::State& state, int build, int32_t bpp, int32_t degrees) {
    const ScanPage& page = scan_page(bpp);
    const bool swaps = degrees != 180;
    const int32_t out_w = swaps ? kHeight : kWidth, out_h = swaps ? kWidth : kHeight;
    const int32_t out_step = padded_row_bytes(bpp, out_w);
    std::vector<uint8_t> dst(static_cast<size_t>(out_step) * out_h, 0);
    // The shifts that put the turned page at the destination's origin.
    const double xs = degrees == 90 ? 0 : degrees == 180 ? kWidth - 1 : kHeight - 1;
    const double ys = degrees == 90 ? kWidth - 1 : degrees == 180 ? kHeight - 1 : 0;
    const auto rotate = region_entry(build, bpp);
    Sides s;
    s.ours = [&] {
        return rotate(page.bytes.data(), page.stride, dst.data(), out_step, out_w, out_h, degrees, xs, ys,
                      qmv::linear) == qmv::status_ok;
    };
    CopyBuffers copy(dst.size());
    s.copy = std::ref(copy);
    s.megapixels = static_cast<double>(out_w) * out_h / 1e6;
#if QMV_PEER_OPENCV
    const cv::Mat src = page_mat(page);
    cv::Mat made(out_h, out_w, CV_8UC(page.channels));
    const int code = cv_rotate_code_ccw(degrees);
    s.peer = [&] { cv::rotate(src, made, code); };
    if (!call_both_once(state, s)) return;
    const double diff = mean_abs_diff(dst.data(), out_step, made.data, static_cast<ptrdiff_t>(made.step), out_h,
                                      out_w * page.channels);
    if (!turned_alike(state, diff, true)) return;
#endif
    qmv::bench::run_sides(state, s);
}

#if QMV_PEER_LEPTONICA
enum class BilevelPeer { shear, sampling, orthogonal };

// The 1-bit page as a Leptonica image: 32-bit words whose high bit is the
// leftmost pixel, in native byte order.
PIX* bilevel_pix(const qmv::testing::BitPage& page) {
    PIX* pix = pixCreate(kWidth, kHeight, 1);
    l_uint32* words = pixGetData(pix);
    const int32_t wpl = pixGetWpl(pix);
    for (int32_t y = 0; y < kHeight; ++y) {
        const uint8_t* row = page.bits.data() + static_cast<size_t>(y) * page.stride;
        for (int32_t k = 0; k < wpl; ++k) {
            const uint8_t* b = row + 4 * k;
            words[static_cast<size_t>(y) * wpl + k] = (static_cast<l_uint32>(b[0]) << 24) |
                                                      (static_cast<l_uint32>(b[1]) << 16) |
                                                      (static_cast<l_uint32>(b[2]) << 8) | b[3];
        }
    }
    return pix;
}

// Same pixels in a 1-bit page of this library and a Leptonica image.
bool same_bits(const ImageDesc& out, PIX* pix) {
    if (static_cast<int32_t>(pixGetWidth(pix)) != out.width || static_cast<int32_t>(pixGetHeight(pix)) != out.height)
        return false;
    const l_uint32* words = pixGetData(pix);
    const int32_t wpl = pixGetWpl(pix);
    for (int32_t y = 0; y < out.height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(out.data) + static_cast<size_t>(y) * out.stride;
        for (int32_t x = 0; x < out.width; ++x) {
            const int ours = (row[x >> 3] >> (7 - (x & 7))) & 1;
            const int theirs = (words[static_cast<size_t>(y) * wpl + (x >> 5)] >> (31 - (x & 31))) & 1;
            if (ours != theirs) return false;
        }
    }
    return true;
}
#endif

// qmv_rotate_f on a 1-bit page (clockwise degrees, enlarged) vs pixRotate
// or pixRotateOrth (peer: 0 shear, 1 sampling, 2 right angle).
void Bilevel(benchmark::State& state, int32_t degrees_tenths, int peer_kind) {
    const qmv::testing::BitPage& page = bilevel_page();
    const float degrees = static_cast<float>(degrees_tenths) / 10.0f;
    PageRotation rotation(bilevel_desc(page), degrees, kModeEnlarged);
    const ImageDesc& out = rotation.out;
    Sides s;
    rotation.take_side(s);
    if (!s.ours()) {
        state.SkipWithError("the library refused the call");
        return;
    }
    CopyBuffers copy(static_cast<size_t>(out.stride) * out.height);
    s.copy = std::ref(copy);
    s.megapixels = static_cast<double>(out.width) * out.height / 1e6;
#if QMV_PEER_LEPTONICA
    PIX* pix = bilevel_pix(page);
    PIX* made = nullptr;
    const BilevelPeer kind = static_cast<BilevelPeer>(peer_kind);
    const float radians = static_cast<float>(degrees * kPi / 180);
    const int quads = degrees_tenths / 900;
    s.peer = [&] {
        if (kind == BilevelPeer::orthogonal) {
            made = pixRotateOrth(pix, quads);
        } else {
            made = pixRotate(pix, radians, kind == BilevelPeer::shear ? L_ROTATE_SHEAR : L_ROTATE_SAMPLING,
                             L_BRING_IN_WHITE, kWidth, kHeight);
        }
    };
    s.peer_release = [&] { pixDestroy(&made); };
    s.peer();
    if (kind == BilevelPeer::orthogonal) {
        const bool same = same_bits(out, made);
        state.counters["same"] = same;
        if (!same) {
            s.ours_release();
            s.peer_release();
            pixDestroy(&pix);
            state.SkipWithError("the peer turned the page differently");
            return;
        }
    }
    s.peer_release();
#else
    (void)peer_kind;
#endif
    s.ours_release();
    qmv::bench::run_sides(state, s);
#if QMV_PEER_LEPTONICA
    pixDestroy(&pix);
#endif
}

// --- Registration ----------------------------------------------------------

const char* build_name_of_level(int32_t level) {
#define QMV_BUILD_NAME_OF_LEVEL(level, build, index) #build,
    static const char* const names[qmv::kCpuLevelCount] = {QMV_FOR_EACH_LEVEL(QMV_BUILD_NAME_OF_LEVEL)};
#undef QMV_BUILD_NAME_OF_LEVEL
    return names[qmv::dispatch_slot(level)];
}

struct BuildChoice {
    int index;  // -1: the selected build
    std::string name;
};

std::vector<BuildChoice> build_choices() {
    std::vector<BuildChoice> choices = {{-1, "selected"}};
    for (const auto& build : qmv::testing::runnable_builds()) choices.push_back({build.index, build.name});
    return choices;
}

benchmark::internal::Benchmark* timed(benchmark::internal::Benchmark* b) {
    return b->UseManualTime()->Unit(benchmark::kMillisecond);
}

void register_cases() {
    const std::vector<BuildChoice> builds = build_choices();
    for (int32_t bpp : {8, 24}) {
        for (int32_t mode : {kModeEnlarged, kModeInputSize}) {
            const std::string name = "RotatePage/" + std::to_string(bpp) + "bit/mode" + std::to_string(mode);
            timed(benchmark::RegisterBenchmark(name.c_str(), RotatePage, bpp, mode));
        }
    }
    const struct {
        const char* name;
        int32_t code;
    } interpolations[3] = {{"nearest", qmv::nearest}, {"linear", qmv::linear}, {"cubic", qmv::cubic}};
    for (const auto& interp : interpolations) {
        for (int32_t bpp : {8, 24}) {
            for (const BuildChoice& build : builds) {
                const std::string name = std::string("Warp/") + interp.name + (bpp == 8 ? "/u8_1ch/" : "/u8_3ch/") +
                                         build.name;
                timed(benchmark::RegisterBenchmark(name.c_str(), Warp, build.index, bpp, interp.code));
            }
        }
    }
    for (int32_t bpp : {8, 24}) {
        for (int32_t degrees : {90, 180, 270}) {
            const std::string name = "TurnPage/" + std::to_string(bpp) + "bit/" + std::to_string(degrees);
            timed(benchmark::RegisterBenchmark(name.c_str(), TurnPage, bpp, degrees));
        }
    }
    for (int32_t bpp : {8, 24}) {
        for (int32_t degrees : {90, 180, 270}) {
            for (const BuildChoice& build : builds) {
                const std::string name = std::string("TurnRegion/") + (bpp == 8 ? "u8_1ch/" : "u8_3ch/") +
                                         std::to_string(degrees) + "/" + build.name;
                timed(benchmark::RegisterBenchmark(name.c_str(), TurnRegion, build.index, bpp, degrees));
            }
        }
    }
    timed(benchmark::RegisterBenchmark("Bilevel/3.5/shear", Bilevel, 35, 0));
    timed(benchmark::RegisterBenchmark("Bilevel/3.5/sampling", Bilevel, 35, 1));
    for (int32_t degrees : {90, 180, 270}) {
        const std::string name = "Bilevel/" + std::to_string(degrees) + "/orthogonal";
        timed(benchmark::RegisterBenchmark(name.c_str(), Bilevel, degrees * 10, 2));
    }
}

}  // namespace

int main(int argc, char** argv) {
    qmv::select_cpu_level();
    benchmark::AddCustomContext("qmv selected build", build_name_of_level(qmv::current_cpu_level()));
#if QMV_PEER_OPENCV
    cv::setNumThreads(1);
    benchmark::AddCustomContext("opencv", CV_VERSION);
#else
    benchmark::AddCustomContext("opencv", "not built in");
#endif
#if QMV_PEER_LEPTONICA
    setMsgSeverity(L_SEVERITY_ERROR);
    char* version = getLeptonicaVersion();
    benchmark::AddCustomContext("leptonica", version);
    lept_free(version);
#else
    benchmark::AddCustomContext("leptonica", "not built in");
#endif
    register_cases();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
