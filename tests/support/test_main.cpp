// Entry of every test program.
#include <gtest/gtest.h>

#include "platform/test_hooks.h"
#include "warp/dispatch/cpu_level.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    qmv::test_hooks::prepare_test_process(argc > 0 ? argv[0] : nullptr);
    // The load hook runs in the library; a test program links the code in
    // and chooses the level itself.
    qmv::select_cpu_level();
    return RUN_ALL_TESTS();
}
