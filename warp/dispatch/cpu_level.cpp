/*
 * Turns CPUID answers into a processor level and a mask of enabled features, both held in a
 * CpuLevelState. The feature mask is built from leaf 1 once and then cached; level_for_features
 * matches it against the level table, and set_level publishes the result. select_cpu_level runs
 * that whole path, while force_cpu_level pins a listed level after comparing it with the detected
 * one. The free functions at the end forward to a single module-wide state that uses the native
 * probe.
 */
#include "warp/dispatch/cpu_level.h"

#include <string.h>

#include "warp/contract.h"

namespace qmv {
namespace {

// CPUID leaves the selection reads.
constexpr uint32_t kVendorLeaf = 0;
constexpr uint32_t kFeatureLeaf = 1;
// An extended leaf, read only when the family field of leaf 1 equals kFamilyB.
constexpr uint32_t kFamilyBLeaf = 0x20000001u;
constexpr uint32_t kFamilyB = 0xB;

// Register indices of a CPUID result.
constexpr int kEax = 0, kEbx = 1, kEcx = 2, kEdx = 3;

constexpr uint32_t bit(int n) { return 1u << n; }

// Leaf 1 ECX: OSXSAVE (27) and AVX (28), both needed before XGETBV may run.
constexpr uint32_t kOsxsaveAndAvx = bit(27) | bit(28);
// XCR0: SSE (1) and AVX (2) state saved by the system.
constexpr uint64_t kXcr0SseAndAvx = 0x6;

// The eight bytes that make query_cpu_features run a leaf of the caller's.
constexpr char kInfoRequest[8] = {'g', 'e', 't', 'i', 'n', 'f', 'o', 'a'};

// Where each feature of the mask comes from in CPUID leaf 1.
struct FeatureSource {
    uint64_t feature;
    int reg;
    int bit_index;
};
// Only features that a single leaf 1 bit decides belong here. os_avx_state and family_b_extension
// need further queries, so get_cpu_feature_mask adds them itself.
constexpr FeatureSource kLeaf1Features[] = {
    {cpu_feature::mmx, kEdx, 23},    {cpu_feature::sse, kEdx, 25},       {cpu_feature::sse2, kEdx, 26},
    {cpu_feature::sse3, kEcx, 0},    {cpu_feature::ssse3, kEcx, 9},      {cpu_feature::movbe, kEcx, 22},
    {cpu_feature::sse41, kEcx, 19},  {cpu_feature::sse42, kEcx, 20},     {cpu_feature::avx, kEcx, 28},
    {cpu_feature::aes, kEcx, 25},    {cpu_feature::pclmulqdq, kEcx, 1},
};

// The level table, top row first: the first row whose features are all
// present (and, for level 5, the AVX switch on) gives the level.
struct LevelRow {
    int32_t level;
    uint64_t needs;
    uint64_t keeps;  // ANDed with the mask into the enabled-feature mask
};
// Order matters: a processor with sse41 stops at level 4 whether or not it has movbe, so level 3
// is reached only without sse41. The keep masks do not nest either: bit 0x20 survives at level 3
// (0x3F) but is dropped at levels 4 and 5 (0xCDF, 0xFDF).
constexpr LevelRow kLevelTable[] = {
    {5, cpu_feature::avx | cpu_feature::os_avx_state, 0xFDF},
    {4, cpu_feature::sse41, 0xCDF},
    {3, cpu_feature::ssse3 | cpu_feature::movbe, 0x3F},
    {2, cpu_feature::ssse3, 0x1F},
    {1, cpu_feature::sse2, 0x07},
};
constexpr uint64_t kLevel0Keeps = 0x03;

// force_cpu_level's processor codes.
struct ForcedLevel {
    int32_t code;
    int32_t level;
    // Stored as listed, not ANDed with the detected mask. Codes 35 and 37 both give level 4 but
    // enable 0x5F and 0xDF.
    uint64_t enabled;
};
constexpr ForcedLevel kForcedLevels[] = {
    {6, 0, 0x07},   {7, 0, 0x07},   {8, 0, 0x07},   {9, 0, 0x07},   {10, 0, 0x07},   {11, 0, 0x07},
    {17, 0, 0x07},  {32, 0, 0x07},  {65, 0, 0x07},  {66, 0, 0x07},  {33, 2, 0x1F},   {34, 2, 0x1F},
    {67, 2, 0x1F},  {35, 4, 0x5F},  {68, 4, 0x5F},  {36, 3, 0x3F},  {37, 4, 0xDF},   {69, 4, 0xDF},
    {38, 4, 0xCDF}, {71, 4, 0xCDF}, {70, 5, 0xFDF},
};
// Codes that are known but pin no level.
constexpr int32_t kUnpinnedCodes[] = {-1, 0, 1, 2, 3, 4, 5, 16, 64, 96};

template <class T, size_t N>
constexpr size_t count_of(const T (&)[N]) {
    return N;
}

}  // namespace

CpuLevelChoice level_for_features(uint64_t mask, bool avx_allowed) {
    for (size_t i = 0; i < count_of(kLevelTable); ++i) {
        const LevelRow& row = kLevelTable[i];
        if ((mask & row.needs) != row.needs) continue;
        // With the switch off the search goes on, so an AVX processor that has sse41 gets level 4
        // and that row's keep mask.
        if (row.level == 5 && !avx_allowed) continue;
        return {row.level, mask & row.keeps};
    }
    return {0, mask & kLevel0Keeps};
}

int32_t CpuLevelState::has_cpuid() const { return probe_->id_flag_toggles(probe_) != 0 ? 1 : 0; }

// regs must have room for four values, stored in the order EAX, EBX, ECX, EDX.
void CpuLevelState::cpuid_query(int32_t* regs, int32_t leaf, int32_t subleaf) const {
    uint32_t raw[4];
    probe_->cpuid(probe_, static_cast<uint32_t>(leaf), static_cast<uint32_t>(subleaf), raw);
    for (int i = 0; i < 4; ++i) regs[i] = static_cast<int32_t>(raw[i]);
}

int32_t CpuLevelState::os_saves_avx_state() const {
    uint32_t regs[4];
    probe_->cpuid(probe_, kFeatureLeaf, 0, regs);
    // XGETBV raises an invalid-opcode fault unless OSXSAVE is set, so this test has to come first.
    if ((regs[kEcx] & kOsxsaveAndAvx) != kOsxsaveAndAvx) return 0;
    // Both state bits must be set: an XCR0 of 0x7 passes, while 0x3 leaves only 0x2 after the AND
    // and fails.
    return (probe_->xgetbv(probe_, 0) & kXcr0SseAndAvx) == kXcr0SseAndAvx ? 1 : 0;
}

int32_t CpuLevelState::is_reference_vendor() const {
    uint32_t regs[4];
    probe_->cpuid(probe_, kVendorLeaf, 0, regs);
    // CPUID spells the vendor string in EBX, EDX, ECX order, hence the register order here.
    return regs[kEbx] == kReferenceVendor[0] && regs[kEdx] == kReferenceVendor[1] &&
                   regs[kEcx] == kReferenceVendor[2]
               ? 1
               : 0;
}

// Returns 1 with the mask in *out, or 0 with *out untouched when the processor has no CPUID.
int32_t CpuLevelState::get_cpu_feature_mask(uint64_t* out) {
    // The acquire load pairs with the release store below: a thread that sees the flag set also
    // sees the mask stored before it, so the mask itself can be read relaxed.
    if (mask_valid_.load(std::memory_order_acquire)) {
        *out = cached_mask_.load(std::memory_order_relaxed);
        return 1;
    }
    if (!has_cpuid()) return 0;

    uint32_t regs[4];
    probe_->cpuid(probe_, kFeatureLeaf, 0, regs);
    uint64_t mask = 0;
    for (const FeatureSource& source : kLeaf1Features) {
        if (regs[source.reg] & bit(source.bit_index)) mask |= source.feature;
    }
    if ((regs[kEcx] & kOsxsaveAndAvx) == kOsxsaveAndAvx && os_saves_avx_state()) {
        mask |= cpu_feature::os_avx_state;
    }
    // Bits 8-11 of EAX hold the base family; 0xB12, for example, gives 0xB.
    if (((regs[kEax] >> 8) & 0xF) == kFamilyB) {
        uint32_t extension[4];
        probe_->cpuid(probe_, kFamilyBLeaf, 0, extension);
        if (extension[kEdx] & bit(1)) mask |= cpu_feature::family_b_extension;
    }

    // Threads that get here together compute the same mask; whichever
    // stores last stores what the others stored.
    cached_mask_.store(mask, std::memory_order_relaxed);
    mask_valid_.store(true, std::memory_order_release);
    *out = mask;
    return 1;
}

int32_t CpuLevelState::query_cpu_features(uint64_t* out, int32_t* info) {
    if (!out) return status_null_pointer;
    // out is an input as well: its eight bytes are compared before the mask overwrites them, so
    // callers must initialise it.
    const bool caller_leaf = memcmp(out, kInfoRequest, sizeof kInfoRequest) == 0;
    uint64_t mask;
    if (!get_cpu_feature_mask(&mask)) return status_no_cpu_extensions;
    *out = mask;
    if (info) {
        if (caller_leaf) {
            // On a request, info[0] is the leaf and info[2] the subleaf. Both are passed by value
            // before the four results replace them.
            cpuid_query(info, info[0], info[2]);
        } else {
            cpuid_query(info, static_cast<int32_t>(kFeatureLeaf), 0);
        }
    }
    return status_ok;
}

// Two independent relaxed stores: a concurrent reader may see the new mask with the old level, so
// neither may be used to infer the other.
void CpuLevelState::set_level(int32_t level, uint64_t enabled) {
    enabled_.store(enabled, std::memory_order_relaxed);
    level_.store(level, std::memory_order_relaxed);
}

int32_t CpuLevelState::select_cpu_level() {
    // Zero, so that query_cpu_features does not mistake leftover bytes for the request text.
    uint64_t mask = 0;
    int32_t info[4] = {0, 0, 0, 0};
    int32_t status = query_cpu_features(&mask, info);
    if (status != status_ok) {
        set_level(0, kInitialEnabledFeatures);
    } else {
        const CpuLevelChoice choice = level_for_features(mask, avx_level_allowed(kAvxProcessorCode) != 0);
        set_level(choice.level, choice.enabled);
        if (choice.level == 0) status = status_no_cpu_extensions;
    }
    // This replaces only the status; the level chosen above stays in force. The short circuit
    // keeps the vendor query from running without CPUID.
    if (!has_cpuid() || !is_reference_vendor()) status = status_cpu_not_identified;
    return status;
}

// Replaces the whole mask and leaves the level alone. low = 0x80 with high = 1 stores 0x100000080.
void CpuLevelState::set_enabled_features(uint32_t low, uint32_t high) {
    enabled_.store((static_cast<uint64_t>(high) << 32) | low, std::memory_order_relaxed);
}

// Every requested bit must be enabled; an empty request gives 1.
int32_t CpuLevelState::enabled_features_include(uint32_t low, uint32_t high) const {
    const uint64_t wanted = (static_cast<uint64_t>(high) << 32) | low;
    return (get_enabled_features() & wanted) == wanted ? 1 : 0;
}

uint64_t CpuLevelState::get_enabled_features() const { return enabled_.load(std::memory_order_relaxed); }

// Any code other than kAvxProcessorCode is answered with 1.
int32_t CpuLevelState::avx_level_allowed(int32_t code) const {
    return code == kAvxProcessorCode && !avx_allowed_.load(std::memory_order_relaxed) ? 0 : 1;
}

// Only sets the switch; a level already chosen stays until selection runs again.
void CpuLevelState::allow_avx_level(int32_t code) {
    if (code == kAvxProcessorCode) avx_allowed_.store(true, std::memory_order_relaxed);
}

// Changes the state only when it returns status_ok; every refusal leaves the level and mask as
// they were.
int32_t CpuLevelState::force_cpu_level(int32_t code) {
    for (int32_t unpinned : kUnpinnedCodes) {
        if (code == unpinned) return status_no_cpu_extensions;
    }
    for (const ForcedLevel& row : kForcedLevels) {
        if (row.code != code) continue;
        // A level whose build is above the one of the processor's own level
        // would send the dispatchers to code it cannot execute. Levels that
        // share a build (2 and 3 share the SSSE3 one) are equally runnable.
        uint64_t mask = 0;
        // The AVX switch counts here too: while it is off the own level is at most 4, and code 70
        // (level 5) is judged against that.
        const int32_t own_level = get_cpu_feature_mask(&mask)
                                      ? level_for_features(mask, avx_level_allowed(kAvxProcessorCode) != 0).level
                                      : 0;
        if (build_of_level(row.level) > build_of_level(own_level)) return status_no_cpu_extensions;
        set_level(row.level, row.enabled);
        return status_ok;
    }
    return status_unlisted_cpu_code;
}

CpuLevelState& module_cpu_state() {
    // Constant-initialised, so it is ready before any load-time code runs.
    static CpuLevelState state(&native_cpu_probe);
    return state;
}

int32_t current_cpu_level() { return module_cpu_state().cpu_level(); }

int32_t select_cpu_level() { return module_cpu_state().select_cpu_level(); }
int32_t get_cpu_feature_mask(uint64_t* out) { return module_cpu_state().get_cpu_feature_mask(out); }
int32_t query_cpu_features(uint64_t* out, int32_t* info) { return module_cpu_state().query_cpu_features(out, info); }
int32_t has_cpuid() { return module_cpu_state().has_cpuid(); }
int32_t os_saves_avx_state() { return module_cpu_state().os_saves_avx_state(); }
int32_t is_reference_vendor() { return module_cpu_state().is_reference_vendor(); }
void cpuid_query(int32_t* regs, int32_t leaf, int32_t subleaf) { module_cpu_state().cpuid_query(regs, leaf, subleaf); }
void set_enabled_features(uint32_t low, uint32_t high) { module_cpu_state().set_enabled_features(low, high); }
int32_t enabled_features_include(uint32_t low, uint32_t high) {
    return module_cpu_state().enabled_features_include(low, high);
}
uint64_t get_enabled_features() { return module_cpu_state().get_enabled_features(); }
int32_t avx_level_allowed(int32_t code) { return module_cpu_state().avx_level_allowed(code); }
void allow_avx_level(int32_t code) { module_cpu_state().allow_avx_level(code); }
// A later select_cpu_level replaces the forced level and mask.
int32_t force_cpu_level(int32_t code) { return module_cpu_state().force_cpu_level(code); }

}  // namespace qmv
