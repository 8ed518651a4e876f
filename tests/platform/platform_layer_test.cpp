// The operating-system calls as the module relies on them. The same cases
// run against the module's own layer on Linux and against the system's calls
// in the Windows build, so that both are held to one behaviour.
#include <gtest/gtest.h>

#include <stdint.h>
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

constexpr int kProfileDefault = 7;

// ALINE_4 as read from a file of `text`, written for this read alone (the
// system may keep a file it has read); an empty text: no file at all.
int read_profile_text(const std::string& text) {
    static int files = 0;
    const std::string path =
        std::string(test_hooks::module_directory()) + "profile_case_" + std::to_string(files++) + ".ini";
    remove(path.c_str());
    if (!text.empty()) {
        FILE* file = fopen(path.c_str(), "wb");
        if (!file) return INT32_MIN;
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
    }
    const int value = static_cast<int>(GetPrivateProfileIntA("Harvelin", "ALINE_4", kProfileDefault, path.c_str()));
    remove(path.c_str());
    return value;
}

struct ProfileCase {
    const char* what;
    std::string text;  // null-free file contents; empty: no file at all
    int expected;      // with a default of kProfileDefault
};

TEST(PrivateProfile, IntegerOfTheKeyOrTheDefault) {
    constexpr int kDefault = kProfileDefault;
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
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read_profile_text(c.text), c.expected);
    }
}

// One file gives one value on both builds: an optional sign, then decimal
// digits, or hexadecimal, octal or binary ones after a lowercase "0x", "0o"
// or "0b", up to the first character that is not a digit of the base.
TEST(PrivateProfile, ValueFormsReadAlikeOnBothBuilds) {
    struct Case {
        const char* value;  // as written after "ALINE_4="
        int expected;
    };
    const Case cases[] = {
        {"1", 1},
        {"0", 0},
        {"-1", -1},
        {"0x1", 1},
        {"07", 7},  // decimal, not octal
        {" 1", 1},
        {"1abc", 1},
        {"", kProfileDefault},
        {"+5", 5},
        {"- 1", 0},  // no blank between the sign and the digits
        {"0x1F", 31},
        {"0xfg", 15},
        {"-0x10", -16},
        {"0X1", 0},  // the prefix is lowercase only
        {"0x", 0},
        {"0o17", 15},
        {"0b101", 5},
        {"0b2", 0},
        {"4294967297", 1},  // wraps modulo 2^32
        {"0xFFFFFFFF", -1},
        {"\"0x10\"", 16},  // a matching pair of quotes is dropped
        {"'2'", 2},
        {"\"\"", kProfileDefault},
        {"\"3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("ALINE_4=") + c.value);
        EXPECT_EQ(read_profile_text(std::string("[Harvelin]\nALINE_4=") + c.value + "\n"), c.expected);
    }
}

}  // namespace
}  // namespace qmv::testing
