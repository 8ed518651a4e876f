/*
 * Connects the public skew and rotation calls to the page, skew and warp code, and does the
 * one-time setup when the library is loaded. A measurement checks the page, turns gray or colour
 * input into a temporary 1-bit copy, runs the skew search on it and translates the internal result
 * into a public code. A rotation wraps the caller's raster in an internal descriptor and hands
 * back a new memory block. Load-time setup has to come first, because rotations read the settings
 * path it builds.
 */
#include "page/module_entry.h"

#include <math.h>
#include <string.h>

#include "page/binarize.h"
#include "page/rotate_driver.h"
#include "page/settings.h"
#include "platform/heap.h"
#include "skew/skew_search.h"
#include "warp/dispatch/cpu_level.h"

namespace qmv {
namespace {

constexpr int32_t kSkewMaxAngle = 10;  // degrees searched either way
constexpr int32_t kVoteOn = 1;

bool is_measurable_depth(int32_t bpp) { return bpp == 1 || bpp == 8 || bpp == 24; }

// Content of a gray page for the crop: clearly darker or lighter than paper.
bool is_content(uint8_t value) { return value < 210 || value > 230; }

}  // namespace

// Returns 0, -1 on failure or orientation_undecided. On -1 *angle is left alone, so the caller has
// to initialise it. The 1-bit copy lives only for the duration of the search and is released on
// every path after its allocation.
int32_t detect_skew_gray(const ImageDesc* page, double* angle, const char* moduleDir) {
    BitmapDesc bits;
    to_bitmap_desc(page, &bits);
    bits.bpp = 1;
    // 64 bits: a gray row of nearly 2^31 pixels is a valid page.
    bits.stride = static_cast<int32_t>(((static_cast<int64_t>(page->width) + 31) / 32) * 4);
    // Rows are padded to whole 32-bit words: a width of 100 gives (131 / 32) * 4 = 16 bytes. The
    // product is formed in 64 bits so that the check below sees the true size before it is
    // narrowed.
    const int64_t bits_size = static_cast<int64_t>(page->height) * bits.stride;
    if (bits_size > INT32_MAX) return -1;
    bits.size = static_cast<int32_t>(bits_size);

    // Four spare rows past the page, as the search has always been given.
    const size_t bytes = (static_cast<size_t>(page->height) + 4) * static_cast<size_t>(bits.stride);
    auto* buffer = static_cast<uint8_t*>(heap_malloc(bytes));
    if (!buffer) return -1;
    bits.data = buffer;
    if (binarize_for_skew(static_cast<const uint8_t*>(page->data), page->width, page->height, page->stride,
                          page->bpp, page->bgr != 0 ? 1 : 0, buffer, bits.stride) < 0) {
        heap_free(buffer);
        return -1;
    }

    double measured = 0;
    const int32_t result = detect_skew_in_image(bits, page->xres, &measured, kVoteOn, moduleDir, kSkewMaxAngle);
    heap_free(buffer);
    // The buffer is already released here, which is fine because the angle was written to a local
    // variable.
    if (result == -1) return -1;
    if (result == orientation_undecided) {
        *angle = 0;
        return orientation_undecided;
    }
    *angle = measured;
    return 0;
}

// Returns 0, or -2 when no block was produced. Output and result are written only after that
// check, so a failed call leaves both as they were. On success the caller owns the block through
// result->handle.
int32_t rotate_page(ImageDesc* output, RotateResult* result, const ImageDesc* source,
                    const RotateParams* request, double angle, int32_t drawFrame) {
    BitmapDesc from;
    to_bitmap_desc(source, &from);
    BitmapDesc turned;
    memset(&turned, 0, sizeof turned);
    HGLOBAL block = rotate_image(&turned, &from, request, angle, drawFrame);
    if (!block) return -2;
    to_image_desc(&turned, output, source->bgr, source->xres, source->yres);
    result->handle = block;
    return 0;
}

// Snaps an angle to a multiple of 0.05: 0.12 becomes 0.16 / 0.05 = 3.2, truncated to 3, hence
// 0.15.
void quantize_angle(double* value) { *value = trunc((*value + 0.04) / 0.05) * 0.05; }

// Finds the bounding box of all content pixels and copies it out with both sides rounded up to
// multiples of 4. A null output->data makes the function allocate the block, which then passes to
// the caller; otherwise the caller's buffer must hold the rounded width * height bytes.
int32_t crop_gray_to_content(const ImageDesc* source, ImageDesc* output) {
    if (source->bpp != 8) return kCropNotGray;
    const auto* pixels = static_cast<const uint8_t*>(source->data);
    // The box starts inverted, so the first content pixel sets all four sides, and right stays -1
    // if there is none.
    int32_t left = source->width, top = source->height, right = -1, bottom = -1;
    for (int32_t y = 0; y < source->height; ++y) {
        const uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * source->stride;
        for (int32_t x = 0; x < source->width; ++x) {
            if (!is_content(row[x])) continue;
            if (x < left) left = x;
            if (x > right) right = x;
            if (y < top) top = y;
            if (y > bottom) bottom = y;
        }
    }
    if (right < 0) return kCropNoContent;

    const int32_t box_width = right - left + 1, box_height = bottom - top + 1;
    const int32_t width = ((box_width + 3) / 4) * 4, height = ((box_height + 3) / 4) * 4;
    auto* out = static_cast<uint8_t*>(output->data);
    if (!out) {
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
        out = static_cast<uint8_t*>(heap_malloc(bytes));
        if (!out) {
            const DWORD error = GetLastError();
            return error != 0 ? static_cast<int32_t>(error) : static_cast<int32_t>(ERROR_NOT_ENOUGH_MEMORY);
        }
        // White fill covers the up to three columns added by rounding, which the row copy below
        // doesn't write.
        memset(out, 255, bytes);
    }
    // Every output row takes the box's columns from the source row it lies
    // on; the rounded box may reach past the page's last row, which is paper.
    for (int32_t r = 0; r < height; ++r) {
        uint8_t* to = out + static_cast<ptrdiff_t>(r) * width;
        // With 100 source rows, top 95 and bottom 99, the 5 rows round up to 8, and rows 5 to 7
        // have no source row.
        if (top + r < source->height) {
            memcpy(to, pixels + static_cast<ptrdiff_t>(top + r) * source->stride + left,
                   static_cast<size_t>(box_width));
        } else {
            memset(to, 255, static_cast<size_t>(box_width));
        }
    }
    output->data = out;
    output->width = output->stride = width;
    output->height = height;
    output->size = width * height;
    output->bpp = source->bpp;
    output->xres = source->xres;
    output->yres = source->yres;
    output->left = output->top = 0;
    output->right = width - 1;
    output->bottom = height - 1;
    return 0;
}

}  // namespace qmv

