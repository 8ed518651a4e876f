// The two exports: result codes, what they write and what they leave alone.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <limits>
#include <thread>
#include <vector>

#include "page/module_entry.h"
#include "platform/test_hooks.h"
#include "tests/support/pages.h"
#include "tests/support/settings_file.h"

namespace qmv::testing {
namespace {

constexpr float kSentinel = 12.5f;

TEST(SkewExport, DepthOtherThan1_8_24LeavesTheAngleAlone) {
    for (int32_t bpp : {0, 2, 4, 16, 32}) {
        TestPage page(16, 16, 8);
        page.desc.bpp = bpp;
        float angle = kSentinel;
        EXPECT_EQ(qmv_tilta(&page.desc, 0, 0, &angle), export_bad_depth) << bpp;
        EXPECT_EQ(angle, kSentinel);
    }
}

TEST(SkewExport, UnreadablePageFailsWithZeroStored) {
    struct Case {
        const char* what;
        void (*spoil)(ImageDesc&);
    } cases[] = {
        {"no pixels", [](ImageDesc& d) { d.data = nullptr; }},
        {"no width", [](ImageDesc& d) { d.width = 0; }},
        {"negative height", [](ImageDesc& d) { d.height = -3; }},
        {"stride below a row", [](ImageDesc& d) { d.stride = d.width - 1; }},
        {"negative stride", [](ImageDesc& d) { d.stride = -64; }},
        {"size beyond 32 bits", [](ImageDesc& d) { d.height = 1 << 28; }},
    };
    for (const Case& c : cases) {
        TestPage page(64, 8, 8);
        c.spoil(page.desc);
        float angle = kSentinel;
        EXPECT_EQ(qmv_tilta(&page.desc, 0, 0, &angle), export_failed) << c.what;
        EXPECT_EQ(angle, 0.0f) << c.what;
    }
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

// Byte images of the records, to show that a failure leaves them as passed.
template <class T>
std::vector<unsigned char> bytes_of(const T& record) {
    std::vector<unsigned char> bytes(sizeof record);
    memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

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

TEST(RotateExport, FailuresLeaveTheOutputRecordsAsPassed) {
    const long blocks = test_hooks::live_global_blocks();
    {
        TestPage page(8, 4, 8);
        page.desc.bpp = 16;
        expect_rotation_fails_untouched(page.desc, 90.0f, 5);
        page.desc.bpp = 32;
        expect_rotation_fails_untouched(page.desc, 0.0f, 5);
    }
    for (float angle : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()}) {
        TestPage page(8, 4, 24);
        expect_rotation_fails_untouched(page.desc, angle, 5);
    }
    {
        TestPage page(8, 4, 8);
        page.desc.data = nullptr;
        expect_rotation_fails_untouched(page.desc, 0.0f, 5);
    }
    {
        TestPage page(8, 4, 24);
        page.desc.stride = 23;  // one byte short of a row
        expect_rotation_fails_untouched(page.desc, 180.0f, 5);
    }
    {
        TestPage page(40, 1, 24);  // one row cannot be interpolated
        expect_rotation_fails_untouched(page.desc, 5.0f, 5);
    }
    EXPECT_EQ(test_hooks::live_global_blocks(), blocks);
}

TEST(RotateExport, OutputRecordCarriesSourceFieldsAndNoRectangle) {
    TestPage page(7, 5, 24);
    page.desc.bgr = 1;
    page.desc.xres = 200;
    page.desc.yres = 150;
    page.desc.left = 3;
    page.desc.right = 4;
    page.desc.top = 1;
    page.desc.bottom = 2;
    for (float angle : {0.0f, 90.0f, 180.0f, 270.0f}) {
        RotatedPage out;
        out.result.reserved = 77;
        rotate(page.desc, angle, 5, out);
        ASSERT_EQ(out.status, export_ok) << angle;
        EXPECT_EQ(out.desc.bgr, 1);
        EXPECT_EQ(out.desc.xres, 200);
        EXPECT_EQ(out.desc.yres, 150);
        EXPECT_EQ(out.desc.bpp, 24);
        EXPECT_EQ(out.desc.left, 0);
        EXPECT_EQ(out.desc.top, 0);
        EXPECT_EQ(out.desc.right, 0);
        EXPECT_EQ(out.desc.bottom, 0);
        EXPECT_EQ(out.desc.size, out.desc.height * out.desc.stride);
        EXPECT_EQ(out.result.reserved, 77);
        ASSERT_NE(out.result.handle, nullptr);
        EXPECT_EQ(GlobalLock(out.result.handle), out.desc.data);  // handed over locked
        GlobalUnlock(out.result.handle);
    }
}

TEST(RotateExport, AllocationFailuresFreeEverything) {
    if (!test_hooks::global_memory_hooks_available()) GTEST_SKIP() << "movable memory is the real one here";
    TestPage page(9, 6, 8);
    const long blocks = test_hooks::live_global_blocks();
    for (float angle : {0.0f, 90.0f, 180.0f, 270.0f}) {
        test_hooks::fail_global_alloc_after(0);
        expect_rotation_fails_untouched(page.desc, angle, 5);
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
    std::vector<int32_t> strides(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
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
