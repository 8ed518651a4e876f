// The processor as the level selection asks it: whether the CPUID
// instruction exists, CPUID itself and XGETBV.
//
// The selection logic (warp/dispatch/cpu_level.h) only ever talks to a
// CpuProbe, so that tests can hand it processors of their own making; the
// machine running the tests is only one case. The module itself uses
// native_cpu_probe, the real instructions.
#ifndef QMV_WARP_DISPATCH_CPU_PROBE_H
#define QMV_WARP_DISPATCH_CPU_PROBE_H

#include <stdint.h>

namespace qmv {

// Each function gets the probe it was called through, so a test probe can
// keep its register values next to the pointers.
struct CpuProbe {
    // 1 when bit 21 (ID) of the flags register can be changed, else 0.
    int32_t (*id_flag_toggles)(const CpuProbe* self);
    // EAX, EBX, ECX, EDX of CPUID (leaf, subleaf), in this order.
    void (*cpuid)(const CpuProbe* self, uint32_t leaf, uint32_t subleaf, uint32_t regs[4]);
    // Extended control register `xcr`. Faults on a processor or system
    // without XSAVE: asked only when CPUID leaf 1 reports OSXSAVE.
    uint64_t (*xgetbv)(const CpuProbe* self, uint32_t xcr);
};

extern const CpuProbe native_cpu_probe;

}  // namespace qmv

#endif  // QMV_WARP_DISPATCH_CPU_PROBE_H
