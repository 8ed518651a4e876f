// The shipped library itself, loaded as a caller loads it.
#include <gtest/gtest.h>

#include <string.h>

#include <optional>
#include <string>

#include "platform/test_hooks.h"
#include "tests/support/pages.h"
#include "tests/support/settings_file.h"

namespace qmv::testing {
namespace {

using TiltaFn = int32_t (*)(ImageDesc*, int32_t, int32_t, float*);
using RotateFn = int32_t (*)(const ImageDesc*, const RotateParams*, ImageDesc*, RotateResult*);
using UnlockFn = BOOL(WINAPI*)(HGLOBAL);
using FreeFn = HGLOBAL(WINAPI*)(HGLOBAL);

// Looks up functions of the built library by name and calls them through typed pointers. symbol
// turns a name into such a pointer, and each test asserts that all of them are non-null before the
// first call. Every successful rotation hands over a locked block, which the test unlocks and then
// frees.
template <class Fn>
Fn symbol(const char* name) {
    void* address = test_hooks::shipped_library_symbol(name);
    Fn fn;
    // Copies the pointer's bytes because C++ does not guarantee a cast from an object pointer to a
    // function pointer.
    memcpy(&fn, &address, sizeof fn);
    return fn;
}

TEST(ShippedLibrary, AnswersBothExportsAndHandsOverALockedBlock) {
    auto tilta = symbol<TiltaFn>("qmv_tilta");
    auto rotate_f = symbol<RotateFn>("qmv_rotate_f");
    auto unlock = symbol<UnlockFn>("GlobalUnlock");
    auto release = symbol<FreeFn>("GlobalFree");
    ASSERT_TRUE(tilta && rotate_f && unlock && release);

    TestPage page(6, 4, 24);
    page.fill([](int32_t x, int32_t y, int32_t k) { return static_cast<uint8_t>(x + 10 * y + 100 * k); });
    // Three quarter turns clockwise equal one back, so the 6 x 4 page becomes 4 x 6.
    RotateParams request{270.0f, 5};
    ImageDesc out{};
    RotateResult result{};
    ASSERT_EQ(rotate_f(&page.desc, &request, &out, &result), export_ok);
    EXPECT_EQ(out.width, 4);
    EXPECT_EQ(out.height, 6);
    const auto* turned = static_cast<const uint8_t*>(out.data);
    EXPECT_EQ(memcmp(turned, page.row(0) + 3 * 5, 3), 0);  // top-left: the source's top-right pixel
    // The pixels are read before this, while the lock keeps their address valid. A result of 0
    // says that no lock is left.
    EXPECT_EQ(unlock(result.handle), 0);
    EXPECT_EQ(release(result.handle), nullptr);

    float angle = 99.0f;
    // Only the described depth changes. The refusal must leave the angle as the caller set it.
    page.desc.bpp = 4;
    EXPECT_EQ(tilta(&page.desc, 0, 0, &angle), export_bad_depth);
    EXPECT_EQ(angle, 99.0f);
}

// The library found its settings file when it was loaded: with ALINE_4=1
// beside it, gray rows turned by 7.5 degrees keep their padding (104 bytes
// for 101 pixels); without the file they are packed.
TEST(ShippedLibrary, ReadsTheSettingsFileBesideItself) {
    auto rotate_f = symbol<RotateFn>("qmv_rotate_f");
    auto unlock = symbol<UnlockFn>("GlobalUnlock");
    auto release = symbol<FreeFn>("GlobalFree");
    ASSERT_TRUE(rotate_f && unlock && release);
    const std::string directory = test_hooks::shipped_library_directory();

    TestPage page(101, 37, 8);
    // Both passes use the same function pointer, so the stride can differ only if the setting is
    // read again after loading.
    for (bool padded : {true, false}) {
        const SettingsFile settings(padded ? std::optional<std::string>("[Harvelin]\nALINE_4=1\n") : std::nullopt,
                                    directory);
        if (padded) {
            ASSERT_TRUE(settings.written());
        }
        RotateParams request{7.5f, 1};
        ImageDesc out{};
        RotateResult result{};
        ASSERT_EQ(rotate_f(&page.desc, &request, &out, &result), export_ok);
        EXPECT_EQ(out.stride, padded ? 104 : 101);
        unlock(result.handle);
        release(result.handle);
    }
}

}  // namespace
}  // namespace qmv::testing
