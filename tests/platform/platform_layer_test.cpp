// The operating-system calls as the module relies on them. The same cases
// run against the module's own layer on Linux and against the system's calls
// in the Windows build, so that both are held to one behaviour.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/test_hooks.h"

namespace qmv::testing {
namespace {

TEST(MovableMemory, HandleIsLockedCountedAndFreed) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 16u);
    void* bytes = GlobalLock(block);
    ASSERT_NE(bytes, nullptr);
    EXPECT_NE(bytes, static_cast<void*>(block));  // a handle is not an address
    EXPECT_EQ(GlobalLock(block), bytes);
    EXPECT_NE(GlobalUnlock(block), 0);  // one lock left
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GlobalUnlock(block), 0);  // the last lock: 0 with no error
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(GlobalUnlock(block), 0);  // not locked any more
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(MovableMemory, ZeroInitialisedAndZeroByteBlocks) {
    constexpr size_t kBytes = 4096;
    HGLOBAL zeroed = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kBytes);
    ASSERT_NE(zeroed, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(zeroed));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + kBytes), std::vector<unsigned char>(kBytes, 0));
    GlobalUnlock(zeroed);
    EXPECT_EQ(GlobalFree(zeroed), nullptr);

    // A movable block of no bytes exists but cannot be locked.
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalLock(empty), nullptr);
    EXPECT_EQ(GlobalFree(empty), nullptr);
}

struct ProfileCase {
    const char* what;
    std::string text;  // null-free file contents; empty: no file at all
    int expected;      // with a default of 7
};

TEST(PrivateProfile, IntegerOfTheKeyOrTheDefault) {
    constexpr int kDefault = 7;
    const ProfileCase cases[] = {
        {"no file", "", kDefault},
        {"no section", "[Other]\nALINE_4=1\n", kDefault},
        {"no key", "[Harvelin]\nALINE=1\n", kDefault},
        {"key only in a later section", "[Harvelin]\nX=1\n[Next]\nALINE_4=5\n", kDefault},
        {"empty value", "[Harvelin]\nALINE_4=\n", kDefault},
        {"plain", "[Harvelin]\nALINE_4=1\n", 1},
        {"names in other case", "[hARVELIN]\naline_4=3\n", 3},
        {"blanks around", "  [Harvelin]  \n  ALINE_4  =  12  \n", 12},
        {"leading integer", "[Harvelin]\nALINE_4=42abc\n", 42},
        {"no digits", "[Harvelin]\nALINE_4=abc\n", 0},
        {"negative", "[Harvelin]\nALINE_4=-5\n", -5},
        {"first of two", "[Harvelin]\nALINE_4=2\nALINE_4=3\n", 2},
        {"carriage returns", "[Harvelin]\r\nALINE_4=4\r\n", 4},
        {"comment line", "[Harvelin]\n;ALINE_4=9\nALINE_4=8\n", 8},
        // A comment longer than any line buffer, whose tail reads like a key.
        {"long comment", "[Harvelin]\n;" + std::string(1022, 'x') + "ALINE_4=1\n", kDefault},
        {"long value", "[Harvelin]\nALINE_4=6" + std::string(2000, ' ') + "\n", 6},
    };
    int index = 0;
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A file of its own per case: the system may keep a file it has read.
        const std::string path =
            std::string(test_hooks::module_directory()) + "profile_case_" + std::to_string(index++) + ".ini";
        remove(path.c_str());
        if (!c.text.empty()) {
            FILE* file = fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            fwrite(c.text.data(), 1, c.text.size(), file);
            fclose(file);
        }
        EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("Harvelin", "ALINE_4", kDefault, path.c_str())), c.expected);
        remove(path.c_str());
    }
}

}  // namespace
}  // namespace qmv::testing
