// What every entry of every build's kernel table promises alike.
#include <gtest/gtest.h>

#include "tests/support/builds.h"

namespace qmv {
namespace {

TEST(KernelTable, EveryEntryIsBuiltAndTouchesNothingWithoutRows) {
    const auto tables = std::array<const WarpRowKernel*, 4>{sse2::warp_kernel_table, ssse3::warp_kernel_table,
                                                            sse41::warp_kernel_table, avx::warp_kernel_table};
    for (const auto& build : testing::runnable_builds()) {
        for (int32_t entry = 0; entry < kWarpKernelCount; ++entry) {
            SCOPED_TRACE(::testing::Message() << build.name << " entry " << entry);
            const WarpRowKernel kernel = tables[build.index][entry];
            ASSERT_NE(kernel, nullptr);
            // No pointer may be followed, the plane-address arrays included.
            kernel(nullptr, nullptr, 0, 0, 7, 6, nullptr, nullptr, SourceLimits{0, 0}, nullptr);
            kernel(nullptr, nullptr, 0, 0, INT32_MAX, INT32_MIN, nullptr, nullptr, SourceLimits{0, 0}, nullptr);
        }
    }
}

}  // namespace
}  // namespace qmv
