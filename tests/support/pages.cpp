/*
 * Builds source pages for tests, passes them to the rotation export and releases the block it
 * hands back.
 */
#include "tests/support/pages.h"

namespace qmv::testing {

TestPage::TestPage(int32_t width, int32_t height, int32_t bpp, int32_t stride, uint8_t padding) {
    // A stride of 0 selects rows padded to 4 bytes: 5 pixels of 24 bits are 120 bits, giving 4
    // words or 16 bytes.
    if (stride == 0) stride = ((width * bpp + 31) / 32) * 4;
    pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), padding);
    desc.data = pixels.data();
    desc.bpp = bpp;
    desc.width = width;
    desc.height = height;
    desc.stride = stride;
    desc.size = stride * height;
    desc.xres = 300;
    desc.yres = 300;
}

void TestPage::fill(const std::function<uint8_t(int32_t, int32_t, int32_t)>& f) {
    // Below 8 bits per pixel this is 0, so fill writes nothing.
    const int32_t bytes = desc.bpp / 8;
    for (int32_t y = 0; y < desc.height; ++y) {
        for (int32_t x = 0; x < desc.width; ++x) {
            for (int32_t k = 0; k < bytes; ++k) row(y)[x * bytes + k] = f(x, y, k);
        }
    }
}

RotatedPage::~RotatedPage() {
    // Only a successful call with a handle leaves a block to free.
    if (status == export_ok && result.handle) {
        GlobalUnlock(result.handle);
        GlobalFree(result.handle);
    }
}

void rotate(const ImageDesc& source, float angle, int32_t mode, RotatedPage& out) {
    RotateParams request{angle, mode};
    out.status = qmv_rotate_f(&source, &request, &out.desc, &out.result);
}

}  // namespace qmv::testing