using namespace qmv;

extern "C" QMV_ENTRY BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        select_cpu_level();
        // Found here once; rotations only read it.
        build_settings_path();
    }
    return 1;
}

extern "C" QMV_ENTRY int32_t qmv_tilta(ImageDesc* page, int32_t, int32_t, float* angleOut) {
    // This test precedes the store to *angleOut, so an unsupported depth leaves the caller's value
    // unchanged; every later failure leaves 0 there.
    if (!is_measurable_depth(page->bpp)) return export_bad_depth;
    double angle = 0;
    *angleOut = 0.0f;
    if (!page_geometry_ok(page)) return export_failed;

    char directory[kModulePathChars];
    if (!find_module_directory(kModuleFileName, directory)) return export_failed;

    int32_t result;
    if (page->bpp == 1) {
        BitmapDesc bits;
        to_bitmap_desc(page, &bits);
        result = detect_skew_in_image(bits, page->xres, &angle, kVoteOn, directory, kSkewMaxAngle);
    } else {
        result = detect_skew_gray(page, &angle, directory);
    }
    if (result == -1) return export_failed;
    if (result == orientation_undecided) return export_no_reliable_angle;
    if (result != 0) return export_failed;
    // The search covers 10 degrees either way, wider than this limit, so a measured angle can
    // still be rejected here.
    if (angle < -kReliableAngleLimit || angle > kReliableAngleLimit) return export_no_reliable_angle;
    *angleOut = static_cast<float>(angle);
    return export_ok;
}

extern "C" QMV_ENTRY int32_t qmv_rotate_f(const ImageDesc* source, const RotateParams* request,
                                          ImageDesc* output, RotateResult* result) {
    // The depth is tested first, and nothing is allocated for a page that fails either test.
    if (!is_measurable_depth(source->bpp) || !page_geometry_ok(source)) return export_failed;
    const double angle = request->angle;
    return rotate_page(output, result, source, request, angle, 0) < 0 ? export_failed : export_ok;
}
