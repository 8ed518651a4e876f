/*
 * Drives the CPU level logic with processors made of plain register values, so each feature
 * combination can be tested on one machine. A test fills a FakeCpu, hands it to a CpuLevelState
 * and compares the level, status and enabled-feature mask that come out. The feature mask is
 * cached in the state, so a test that changes registers builds a new state to see the effect. Two
 * tests read the module-wide level of the real processor and check relations instead of fixed
 * values. The last ones cover the cache, CPU info and floating-point control helpers.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/support/builds.h"
#include "warp/dispatch/cpu_extras.h"
#include "warp/dispatch/cpu_level.h"
#include "warp/contract.h"

namespace qmv {
namespace {

// CPUID leaf 1 bits.
constexpr uint32_t kEdxMmx = 1u << 23, kEdxSse = 1u << 25, kEdxSse2 = 1u << 26;
// Leaf 1 reports these features in ECX, while the MMX, SSE and SSE2 bits above come from EDX; the
// FakeCpu constructor takes the two words in the order ECX, EDX.
constexpr uint32_t kEcxSse3 = 1u << 0, kEcxPclmul = 1u << 1, kEcxSsse3 = 1u << 9, kEcxSse41 = 1u << 19,
                   kEcxSse42 = 1u << 20, kEcxMovbe = 1u << 22, kEcxAes = 1u << 25, kEcxOsxsave = 1u << 27,
                   kEcxAvx = 1u << 28;
constexpr uint32_t kEdxBase = kEdxMmx | kEdxSse | kEdxSse2;
constexpr uint32_t kEcxEverything =
    kEcxSse3 | kEcxPclmul | kEcxSsse3 | kEcxSse41 | kEcxSse42 | kEcxMovbe | kEcxAes | kEcxOsxsave | kEcxAvx;
// XCR0 bits 0 to 2 stand for x87, SSE and AVX state. The tests also use 0x3, where AVX state is
// not saved, and 0x5, where SSE state is missing.
constexpr uint64_t kXcr0SseAvx = 0x7;

// A processor made of register values. Leaves it does not know read as 0.
struct FakeCpu : CpuProbe {
    bool id_flag = true;
    uint32_t vendor[3] = {kReferenceVendor[0], kReferenceVendor[1], kReferenceVendor[2]};  // EBX, EDX, ECX
    uint32_t leaf1[4] = {0, 0, 0, 0};
    uint32_t leaf2[4] = {0, 0, 0, 0};
    uint32_t family_b_edx = 0;
    uint64_t xcr0 = 0;
    // The counters are mutable because the probe callbacks get a const pointer, and atomic because
    // the thread test may run the callbacks concurrently.
    mutable std::atomic<int> cpuid_calls{0};
    mutable std::atomic<int> xgetbv_calls{0};

    // The base class receives this type's static functions as its callbacks. Leaf arrays are in
    // the order EAX, EBX, ECX, EDX, hence ECX at index 2 and EDX at index 3.
    FakeCpu(uint32_t ecx, uint32_t edx, uint64_t xcr = 0) : CpuProbe{&toggles, &run_cpuid, &run_xgetbv} {
        leaf1[2] = ecx;
        leaf1[3] = edx;
        leaf1[0] = 0x000906EA;  // family 6
        xcr0 = xcr;
    }

    // The downcast holds only because these callbacks are installed by the FakeCpu constructor, so
    // the probe passed back is the base of a FakeCpu.
    static const FakeCpu& self(const CpuProbe* p) { return *static_cast<const FakeCpu*>(p); }
    static int32_t toggles(const CpuProbe* p) { return self(p).id_flag ? 1 : 0; }
    static void run_cpuid(const CpuProbe* p, uint32_t leaf, uint32_t subleaf, uint32_t regs[4]) {
        const FakeCpu& cpu = self(p);
        cpu.cpuid_calls.fetch_add(1);
        // Clearing first gives leaves without a branch below, such as leaf 4, an all-zero answer.
        regs[0] = regs[1] = regs[2] = regs[3] = 0;
        if (leaf == 0) {
            regs[0] = 0xD;
            // CPUID spreads the vendor text over EBX, EDX, ECX in that order, so the second word
            // goes to index 3 and the third to index 2.
            regs[1] = cpu.vendor[0];
            regs[3] = cpu.vendor[1];
            regs[2] = cpu.vendor[2];
        } else if (leaf == 1) {
            memcpy(regs, cpu.leaf1, sizeof cpu.leaf1);
        } else if (leaf == 2) {
            memcpy(regs, cpu.leaf2, sizeof cpu.leaf2);
        } else if (leaf == 0x20000001u) {
            regs[3] = cpu.family_b_edx;
        } else if (leaf == 7) {
            regs[0] = subleaf + 100;  // lets a test see which sub-leaf was asked
        }
    }
    static uint64_t run_xgetbv(const CpuProbe* p, uint32_t) {
        self(p).xgetbv_calls.fetch_add(1);
        return self(p).xcr0;
    }
};

// `enabled` is what remains of the processor's features after the level's own mask. In the table
// it is written as processor mask & level mask where the two differ: 0xFFF & 0xFDF gives 0xFDF, so
// level 5 leaves out bit 0x20 (MOVBE) even though the processor has it.
struct LevelCase {
    const char* name;
    uint32_t ecx, edx;
    uint64_t xcr0;
    int32_t level;
    uint64_t enabled;
};

TEST(CpuLevel, LevelTableFromTheTopThroughTheProbe) {
    const LevelCase cases[] = {
        {"everything", kEcxEverything, kEdxBase, kXcr0SseAvx, 5, 0xFFF & 0xFDF},
        {"avx, system saves no avx state", kEcxEverything, kEdxBase, 0x3, 4, 0xDFF & 0xCDF},
        {"sse4.1, no avx", kEcxSse3 | kEcxSsse3 | kEcxSse41 | kEcxSse42, kEdxBase, 0, 4, 0xDF},
        {"ssse3 and movbe", kEcxSse3 | kEcxSsse3 | kEcxMovbe, kEdxBase, 0, 3, 0x3F},
        {"ssse3", kEcxSse3 | kEcxSsse3, kEdxBase, 0, 2, 0x1F},
        {"sse2", 0, kEdxBase, 0, 1, 0x07},
        {"sse only", kEcxAes, kEdxMmx | kEdxSse, 0, 0, 0x03},
        {"avx without sse4.1 still takes the avx row", kEcxOsxsave | kEcxAvx, kEdxBase, kXcr0SseAvx, 5,
         0x307 & 0xFDF},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCpu cpu(c.ecx, c.edx, c.xcr0);
        CpuLevelState state(&cpu);
        // Level 0 is still selected and stored, but it is reported through
        // status_no_cpu_extensions, so a caller cannot read that status as "nothing changed".
        EXPECT_EQ(state.select_cpu_level(), c.level == 0 ? status_no_cpu_extensions : status_ok);
        EXPECT_EQ(state.cpu_level(), c.level);
        EXPECT_EQ(state.get_enabled_features(), c.enabled);
    }
}

// XGETBV faults on a processor whose system has not set OSXSAVE, so the call count matters as much
// as the result. Here XCR0 would claim full support, yet it must not be read.
TEST(CpuLevel, XgetbvIsAskedOnlyWithOsxsaveAndAvx) {
    FakeCpu avx_no_osxsave(kEcxAvx | kEcxSse41, kEdxBase, kXcr0SseAvx);
    CpuLevelState state(&avx_no_osxsave);
    uint64_t mask = 0;
    ASSERT_EQ(state.get_cpu_feature_mask(&mask), 1);
    EXPECT_EQ(mask & cpu_feature::os_avx_state, 0u);
    EXPECT_EQ(avx_no_osxsave.xgetbv_calls.load(), 0);
    EXPECT_EQ(state.os_saves_avx_state(), 0);
    EXPECT_EQ(avx_no_osxsave.xgetbv_calls.load(), 0);

    FakeCpu avx(kEcxEverything, kEdxBase, kXcr0SseAvx);
    EXPECT_EQ(CpuLevelState(&avx).os_saves_avx_state(), 1);
    avx.xcr0 = 0x5;  // AVX without SSE state is not enough
    EXPECT_EQ(CpuLevelState(&avx).os_saves_avx_state(), 0);
}

// With all the listed leaf 1 bits and saved AVX state the mask is 0xFFF, twelve bits. A
// thirteenth, 0x1000, comes from another leaf and appears here with family 0xB.
TEST(CpuLevel, FeatureMaskBitsAndTheFamilyBLeaf) {
    FakeCpu cpu(kEcxEverything, kEdxBase, kXcr0SseAvx);
    {
        CpuLevelState state(&cpu);
        uint64_t mask = 0;
        ASSERT_EQ(state.get_cpu_feature_mask(&mask), 1);
        EXPECT_EQ(mask, 0xFFFu);
    }
    cpu.leaf1[0] = 0x00000B00;  // family 0xB
    cpu.family_b_edx = 0x2;
    // A second state is needed, since the first one has already cached 0xFFF for the same
    // processor.
    CpuLevelState state(&cpu);
    uint64_t mask = 0;
    ASSERT_EQ(state.get_cpu_feature_mask(&mask), 1);
    EXPECT_EQ(mask, 0x1FFFu);
    // Each leaf's bit stands alone.
    FakeCpu one(kEcxMovbe, kEdxSse2);
    uint64_t single = 0;
    CpuLevelState(&one).get_cpu_feature_mask(&single);
    EXPECT_EQ(single, cpu_feature::movbe | cpu_feature::sse2);
}

// The CPUID call count must stay put on the second read, which proves that the cached value was
// used. Without CPUID the function returns 0 and leaves the caller's output as it was.
TEST(CpuLevel, FeatureMaskIsComputedOnceAndNotWithoutCpuid) {
    FakeCpu cpu(kEcxEverything, kEdxBase, kXcr0SseAvx);
    CpuLevelState state(&cpu);
    uint64_t first = 0, second = 0;
    ASSERT_EQ(state.get_cpu_feature_mask(&first), 1);
    const int calls = cpu.cpuid_calls.load();
    EXPECT_GT(calls, 0);
    ASSERT_EQ(state.get_cpu_feature_mask(&second), 1);
    EXPECT_EQ(cpu.cpuid_calls.load(), calls);
    EXPECT_EQ(first, second);

    FakeCpu old(0, 0);
    old.id_flag = false;
    CpuLevelState no_cpuid(&old);
    uint64_t untouched = 0x1234;
    EXPECT_EQ(no_cpuid.get_cpu_feature_mask(&untouched), 0);
    EXPECT_EQ(untouched, 0x1234u);
    EXPECT_EQ(old.cpuid_calls.load(), 0);
}

// The threads spin on `go` so that their first reads of the uncached mask overlap as far as
// possible. Each thread writes its own element of a vector that is not resized, and the results
// are read after all joins, so the test itself needs no lock.
TEST(CpuLevel, FirstReadsFromManyThreadsAgree) {
    FakeCpu cpu(kEcxEverything, kEdxBase, kXcr0SseAvx);
    CpuLevelState state(&cpu);
    constexpr int kThreads = 8;
    std::vector<uint64_t> seen(kThreads, 0);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            while (!go.load()) {
            }
            state.get_cpu_feature_mask(&seen[i]);
        });
    }
    go.store(true);
    for (auto& t : threads) t.join();
    for (uint64_t mask : seen) EXPECT_EQ(mask, 0xFFFu);
}

TEST(CpuLevel, OtherVendorKeepsTheLevelAndOnlyChangesTheStatus) {
    FakeCpu cpu(kEcxEverything, kEdxBase, kXcr0SseAvx);
    // One flipped bit in the last vendor word is enough to fail the comparison; the feature bits
    // stay as they were, so level 5 and its mask remain.
    cpu.vendor[2] ^= 1;
    CpuLevelState state(&cpu);
    EXPECT_EQ(state.is_reference_vendor(), 0);
    EXPECT_EQ(state.select_cpu_level(), status_cpu_not_identified);
    EXPECT_EQ(state.cpu_level(), 5);
    EXPECT_EQ(state.get_enabled_features(), 0xFDFu);

    FakeCpu sse_only(0, kEdxMmx | kEdxSse);
    sse_only.vendor[0] = 0x68747541;  // another vendor's first word
    CpuLevelState level0(&sse_only);
    EXPECT_EQ(level0.select_cpu_level(), status_cpu_not_identified);  // overrides status_no_cpu_extensions
    EXPECT_EQ(level0.cpu_level(), 0);
}

// The registers describe a full AVX processor, so a level above 0 would mean that they were read
// despite the missing ID flag. The enabled features keep their initial value, and a query reports
// status_no_cpu_extensions.
TEST(CpuLevel, NoCpuidGivesLevelZeroWithoutAskingTheProcessor) {
    FakeCpu cpu(kEcxEverything, kEdxBase, kXcr0SseAvx);
    cpu.id_flag = false;
    CpuLevelState state(&cpu);
    EXPECT_EQ(state.select_cpu_level(), status_cpu_not_identified);
    EXPECT_EQ(state.cpu_level(), 0);
    EXPECT_EQ(state.get_enabled_features(), kInitialEnabledFeatures);
    EXPECT_EQ(cpu.cpuid_calls.load(), 0);
    uint64_t out = 0;
    EXPECT_EQ(state.query_cpu_features(&out, nullptr), status_no_cpu_extensions);
}

// The info array is output only in the plain call, where it receives leaf 1. When the feature word
// holds the text "getinfoa" on entry, the array is also input and names the leaf to read.
TEST(CpuLevel, QueryFillsLeafOneOrTheCallersLeaf) {
    FakeCpu cpu(kEcxSse3 | kEcxSsse3, kEdxBase);
    CpuLevelState state(&cpu);
    EXPECT_EQ(state.query_cpu_features(nullptr, nullptr), status_null_pointer);

    uint64_t out = 0;
    int32_t info[4] = {-1, -1, -1, -1};
    ASSERT_EQ(state.query_cpu_features(&out, info), status_ok);
    EXPECT_EQ(out, 0x1Fu);
    EXPECT_EQ(static_cast<uint32_t>(info[0]), cpu.leaf1[0]);
    EXPECT_EQ(static_cast<uint32_t>(info[2]), cpu.leaf1[2]);
    EXPECT_EQ(static_cast<uint32_t>(info[3]), cpu.leaf1[3]);

    uint64_t request;
    memcpy(&request, "getinfoa", 8);
    int32_t leaf7[4] = {7, 0, 3, 0};  // leaf in the first word, sub-leaf in the third
    ASSERT_EQ(state.query_cpu_features(&request, leaf7), status_ok);
    // The request word is overwritten with the feature mask, so it must be filled again before
    // another such query.
    EXPECT_EQ(request, 0x1Fu);
    // The fake answers leaf 7 with sub-leaf + 100, so 103 proves that sub-leaf 3 was taken from
    // the third word.
    EXPECT_EQ(leaf7[0], 103);
}

// One processor code with the expected result; when `level` is -1 the call is refused and
// `enabled` is not looked at.
struct ForceCase {
    int32_t code;
    int32_t status;
    int32_t level;  // -1: unchanged
    uint64_t enabled;
};

// A code selects both a level and a feature mask, and codes of one level can differ in the mask:
// 35, 37 and 38 all give level 4 but enable 0x5F, 0xDF and 0xCDF. Refused codes come in two kinds,
// told apart by their status.
TEST(CpuLevel, ForcedLevelsByProcessorCode) {
    const ForceCase cases[] = {
        {-1, status_no_cpu_extensions, -1, 0}, {0, status_no_cpu_extensions, -1, 0},
        {5, status_no_cpu_extensions, -1, 0},  {16, status_no_cpu_extensions, -1, 0},
        {64, status_no_cpu_extensions, -1, 0}, {96, status_no_cpu_extensions, -1, 0},
        {12, status_unlisted_cpu_code, -1, 0}, {39, status_unlisted_cpu_code, -1, 0},
        {6, status_ok, 0, 0x07},               {11, status_ok, 0, 0x07},
        {17, status_ok, 0, 0x07},              {32, status_ok, 0, 0x07},
        {65, status_ok, 0, 0x07},              {66, status_ok, 0, 0x07},
        {33, status_ok, 2, 0x1F},              {34, status_ok, 2, 0x1F},
        {67, status_ok, 2, 0x1F},              {35, status_ok, 4, 0x5F},
        {68, status_ok, 4, 0x5F},              {36, status_ok, 3, 0x3F},
        {37, status_ok, 4, 0xDF},              {69, status_ok, 4, 0xDF},
        {38, status_ok, 4, 0xCDF},             {71, status_ok, 4, 0xCDF},
        {70, status_ok, 5, 0xFDF},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.code);
        FakeCpu cpu(kEcxEverything, kEdxBase, kXcr0SseAvx);
        CpuLevelState state(&cpu);
        state.select_cpu_level();
        // Marks both halves of the enabled word, which then reads 0x1'0000'0ABC. A refused code
        // must leave that value and level 5 alone, while an accepted one replaces the whole word,
        // upper half included.
        state.set_enabled_features(0xABC, 0x1);
        EXPECT_EQ(state.force_cpu_level(c.code), c.status);
        EXPECT_EQ(state.cpu_level(), c.level < 0 ? 5 : c.level);
        EXPECT_EQ(state.get_enabled_features(), c.level < 0 ? 0x1'0000'0ABCu : c.enabled);
    }
}

// Forcing has to respect what the processor can execute, because the level decides which build
// runs. Each refusal is checked against the level and mask read just before the call, so a partial
// update would be noticed.
TEST(CpuLevel, ForcingALevelTheProcessorCannotRunChangesNothing) {
    struct Refusal {
        const char* name;
        uint32_t ecx;
        uint64_t xcr0;
        int32_t code;
    };
    const Refusal refusals[] = {
        {"avx level on sse4.1", kEcxSse3 | kEcxSsse3 | kEcxSse41, 0, 70},
        {"avx level without system support", kEcxEverything, 0x3, 70},
        {"sse4.1 level on ssse3", kEcxSse3 | kEcxSsse3 | kEcxMovbe, 0, 37},
        {"sse4.1 level on ssse3 without movbe", kEcxSse3 | kEcxSsse3, 0, 38},
        {"ssse3 level on sse2", 0, 0, 33},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        FakeCpu cpu(r.ecx, kEdxBase, r.xcr0);
        CpuLevelState state(&cpu);
        state.select_cpu_level();
        const int32_t level = state.cpu_level();
        const uint64_t enabled = state.get_enabled_features();
        EXPECT_EQ(state.force_cpu_level(r.code), status_no_cpu_extensions);
        EXPECT_EQ(state.cpu_level(), level);
        EXPECT_EQ(state.get_enabled_features(), enabled);
    }
    // Down is always possible.
    FakeCpu sse2(0, kEdxBase);
    CpuLevelState state(&sse2);
    state.select_cpu_level();
    EXPECT_EQ(state.force_cpu_level(6), status_ok);
    EXPECT_EQ(state.cpu_level(), 0);

    // Levels 2 and 3 share the SSSE3 build: plain SSSE3 runs level 3 as well.
    FakeCpu ssse3(kEcxSse3 | kEcxSsse3, kEdxBase);
    CpuLevelState plain(&ssse3);
    plain.select_cpu_level();
    ASSERT_EQ(plain.cpu_level(), 2);
    EXPECT_EQ(plain.force_cpu_level(36), status_ok);
    EXPECT_EQ(plain.cpu_level(), 3);
    // The mask comes from the forced code alone: bit 0x20 (MOVBE) is enabled although this
    // processor does not report it.
    EXPECT_EQ(plain.get_enabled_features(), 0x3Fu);
}

// The two arguments are the low and high halves of one 64-bit mask, and a query succeeds when
// every requested bit is set. After storing 0x1F and 0x2, low 0x11 is included, low 0x20 is not,
// and high 0x1 is not because only bit 1 of that half is set.
TEST(CpuLevel, EnabledFeaturesAndTheAvxSwitch) {
    FakeCpu cpu(kEcxEverything, kEdxBase, kXcr0SseAvx);
    CpuLevelState state(&cpu);
    EXPECT_EQ(state.get_enabled_features(), kInitialEnabledFeatures);
    state.set_enabled_features(0x1F, 0x2);
    EXPECT_EQ(state.get_enabled_features(), 0x2'0000'001Fu);
    EXPECT_EQ(state.enabled_features_include(0x11, 0), 1);
    EXPECT_EQ(state.enabled_features_include(0x11, 0x2), 1);
    EXPECT_EQ(state.enabled_features_include(0x20, 0), 0);
    EXPECT_EQ(state.enabled_features_include(0, 0x1), 0);
    EXPECT_EQ(state.avx_level_allowed(kAvxProcessorCode), 1);
    EXPECT_EQ(state.avx_level_allowed(38), 1);
    // The AVX level is allowed from the start, so allowing it once more changes nothing.
    state.allow_avx_level(kAvxProcessorCode);
    EXPECT_EQ(state.avx_level_allowed(kAvxProcessorCode), 1);
}

TEST(CpuLevel, ModuleLevelRunsTheBestBuildOfThisProcessor) {
    const int32_t level = current_cpu_level();
    ASSERT_GE(level, 0);
    ASSERT_LT(level, kCpuLevelCount);
    const int build = build_of_level(level);
    EXPECT_TRUE(testing::build_runnable(build));
    // Compares builds instead of levels, since levels 2 and 3 run the same build. The next build
    // up must not be runnable, otherwise the selection stopped too low; the highest build has no
    // successor to check.
    if (build + 1 < testing::kBuildCount) {
        EXPECT_FALSE(testing::build_runnable(build + 1));
    }
    EXPECT_EQ(has_cpuid(), 1);
    // Selecting again gives the same level: the mask is cached.
    select_cpu_level();
    EXPECT_EQ(current_cpu_level(), level);
}

TEST(CpuLevel, ModuleEnablesOnlyFeaturesOfTheProcessor) {
    uint64_t mask = 0;
    ASSERT_EQ(get_cpu_feature_mask(&mask), 1);
    const uint64_t enabled = get_enabled_features();
    // Every enabled feature is one the processor has (bits 0 and 1 apart,
    // which level 0 enables without a mask).
    EXPECT_EQ(enabled & ~mask & ~kInitialEnabledFeatures, 0u);
}

// The size table holds descriptor and size pairs and ends at descriptor 0. Leaf 2 packs one
// descriptor per byte, and a register with bit 31 set is skipped.
TEST(CpuProbes, CacheDescriptorsAndCpuInfoFromLeafTwo) {
    FakeCpu cpu(kEcxSse3 | kEcxSsse3 | kEcxOsxsave, kEdxBase | (1u << 28));
    cpu.leaf1[0] = 0x00A116C5;  // ext family 0x0A, ext model 1, type 1, family 6, model 0xC, stepping 5
    cpu.leaf1[1] = 0x00040000;  // four logical processors
    cpu.leaf2[0] = 0x00B0C501;  // descriptors B0, C5 (byte 0 is the count, 1)
    cpu.leaf2[1] = 0x80FFFFFF;  // bit 31: holds no descriptors
    cpu.leaf2[3] = 0x002C0000;
    const int32_t table[] = {0x7A, 256, 0x2C, 32, 0xC5, 512, 0, 0};
    // 0x7A is in no register. 0x2C sits in EDX and 0xC5 in EAX, but 0x2C comes earlier in the
    // table, so 32 is returned and not 512.
    EXPECT_EQ(lookup_cache_size(table, cpu), 32);  // the first pair found wins, in table order
    const int32_t none[] = {0x7A, 256, 0xFF, 1, 0, 0};
    // 0xFF occurs only in EBX, whose bit 31 is set, so it does not count as found.
    EXPECT_EQ(lookup_cache_size(none, cpu), -1);
    cpu.leaf2[0] = 0x00B0C502;
    // The low byte of EAX is now 2, and the lookup gives -1 although the descriptors are still
    // there.
    EXPECT_EQ(lookup_cache_size(table, cpu), -1);

    CpuInfo info;
    // The fill pattern exposes fields that are not written: `reserved` must still hold it after
    // the call.
    memset(&info, 0x55, sizeof info);
    EXPECT_EQ(read_cpu_info(&info, cpu), static_cast<int32_t>(cpu.leaf2[0]));
    EXPECT_EQ(info.family, 6);
    EXPECT_EQ(info.stepping, 5);
    EXPECT_EQ(info.model, 0xC);
    EXPECT_EQ(info.processor_type, 1);
    EXPECT_EQ(info.extended_family, 0x0A);
    EXPECT_EQ(info.extended_model, 1);
    EXPECT_EQ(info.reserved, 0x55555555);
    EXPECT_EQ(info.many_logical, 1);
    EXPECT_EQ(info.sse2, 1);
    EXPECT_EQ(info.ssse3, 1);
    EXPECT_EQ(info.sse41, 0);
    EXPECT_EQ(info.osxsave, 1);
    EXPECT_EQ(info.avx, 0);
    EXPECT_EQ(info.cores_per_package, 1);  // leaf 4 reads as 0 here
}

TEST(CpuProbes, AbstractControlEncoding) {
    // The usual x87 control word (all masked, 53-bit, to nearest) and its
    // well-known abstract value.
    EXPECT_EQ(x87_control_to_abstract(0x027F), 0x9001Fu);
    // Precision control moves from 53-bit to 64-bit here, which clears 0x10000 in the abstract
    // value and leaves the exception masks alone.
    EXPECT_EQ(x87_control_to_abstract(0x037F), 0x8001Fu);
    EXPECT_EQ(x87_control_to_abstract(0x107F | (3u << 10)), 0xE031Fu);
    // The second argument is the old control word, which supplies the bits that have no abstract
    // counterpart, here 0x40.
    EXPECT_EQ(abstract_to_x87_control(0x9001F, 0x0040), 0x027Fu);
    // From an old word of all ones only bits 6, 7 and 13 to 15 survive. Abstract 0 unmasks every
    // exception and picks 64-bit precision, whose x87 field is 3, so the result is 0xE3C0.
    EXPECT_EQ(abstract_to_x87_control(0x00000, 0xFFFF), 0xE0C0u | (3u << 8));
    for (uint32_t control : {0x027Fu, 0x037Fu, 0x0C40u, 0x1E6Au}) {
        EXPECT_EQ(abstract_to_x87_control(x87_control_to_abstract(control), control), control);
    }
    // The exception flags are not merely shifted: x87 bit 0 (invalid) becomes 0x10, while bit 5
    // (inexact) becomes 0x01.
    EXPECT_EQ(x87_status_to_abstract(0x0001), 0x10u);
    EXPECT_EQ(x87_status_to_abstract(0x0002), 0x80000u);
    EXPECT_EQ(x87_status_to_abstract(0x0020), 0x01u);

    EXPECT_EQ(is_nan_double(__builtin_nan("")), 1);
    EXPECT_EQ(is_nan_double(__builtin_inf()), 0);
    EXPECT_EQ(is_finite_double(__builtin_inf()), 0);
    EXPECT_EQ(is_finite_double(-0.0), 1);
    // 5e-324 is the smallest subnormal double; its exponent field is 0, as for -0.0, and it must
    // count as finite.
    EXPECT_EQ(is_finite_double(5e-324), 1);
}

}  // namespace
}  // namespace qmv
