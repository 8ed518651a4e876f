// The processor level, chosen once when the library is loaded.
//
//   CpuLevelState        the feature query, the level table and the pinned
//                        levels, over one CpuProbe
//   module-wide state    the one CpuLevelState of the module, on the real
//                        processor, and the named entry points over it
//
// select_cpu_level reads CPUID leaf 1 (and XGETBV for the system's AVX
// support) into a feature mask, walks the level table from the top and keeps
// the level with an enabled-feature mask. Every level-indexed dispatcher
// reads the level as the index of its six slots. All of it is plain data,
// written during process attach and only read afterwards; the atomics make
// those reads well defined from any thread without costing anything.
#ifndef QMV_WARP_DISPATCH_CPU_LEVEL_H
#define QMV_WARP_DISPATCH_CPU_LEVEL_H

#include <stdint.h>

#include <atomic>

#include "warp/builds.h"
#include "warp/dispatch/cpu_probe.h"

namespace qmv {

// Bits of the feature mask (the upper 32 bits are always 0).
namespace cpu_feature {
constexpr uint64_t mmx = 1u << 0;
constexpr uint64_t sse = 1u << 1;
constexpr uint64_t sse2 = 1u << 2;
constexpr uint64_t sse3 = 1u << 3;
constexpr uint64_t ssse3 = 1u << 4;
constexpr uint64_t movbe = 1u << 5;
constexpr uint64_t sse41 = 1u << 6;
constexpr uint64_t sse42 = 1u << 7;
constexpr uint64_t avx = 1u << 8;
constexpr uint64_t os_avx_state = 1u << 9;  // the system saves the AVX registers
constexpr uint64_t aes = 1u << 10;
constexpr uint64_t pclmulqdq = 1u << 11;
constexpr uint64_t family_b_extension = 1u << 12;  // leaf 0x20000001 EDX bit 1, family 0xB only
}  // namespace cpu_feature

// Statuses of the level selection and the level pin (warnings, like the
// positive statuses of the warp primitives).
constexpr int32_t status_cpu_not_identified = 20;
constexpr int32_t status_unlisted_cpu_code = 21;
constexpr int32_t status_no_cpu_extensions = 36;

// Levels 0..5; every dispatch table has one slot per level.
constexpr int32_t kCpuLevelCount = QMV_LEVEL_COUNT;
static_assert(kCpuLevelCount == 6, "six processor levels");

// The build whose entry points each level's dispatch slots hold, from the
// level list of warp/builds.h: levels 0 and 1 SSE2, 2 and 3 SSSE3, 4
// SSE4.1, 5 AVX.
#define QMV_BUILD_OF_LEVEL(level, build, index) index,
constexpr int32_t kBuildOfLevel[kCpuLevelCount] = {QMV_FOR_EACH_LEVEL(QMV_BUILD_OF_LEVEL)};
#undef QMV_BUILD_OF_LEVEL
constexpr int32_t build_of_level(int32_t level) { return kBuildOfLevel[level]; }
// Enabled features before a level is chosen: MMX and SSE.
constexpr uint64_t kInitialEnabledFeatures = 0x3;
// The processor code of the AVX level, the one the AVX switch governs.
constexpr int32_t kAvxProcessorCode = 70;

// CPUID leaf 0's vendor words in the order EBX, EDX, ECX of the reference
// vendor; another vendor changes only the status of select_cpu_level.
constexpr uint32_t kReferenceVendor[3] = {0x756E6547u, 0x49656E69u, 0x6C65746Eu};

// The level that the level table gives a feature mask, with its
// enabled-feature mask; `avx_allowed` is the AVX switch.
struct CpuLevelChoice {
    int32_t level;
    uint64_t enabled;
};
CpuLevelChoice level_for_features(uint64_t mask, bool avx_allowed);

// The level state of one processor. The module has exactly one (on the real
// processor); tests make their own over probes of their own.
class CpuLevelState {
public:
    constexpr explicit CpuLevelState(const CpuProbe* probe) : probe_(probe) {}
    CpuLevelState(const CpuLevelState&) = delete;
    CpuLevelState& operator=(const CpuLevelState&) = delete;

    // 0; status_no_cpu_extensions when the level is 0 on a processor with a
    // feature mask; status_cpu_not_identified without CPUID or for another
    // vendor (this wins). The level is set in every case.
    int32_t select_cpu_level();

    // 1 with the mask stored, or 0 with nothing stored without CPUID. CPUID
    // runs only the first time; the cache is safe when several threads
    // first read it at once (they compute and store the same value).
    int32_t get_cpu_feature_mask(uint64_t* out);

    // 0, status_no_cpu_extensions without a feature mask, status_null_pointer
    // for a null out. A non-null info receives EAX, EBX, ECX, EDX of CPUID
    // leaf 1, or, when the eight bytes out held were "getinfoa", of the leaf
    // and sub-leaf in info[0] and info[2].
    int32_t query_cpu_features(uint64_t* out, int32_t* info);

    int32_t has_cpuid() const;
    // 1 when leaf 1 ECX has OSXSAVE and AVX and XGETBV(0) has bits 1 and 2.
    int32_t os_saves_avx_state() const;
    int32_t is_reference_vendor() const;
    void cpuid_query(int32_t* regs, int32_t leaf, int32_t subleaf) const;

    void set_enabled_features(uint32_t low, uint32_t high);
    int32_t enabled_features_include(uint32_t low, uint32_t high) const;
    uint64_t get_enabled_features() const;

    // 0 only for kAvxProcessorCode while the AVX switch is off.
    int32_t avx_level_allowed(int32_t code) const;
    void allow_avx_level(int32_t code);

    // Pins the level by processor code. status_unlisted_cpu_code for a code
    // of no row; status_no_cpu_extensions for the codes that pin nothing and
    // for a level whose build is above the one of the level this processor
    // selects for itself (it could not run that build). On any refusal
    // nothing changes.
    int32_t force_cpu_level(int32_t code);

    // 0 until select_cpu_level has run, then 0..5.
    int32_t cpu_level() const { return level_.load(std::memory_order_relaxed); }

private:
    void set_level(int32_t level, uint64_t enabled);

    const CpuProbe* probe_;
    std::atomic<int32_t> level_{0};
    std::atomic<uint64_t> cached_mask_{0};
    std::atomic<bool> mask_valid_{false};
    std::atomic<uint64_t> enabled_{kInitialEnabledFeatures};
    std::atomic<bool> avx_allowed_{true};
};

// The module's own state, on the real processor.
CpuLevelState& module_cpu_state();

// 0..5, fixed at load; the index of every level-indexed dispatch table.
int32_t current_cpu_level();

// The named entry points, on the module's state (see CpuLevelState).
int32_t select_cpu_level();
int32_t get_cpu_feature_mask(uint64_t* out);
int32_t query_cpu_features(uint64_t* out, int32_t* info);
int32_t has_cpuid();
int32_t os_saves_avx_state();
int32_t is_reference_vendor();
void cpuid_query(int32_t* regs, int32_t leaf, int32_t subleaf);
void set_enabled_features(uint32_t low, uint32_t high);
int32_t enabled_features_include(uint32_t low, uint32_t high);
uint64_t get_enabled_features();
int32_t avx_level_allowed(int32_t code);
void allow_avx_level(int32_t code);
int32_t force_cpu_level(int32_t code);

}  // namespace qmv

#endif  // QMV_WARP_DISPATCH_CPU_LEVEL_H
