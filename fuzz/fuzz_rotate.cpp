// qmv_rotate_f on any page and request: the page as for qmv_tilta, an angle
// from ordinary to NaN, infinite, huge, right angles and their neighbours,
// any mode, the settings file (absent, each padding choice, or any text),
// and an injected failure of the n-th allocation or lock.
//
// Checks: only the documented results; on failure the output records are as
// they were; the source record and pixels are never changed; on success the
// output record describes a locked block of the page's depth whose
// stride x height bytes are all readable, the rows padded as the settings
// and the angle decide, and a right angle gives the source's pixels turned
// exactly; once the caller frees the block, nothing is left.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "fuzz/caller_page.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/bit_page.h"

using namespace qmv::fuzz;

namespace {

// The settings file beside the module, rewritten only when a run asks for
// other contents. padding: the ALINE_4 value the file gives, or -1 when the
// run wrote text whose value it does not know.
class Settings {
public:
    void set_absent() {
        if (state_ == kAbsent) return;
        remove(path().c_str());
        state_ = kAbsent;
    }
    void set_value(int32_t value, bool other_section_first) {
        char text[96];
        snprintf(text, sizeof text, "%s[Harvelin]\nALINE_4=%d\n", other_section_first ? "[Other]\nALINE_4=5\n" : "",
                 static_cast<int>(value));
        write(text, strlen(text));
        state_ = kKnown;
    }
    void set_text(const uint8_t* text, size_t n) {
        write(reinterpret_cast<const char*>(text), n);
        state_ = kUnknown;
    }
    void remove_file() { remove(path().c_str()); }

private:
    enum { kNotYet, kAbsent, kKnown, kUnknown } state_ = kNotYet;
    static std::string path() { return std::string(qmv::test_hooks::module_directory()) + "QMVTILTA.INI"; }
    void write(const char* text, size_t n) {
        FILE* f = fopen(path().c_str(), "wb");
        if (!f) abort();
        fwrite(text, 1, n, f);
        fclose(f);
    }
};

Settings settings;

constexpr int64_t kMaxTurnedSide = 3000;

// The angle the driver works with: the request's float, brought into
// 0..360 (the exports' own rule), or a negative value when not finite.
double normalized(float angle) {
    double a = angle;
    if (!isfinite(a)) return -1;
    a = fmod(a, 360.0);
    while (a < 0) a += 360.0;
    while (a >= 360.0) a -= 360.0;
    return a;
}

float request_angle(Input& in) {
    static const float special[] = {0.0f,   90.0f,  180.0f, 270.0f, 360.0f,  -90.0f,    450.0f,  -180.0f,
                                    3.5f,   -3.5f,  0.25f,  45.0f,  1e-30f,  1e30f,     -1e30f,  3.4e38f,
                                    720.0f, 1e7f,   -0.0f,  30.0f,  89.99f,  16777216.0f, 1.0f, -10.0f};
    float a;
    switch (in.byte() % 6) {
        case 0: a = in.range(-36000, 36000) / 100.0f; break;
        case 1: {
            const uint32_t bits = in.u32();
            memcpy(&a, &bits, sizeof a);
            break;
        }
        case 2: a = static_cast<float>(in.any_double()); break;
        default: a = in.pick(special); break;
    }
    switch (in.byte() % 6) {
        case 1: return nextafterf(a, HUGE_VALF);
        case 2: return nextafterf(a, -HUGE_VALF);
        default: return a;
    }
}

// Pixel (x, y) of a page as its bytes (1-bit: its bit).
uint32_t pixel_of(const uint8_t* data, int32_t stride, int32_t bpp, int32_t x, int32_t y) {
    const uint8_t* row = data + static_cast<ptrdiff_t>(y) * stride;
    if (bpp == 1) return qmv::testing::bit_of(data, stride, x, y);
    if (bpp == 8) return row[x];
    return static_cast<uint32_t>(row[3 * x]) | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
}

int64_t padded_row(int32_t bpp, int64_t width) { return ((bpp * width + 31) / 32) * 4; }

void check_rotated(const ImageDesc& source, const ImageDesc& out, double a, int32_t mode, int32_t padding) {
    QMV_FUZZ_CHECK(out.data != nullptr && out.bpp == source.bpp && out.width >= 1 && out.height >= 1);
    QMV_FUZZ_CHECK(out.bgr == source.bgr && out.xres == source.xres && out.yres == source.yres);
    QMV_FUZZ_CHECK(out.left == 0 && out.top == 0 && out.right == 0 && out.bottom == 0);
    QMV_FUZZ_CHECK(static_cast<int64_t>(out.size) == static_cast<int64_t>(out.stride) * out.height);
    QMV_FUZZ_CHECK(out.stride >= (static_cast<int64_t>(out.width) * out.bpp + 7) / 8);
    // Every byte the record describes is there to read.
    const uint8_t* bytes = static_cast<const uint8_t*>(out.data);
    unsigned sum = 0;
    for (int64_t i = 0; i < static_cast<int64_t>(out.stride) * out.height; ++i) sum += bytes[i];
    (void)sum;

    const bool right_angle = a == 0 || a == 90 || a == 180 || a == 270;
    const bool turned_sides = a == 90 || a == 270;
    if (right_angle) {
        QMV_FUZZ_CHECK(out.width == (turned_sides ? source.height : source.width));
        QMV_FUZZ_CHECK(out.height == (turned_sides ? source.width : source.height));
    } else if (source.bpp != 1 && mode != 4 && mode != 5) {
        QMV_FUZZ_CHECK(out.width == source.width && out.height == source.height);
    }
    // Rows: padded to 4 bytes for 1-bit pages and at 90, 180 and 270
    // degrees; otherwise as the settings say, when the run knows them.
    const bool always_padded = source.bpp == 1 || a == 90 || a == 180 || a == 270;
    if (always_padded) {
        QMV_FUZZ_CHECK(out.stride == padded_row(out.bpp, out.width));
    } else if (padding >= 0) {
        QMV_FUZZ_CHECK(out.stride == (padding != 0 ? padded_row(out.bpp, out.width) : out.bpp / 8 * out.width));
    }
    if (!right_angle) return;
    const uint8_t* from = static_cast<const uint8_t*>(source.data);
    const int32_t w = source.width, h = source.height;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            int32_t tx, ty;
            turned_position(static_cast<int32_t>(a / 90), w, h, x, y, &tx, &ty);
            QMV_FUZZ_CHECK(pixel_of(bytes, out.stride, out.bpp, tx, ty) ==
                           pixel_of(from, source.stride, source.bpp, x, y));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    (void)argc;
    // A module directory of this process's own, so that runs side by side
    // keep their settings files apart.
    static std::string name = std::string((*argv)[0]) + "-" + std::to_string(getpid());
    qmv::test_hooks::prepare_test_process(name.c_str());
    atexit([] {
        settings.remove_file();
        rmdir(qmv::test_hooks::module_directory());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const InjectedFailure failure = InjectedFailure::from(in);
    RotateParams request;
    request.angle = request_angle(in);
    static const int32_t modes[] = {5, 4, 0, 1, 3, 6, -1, INT32_MIN};
    request.mode = in.byte() % 8 == 7 ? in.any_int() : in.pick(modes);
    int32_t padding = 0;
    switch (in.byte() % 8) {
        case 1: settings.set_value(1, false), padding = 1; break;
        case 2: settings.set_value(0, true), padding = 0; break;
        case 3: padding = in.any_int(), settings.set_value(padding, in.flag()); break;
        case 4: {
            size_t n;
            const uint8_t* text = in.take(in.range(0, 64), &n);
            settings.set_text(text, n);
            padding = -1;
            break;
        }
        default: settings.set_absent(); break;
    }
    CallerPage page;
    if (!page.make(in)) return 0;
    // An enlarged page is up to width + height pixels a side: a tall thin
    // page turned by a small angle asks for gigabytes, honestly, and no run
    // has the seconds to fill them.
    if (page.accepted && static_cast<int64_t>(page.desc.width) + page.desc.height > kMaxTurnedSide) return 0;

    const ImageDesc source = page.desc;
    const Block pixels = page.pixels;
    ImageDesc output;
    RotateResult result;
    memset(&output, 0xA7, sizeof output);
    memset(&result, 0xA7, sizeof result);
    const ImageDesc output_before = output;
    const RotateResult result_before = result;
    const RotateParams request_before = request;

    const HeapAndBlocks held;
    failure.arm();
    const int32_t status = qmv_rotate_f(&page.desc, &request, &output, &result);
    qmv::test_hooks::reset();

    QMV_FUZZ_CHECK(status == export_ok || status == export_failed);
    QMV_FUZZ_CHECK(memcmp(&source, &page.desc, sizeof source) == 0);
    QMV_FUZZ_CHECK(memcmp(&request_before, &request, sizeof request) == 0);
    QMV_FUZZ_CHECK(pixels.same_as(page.pixels));
    const double a = normalized(request.angle);
    if (status != export_ok) {
        QMV_FUZZ_CHECK(memcmp(&output_before, &output, sizeof output) == 0);
        QMV_FUZZ_CHECK(memcmp(&result_before, &result, sizeof result) == 0);
        QMV_FUZZ_CHECK(held.same_now());
        // What may fail honestly: a page the exports refuse, a depth they
        // do not rotate, an angle that is not finite, a gray or colour page
        // under 3 x 3 pixels at another angle (under 2 x 2 the primitives
        // take none, and a 2-pixel page can turn to cover no pixel centre,
        // which they report and the export counts as a failure), an
        // enlarged page too large, and whatever the run made fail.
        const bool right_angle = a == 0 || a == 90 || a == 180 || a == 270;
        const bool small_enough = page.desc.width <= 1024 && page.desc.height <= 1024;
        if (page.accepted && CallerPage::depth_measurable(source.bpp) && a >= 0 && !failure.any() &&
            small_enough && (right_angle || source.bpp == 1 || (source.width >= 3 && source.height >= 3))) {
            QMV_FUZZ_CHECK(!"a rotation that should succeed failed");
        }
        return 0;
    }
    QMV_FUZZ_CHECK(page.accepted && CallerPage::depth_measurable(source.bpp) && a >= 0);
    QMV_FUZZ_CHECK(result.reserved == result_before.reserved && result.handle != nullptr);
    // The block is handed over locked at the address the record gives.
    QMV_FUZZ_CHECK(GlobalLock(result.handle) == output.data);
    GlobalUnlock(result.handle);
    check_rotated(source, output, a, request.mode, padding);
    GlobalUnlock(result.handle);
    QMV_FUZZ_CHECK(GlobalFree(result.handle) == nullptr);
    QMV_FUZZ_CHECK(held.same_now());
    return 0;
}
