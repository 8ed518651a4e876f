// The two exports: result codes, what they write and what they leave alone.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "page/module_entry.h"
#include "page/settings.h"
#include "platform/test_hooks.h"
#include "tests/support/pages.h"
#include "tests/support/settings_file.h"

namespace qmv::testing {
namespace {

// Drives qmv_tilta and qmv_rotate_f with sound, malformed and resource-starved pages, and checks
// the result code together with the caller's output memory. Outputs are preloaded with
// recognisable values, so an untouched one can be told from one that was written. The shared table
// of spoiled pages runs through both exports, which differ on failure: the skew call stores an
// angle of zero, the rotation leaves its records alone. Tests that arm a fault through test_hooks
// reset it afterwards, so later tests start with normal calls. The module path and angle grid
// helpers are called directly.
constexpr float kSentinel = 12.5f;

constexpr int32_t kBadDepths[] = {0, 2, 4, 16, 32};

TEST(SkewExport, DepthOtherThan1_8_24LeavesTheAngleAlone) {
    for (int32_t bpp : kBadDepths) {
        // A null pixel pointer must still give export_bad_depth; if the page were checked first,
        // the result would be export_failed and the angle would be overwritten with 0.
        for (bool pixels : {true, false}) {  // the depth is looked at before the page
            TestPage page(16, 16, 8);
            page.desc.bpp = bpp;
            if (!pixels) page.desc.data = nullptr;
            float angle = kSentinel;
            EXPECT_EQ(qmv_tilta(&page.desc, 0, 0, &angle), export_bad_depth) << bpp;
            EXPECT_EQ(angle, kSentinel);
        }
    }
}

// Pages whose pixels cannot be read safely; each spoils a good 64 x 8 page.
struct UnreadablePage {
    const char* what;
    // Captureless lambdas convert to this plain function pointer. It changes only the descriptor,
    // after the page has been built with good values.
    void (*spoil)(ImageDesc&);
};
// The two size cases pass the single-field checks and fail only on the product. At 1 bpp a
// 64-pixel row takes at least 8 bytes, so 2^28 rows need 2^31 bytes, one more than int32_t holds.
// A stride of 2^29 over 8 rows is 2^32, which would wrap to 0 in 32-bit arithmetic.
const UnreadablePage kUnreadablePages[] = {
    {"no pixels", [](ImageDesc& d) { d.data = nullptr; }},
    {"no width", [](ImageDesc& d) { d.width = 0; }},
    {"negative height", [](ImageDesc& d) { d.height = -3; }},
    {"stride below a row", [](ImageDesc& d) { d.stride = d.width * d.bpp / 8 - 1; }},
    {"negative stride", [](ImageDesc& d) { d.stride = -64; }},
    {"size beyond 32 bits", [](ImageDesc& d) { d.height = 1 << 28; }},
    {"size beyond 32 bits by the stride", [](ImageDesc& d) { d.stride = 1 << 29; }},
};

// Unlike a bad depth, an unreadable page overwrites the angle, so a caller that ignores the result
// code reads 0 and not a stale value.
TEST(SkewExport, UnreadablePageFailsWithZeroStored) {
    for (const UnreadablePage& c : kUnreadablePages) {
        for (int32_t bpp : {1, 8, 24}) {
            TestPage page(64, 8, bpp);
            c.spoil(page.desc);
            float angle = kSentinel;
            EXPECT_EQ(qmv_tilta(&page.desc, 0, 0, &angle), export_failed) << c.what << ", bpp " << bpp;
            EXPECT_EQ(angle, 0.0f) << c.what;
        }
    }
}

TEST(SkewExport, PagesAreReadInPlaceAndTheBilevelCopyIsFreed) {
    for (int32_t bpp : {1, 8, 24}) {
        TestPage page(64, 48, bpp);
        page.fill([](int32_t x, int32_t y, int32_t k) { return static_cast<uint8_t>(x * 5 + y * 3 + k); });
        const auto original = page.pixels;
        // Counted once the page and its reference copy exist, so a difference after the call can
        // come only from the call.
        const long heap_blocks = test_hooks::live_heap_blocks();
        float angle = kSentinel;
        qmv_tilta(&page.desc, 0, 0, &angle);
        EXPECT_EQ(test_hooks::live_heap_blocks(), heap_blocks) << bpp;
        EXPECT_EQ(page.pixels, original) << bpp;
    }
}

TEST(SkewExport, WidestGrayRowIsSizedWithoutOverflow) {
    // One gray row of 2^31 - 1 pixels is a valid page; its 1-bit copy cannot
    // be had here, and the sizes leading up to that must not overflow.
    uint8_t pixel = 0;
    ImageDesc page{};
    page.data = &pixel;
    page.bpp = 8;
    // The descriptor claims 2^31 - 1 bytes but only one byte backs it, so the call must fail
    // before it reads a second pixel. Height 1 keeps the product just inside int32_t, while a
    // rounding step such as width + 31 would overflow in that type.
    page.width = page.stride = std::numeric_limits<int32_t>::max();
    page.height = 1;
    const long heap_blocks = test_hooks::live_heap_blocks();
    float angle = kSentinel;
    // Makes the allocation fail even on a machine that could supply a copy of this size; otherwise
    // the conversion would run past the single byte.
    test_hooks::fail_heap_alloc_after(0);
    EXPECT_EQ(qmv_tilta(&page, 0, 0, &angle), export_failed);
    test_hooks::reset();
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(test_hooks::live_heap_blocks(), heap_blocks);
}

TEST(SkewExport, ModuleThatCannotFindItselfFails) {
    if (!test_hooks::global_memory_hooks_available()) GTEST_SKIP() << "module lookup is the real one here";
    TestPage page(64, 64, 1);
    float angle = kSentinel;
    test_hooks::force_module_lookup_failure(true);
    EXPECT_EQ(qmv_tilta(&page.desc, 0, 0, &angle), export_failed);
    test_hooks::reset();
    EXPECT_EQ(angle, 0.0f);
}

TEST(ModulePath, NamesThatDoNotFitTheirBuffersCountAsNotFound) {
    if (!test_hooks::global_memory_hooks_available()) GTEST_SKIP() << "module lookup is the real one here";
    char name[1024];
    ASSERT_GT(GetModuleFileNameA(GetModuleHandleA(kModuleFileName), name, sizeof name), 0u);
    const size_t file_part = strlen(strrchr(name, kPathSeparator));  // separator and file name
    const size_t limit = kModulePathChars - 1;                        // characters before the terminator
    struct Restore {
        ~Restore() { test_hooks::reset(); }
    } restore;

    // Directory lengths, trailing separator included, across both limits:
    // the module's own name and the settings path within 259 characters.
    for (size_t directory_length = 200; directory_length <= 264; ++directory_length) {
        SCOPED_TRACE(directory_length);
        const std::string directory = "/" + std::string(directory_length - 2, 'd');
        test_hooks::move_module_directory(directory.c_str());  // loads the module there again
        const bool found = directory.size() + file_part <= limit;
        const bool fits = found && directory_length + strlen(kSettingsFileName) <= limit;
        char out[kModulePathChars];
        EXPECT_EQ(find_module_directory(kModuleFileName, out), found);
        if (found) {
            EXPECT_EQ(std::string(out), directory + kPathSeparator);
        }
        if (fits) {
            EXPECT_EQ(std::string(module_directory_path()), directory + kPathSeparator);
            EXPECT_EQ(std::string(settings_file_path()), directory + kPathSeparator + kSettingsFileName);
        }
        EXPECT_EQ(build_settings_path(), fits ? 0 : -1);
    }

    // A path that cannot be built leaves the last one that could.
    SettingsFile settings("[Harvelin]\nALINE_4=1\n");
    test_hooks::move_module_directory(nullptr);
    ASSERT_EQ(build_settings_path(), 0);
    const std::string kept = settings_file_path();
    EXPECT_EQ(kept, std::string(test_hooks::module_directory()) + kSettingsFileName);
    test_hooks::move_module_directory(("/" + std::string(300, 'd')).c_str());
    EXPECT_EQ(build_settings_path(), -1);
    EXPECT_EQ(std::string(settings_file_path()), kept);
    EXPECT_EQ(read_setting_int(kSettingsSection, kRowPaddingKey, 0, nullptr), 1);
}

TEST(ModulePath, SettingsPathFoundAtLoadServesEveryLaterRotation) {
    if (!test_hooks::global_memory_hooks_available()) GTEST_SKIP() << "module lookup is the real one here";
    SettingsFile settings("[Harvelin]\nALINE_4=1\n");
    TestPage page(101, 37, 8);
    // The module cannot find itself any more, yet reads the file found when
    // it was loaded: padded rows of 104 bytes, not packed ones of 101.
    test_hooks::force_module_lookup_failure(true);
    RotatedPage out;
    rotate(page.desc, 7.5f, 1, out);
    test_hooks::reset();
    ASSERT_EQ(out.status, export_ok);
    EXPECT_EQ(out.desc.stride, 104);
}

// Byte images of the records, to show that a failure leaves them as passed.
template <class T>
std::vector<unsigned char> bytes_of(const T& record) {
    // Copying raw bytes requires a trivially copyable T. Padding bytes are compared too, which
    // works because the callers fill whole records with memset.
    std::vector<unsigned char> bytes(sizeof record);
    memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// Each record gets its own nonzero fill, so clearing a record or writing a single field shows up
// as a changed byte.
void expect_rotation_fails_untouched(const ImageDesc& source, float angle, int32_t mode) {
    ImageDesc output;
    memset(&output, 0x3C, sizeof output);
    RotateResult result;
    memset(&result, 0x5D, sizeof result);
    const auto output_before = bytes_of(output);
    const auto result_before = bytes_of(result);
    RotateParams request{angle, mode};
    EXPECT_EQ(qmv_rotate_f(&source, &request, &output, &result), export_failed);
    EXPECT_EQ(bytes_of(output), output_before);
    EXPECT_EQ(bytes_of(result), result_before);
}

// Four right angles, which are plain copies, and one slanted angle that needs interpolation; a
// failure has to behave alike on each.
constexpr float kEveryPath[] = {0.0f, 90.0f, 180.0f, 270.0f, 7.5f};

TEST(RotateExport, FailuresLeaveTheOutputRecordsAsPassed) {
    const long blocks = test_hooks::live_global_blocks();
    // Rotation reports a bad depth as export_failed, not with the separate code the skew export
    // has for it.
    for (int32_t bpp : kBadDepths) {
        for (float angle : kEveryPath) {
            SCOPED_TRACE(::testing::Message() << "bpp " << bpp << " angle " << angle);
            TestPage page(8, 4, 8);
            page.desc.bpp = bpp;
            expect_rotation_fails_untouched(page.desc, angle, 5);
        }
    }
    for (float angle : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()}) {
        TestPage page(8, 4, 24);
        expect_rotation_fails_untouched(page.desc, angle, 5);
    }
    for (const UnreadablePage& c : kUnreadablePages) {
        for (int32_t bpp : {1, 8, 24}) {
            for (float angle : kEveryPath) {
                SCOPED_TRACE(::testing::Message() << c.what << ", bpp " << bpp << " angle " << angle);
                TestPage page(64, 8, bpp);
                c.spoil(page.desc);
                expect_rotation_fails_untouched(page.desc, angle, 5);
            }
        }
    }
    {
        TestPage page(40, 1, 24);  // one row cannot be interpolated
        expect_rotation_fails_untouched(page.desc, 5.0f, 5);
    }
    // Handles are not returned on failure, so a block still alive here could no longer be freed by
    // the caller.
    EXPECT_EQ(test_hooks::live_global_blocks(), blocks);
}

TEST(RotateExport, OutputRecordCarriesSourceFieldsAndNoRectangle) {
    for (int32_t bpp : {1, 8, 24}) {
        TestPage page(7, 5, bpp);
        page.desc.bgr = 1;
        page.desc.xres = 200;
        page.desc.yres = 150;
        // Nonzero rectangle values make the zeros expected in the output proof that the fields are
        // cleared and not copied.
        page.desc.left = 3;
        page.desc.right = 4;
        page.desc.top = 1;
        page.desc.bottom = 2;
        for (float angle : kEveryPath) {
            SCOPED_TRACE(::testing::Message() << "bpp " << bpp << " angle " << angle);
            RotatedPage out;
            // Set before the call to show that a successful rotation leaves this field to the
            // caller.
            out.result.reserved = 77;
            rotate(page.desc, angle, 5, out);
            ASSERT_EQ(out.status, export_ok);
            EXPECT_EQ(out.desc.bgr, 1);
            EXPECT_EQ(out.desc.xres, 200);
            EXPECT_EQ(out.desc.yres, 150);
            EXPECT_EQ(out.desc.bpp, bpp);
            EXPECT_EQ(out.desc.left, 0);
            EXPECT_EQ(out.desc.top, 0);
            EXPECT_EQ(out.desc.right, 0);
            EXPECT_EQ(out.desc.bottom, 0);
            EXPECT_EQ(out.desc.size, out.desc.height * out.desc.stride);
            EXPECT_EQ(out.result.reserved, 77);
            ASSERT_NE(out.result.handle, nullptr);
            EXPECT_EQ(GlobalLock(out.result.handle), out.desc.data);  // handed over locked
            // Takes back only the lock added by the line above; the lock that came with the result
            // stays.
            GlobalUnlock(out.result.handle);
        }
    }
}

TEST(RotateExport, AllocationFailuresFreeEverything) {
    if (!test_hooks::global_memory_hooks_available()) GTEST_SKIP() << "movable memory is the real one here";
    TestPage page(9, 6, 8);
    const long blocks = test_hooks::live_global_blocks();
    for (float angle : kEveryPath) {
        test_hooks::fail_global_alloc_after(0);
        expect_rotation_fails_untouched(page.desc, angle, 5);
        // A block that is allocated but cannot be locked is a separate exit, and it too must free
        // the block.
        test_hooks::fail_global_lock_after(0);
        expect_rotation_fails_untouched(page.desc, angle, 5);
        test_hooks::reset();
        EXPECT_EQ(test_hooks::live_global_blocks(), blocks) << angle;
    }
}

TEST(RotateExport, ConcurrentRotationsAgree) {
    SettingsFile settings("[Harvelin]\nALINE_4=1\n");
    TestPage page(101, 37, 8);
    page.fill([](int32_t x, int32_t y, int32_t) { return static_cast<uint8_t>(x * 7 + y * 3); });
    constexpr int kThreads = 8;
    // Each thread writes only its own element and the vector is never resized, so no lock is
    // needed; the joins come before the reads. A slot still at 0 means that the thread had no
    // successful rotation.
    std::vector<int32_t> strides(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop changes t while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                RotatedPage out;
                rotate(page.desc, (i % 2) ? 7.5f : 0.0f, 1, out);
                if (out.status != export_ok) return;
                strides[t] = out.desc.stride;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int32_t stride : strides) EXPECT_EQ(stride, 104);
}

TEST(PageRoutines, QuantizeAngleToTheGrid) {
    struct {
        double in, out;
    } cases[] = {{1.02, 1.05}, {1.005, 1.0}, {0.0, 0.0}, {-1.02, -0.95}};
    for (const auto& c : cases) {
        double v = c.in;
        quantize_angle(&v);
        EXPECT_NEAR(v, c.out, 1e-12) << c.in;
    }
}

}  // namespace
}  // namespace qmv::testing
