// The real processor behind native_cpu_probe.
#include "warp/dispatch/cpu_probe.h"

#include <cpuid.h>

namespace qmv {
namespace {

int32_t native_id_flag_toggles(const CpuProbe*) {
#if defined(__x86_64__)
    // Every 64-bit processor has CPUID.
    return 1;
#else
    // Flip bit 21 of EFLAGS and see whether the flip sticks; the original
    // flags are restored afterwards.
    uint32_t changed, original;
    __asm__ volatile(
        "pushfl\n\t"
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl $0x200000, %0\n\t"
        "pushl %0\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %0\n\t"
        "popfl\n\t"
        : "=&r"(changed), "=&r"(original)
        :
        : "cc");
    return ((changed ^ original) & 0x200000u) != 0 ? 1 : 0;
#endif
}

void native_cpuid(const CpuProbe*, uint32_t leaf, uint32_t subleaf, uint32_t regs[4]) {
    unsigned int a, b, c, d;
    __cpuid_count(leaf, subleaf, a, b, c, d);
    regs[0] = a;
    regs[1] = b;
    regs[2] = c;
    regs[3] = d;
}

uint64_t native_xgetbv(const CpuProbe*, uint32_t xcr) {
    uint32_t low, high;
    // The encoding rather than the mnemonic keeps older assemblers content.
    __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(xcr));
    return (static_cast<uint64_t>(high) << 32) | low;
}

}  // namespace

const CpuProbe native_cpu_probe = {&native_id_flag_toggles, &native_cpuid, &native_xgetbv};

}  // namespace qmv
