// Small pages built in the tests, and ownership of rotated pages.
#ifndef QMV_TESTS_SUPPORT_PAGES_H
#define QMV_TESTS_SUPPORT_PAGES_H

#include <stdint.h>

#include <functional>
#include <vector>

#include "bilevel/bitmap_desc.h"
#include "include/qmvtilta.h"
#include "platform/platform.h"

namespace qmv::testing {

// A page whose pixels the test owns. Padding bytes are filled with `padding`
// so that tests can see whether anything reads or copies them.
struct TestPage {
    std::vector<uint8_t> pixels;
    ImageDesc desc{};

    TestPage(int32_t width, int32_t height, int32_t bpp, int32_t stride = 0, uint8_t padding = 0xA5);

    uint8_t* row(int32_t y) { return pixels.data() + static_cast<size_t>(y) * desc.stride; }
    const uint8_t* row(int32_t y) const { return pixels.data() + static_cast<size_t>(y) * desc.stride; }

    // Sets every pixel's bytes from f(x, y, byte index).
    void fill(const std::function<uint8_t(int32_t, int32_t, int32_t)>& f);
};

// The module's own record of a caller's page, as the export hands it on.
inline BitmapDesc bitmap_of(const ImageDesc& page) {
    return BitmapDesc{static_cast<uint8_t*>(page.data), page.height * page.stride, static_cast<uint8_t>(page.bpp),
                      page.width, page.height, page.stride};
}

// Owns the block of a rotated page and frees it at the end of the scope.
struct RotatedPage {
    ImageDesc desc{};
    RotateResult result{};
    int32_t status = export_failed;

    RotatedPage() = default;
    RotatedPage(const RotatedPage&) = delete;
    RotatedPage& operator=(const RotatedPage&) = delete;
    ~RotatedPage();

    const uint8_t* row(int32_t y) const {
        return static_cast<const uint8_t*>(desc.data) + static_cast<size_t>(y) * desc.stride;
    }
};

// qmv_rotate_f(source, {angle, mode}) into `out`.
void rotate(const ImageDesc& source, float angle, int32_t mode, RotatedPage& out);

}  // namespace qmv::testing

#endif  // QMV_TESTS_SUPPORT_PAGES_H
