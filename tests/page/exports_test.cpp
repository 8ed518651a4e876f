#include <gtest/gtest.h>

#include "tests/support/pages.h"

namespace qmv::testing {
namespace {

TEST(Exports, Smoke) {
    TestPage page(5, 3, 8);
    RotatedPage out;
    rotate(page.desc, 0.0f, 5, out);
    EXPECT_EQ(out.status, export_ok);
}

}  // namespace
}  // namespace qmv::testing
