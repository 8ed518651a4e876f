// What every entry of every build's kernel table promises alike.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "tests/support/fixtures.h"
#include "tests/warp/kernels/kernel_calls.h"
#include "tests/warp/warp_image.h"

namespace qmv {
namespace {

class KernelTable : public testing::PerBuild {};
QMV_INSTANTIATE_PER_BUILD(KernelTable);

TEST_P(KernelTable, EveryEntryIsBuiltAndTouchesNothingWithoutRows) {
    const auto& table = *QMV_PER_BUILD(warp_kernel_table)[build.index];
    for (int32_t entry = 0; entry < kWarpKernelCount; ++entry) {
        SCOPED_TRACE(::testing::Message() << "entry " << entry);
        const WarpRowKernel kernel = table[entry];
        ASSERT_NE(kernel, nullptr);
        // No pointer may be followed, the plane-address arrays included.
        kernel(nullptr, nullptr, 0, 0, 7, 6, nullptr, nullptr, SourceLimits{0, 0}, nullptr);
        kernel(nullptr, nullptr, 0, 0, INT32_MAX, INT32_MIN, nullptr, nullptr, SourceLimits{0, 0}, nullptr);
    }
}

// The source columns and rows each interpolation reads around a position:
// a source narrower or lower than that is read nowhere and the destination
// is left as it was. Nearest reads one cell; Catmull-Rom clamps its 4 x 4
// taps into any source, so it too works on a source of one pixel.
struct EntryTaps {
    int32_t code;
    int32_t taps;
};
constexpr EntryTaps kEntryTaps[] = {{nearest, 1}, {linear, 2}, {cubic, 4}, {catmull_rom, 1}};

// Sources of one pixel, one column and one row, each in a block of exactly
// its own size, turned into a destination of the same size by the identity
// map: a kernel with its taps copies the source, whose positions are all
// whole; one without them writes nothing.
TEST_P(KernelTable, SourceSmallerThanTheTapsIsNotReadAndLeavesTheDestination) {
    const auto& table = *QMV_PER_BUILD(warp_kernel_table)[build.index];
    const struct {
        int32_t width, height;
    } sizes[] = {{1, 1}, {1, 5}, {5, 1}};
    const AffineCoeffs identity{1, 0, 0, 0, 1, 0};
    for (const int32_t format : testing::kAllPixelFormats) {
        for (const EntryTaps& entry : kEntryTaps) {
            for (const auto& size : sizes) {
                SCOPED_TRACE(::testing::Message() << "format " << format << ", code " << entry.code << ", "
                                                  << size.width << " x " << size.height);
                testing::WarpImage src(format, size.width, size.height, 0);
                unsigned r = 7;
                src.fill([&](int32_t, int32_t, int32_t) {
                    r = r * 69069 + 1;
                    return testing::random_sample(src.type, r);
                });
                testing::WarpImage dst(format, size.width, size.height, 0, 0xA5);
                const testing::WarpImage before = dst;
                const testing::SpanRows rows(0, std::vector<WarpRowSpan>(size.height, {0, size.width - 1}));
                testing::run_kernel(table[warp_kernel_index(format, entry.code)], src, dst, rows, identity);
                const bool has_taps = size.width >= entry.taps && size.height >= entry.taps;
                if (!has_taps) {
                    EXPECT_TRUE(dst.same_bytes(before)) << "a kernel without its taps wrote";
                    continue;
                }
                // Catmull-Rom's floating-point weights at a whole position
                // may round a float sample in its last bits.
                const bool rounds = entry.code == catmull_rom && (src.type == type_f32 || src.type == type_f64);
                for (int32_t y = 0; y < size.height; ++y) {
                    for (int32_t x = 0; x < size.width; ++x) {
                        for (int32_t k = 0; k < dst.channels; ++k) {
                            const double want = src.get(k, x, y);
                            ASSERT_NEAR(dst.get(k, x, y), want, rounds ? 1e-6 * fabs(want) : 0.0)
                                << "sample " << k << " at " << x << ", " << y;
                        }
                    }
                }
            }
        }
    }
}

// Every entry of every build's table is that build's named kernel of its
// format and interpolation.
TEST(KernelTableEntries, AreTheNamedKernelsOfEachBuild) {
#define QMV_EXPECT_ENTRY(interp, type, layout)                                                  \
    EXPECT_EQ(table[warp_kernel_index(make_pixel_format(type_##type, layout_##layout), interp)], \
              &bns::warp_row_##interp##_##type##_##layout)                                        \
        << #interp " " #type " " #layout;
#define QMV_CHECK_BUILD(build, index)                        \
    {                                                        \
        SCOPED_TRACE(#build);                                \
        namespace bns = ::qmv::build;                        \
        const WarpRowKernel* table = bns::warp_kernel_table; \
        QMV_WARP_KERNELS(QMV_EXPECT_ENTRY)                   \
    }
    QMV_FOR_EACH_BUILD(QMV_CHECK_BUILD)
#undef QMV_CHECK_BUILD
#undef QMV_EXPECT_ENTRY
}

}  // namespace
}  // namespace qmv
