// What every entry of every build's kernel table promises alike.
#include <gtest/gtest.h>

#include "tests/support/fixtures.h"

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
