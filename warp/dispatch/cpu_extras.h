// Processor probes and floating-point control routines of the same family
// as the level selection, which nothing in the module calls.
//
//   probes          CPUID questions, the time-stamp counter, CpuInfo and
//                   the cache-descriptor lookup
//   control words   x87 control and status words and MXCSR, raw and in the
//                   abstract encoding of the C run-time's _control87 and
//                   _statusfp
//
// The module depends on the default rounding mode (to nearest, ties to
// even) and never changes a control register: none of the control-word
// routines may be called from module code.
#ifndef QMV_WARP_DISPATCH_CPU_EXTRAS_H
#define QMV_WARP_DISPATCH_CPU_EXTRAS_H

#include <stdint.h>

#include "warp/dispatch/cpu_probe.h"

namespace qmv {

// ---- probes ----
int32_t cpu_max_basic_leaf(const CpuProbe& probe = native_cpu_probe);
int32_t cpu_has_tsc(const CpuProbe& probe = native_cpu_probe);
int32_t cpu_has_mmx(const CpuProbe& probe = native_cpu_probe);
int32_t cpu_has_sse(const CpuProbe& probe = native_cpu_probe);
int32_t cpu_has_sse2(const CpuProbe& probe = native_cpu_probe);
int32_t cpu_has_sse3(const CpuProbe& probe = native_cpu_probe);
int32_t cpu_has_ssse3(const CpuProbe& probe = native_cpu_probe);
int32_t cpu_has_sse41(const CpuProbe& probe = native_cpu_probe);
int32_t cpu_has_sse42(const CpuProbe& probe = native_cpu_probe);
int32_t cpu_has_movbe(const CpuProbe& probe = native_cpu_probe);
// Leaf 1 EDX bit 28 set and more than one logical processor in EBX 16-23.
int32_t cpu_has_many_logical(const CpuProbe& probe = native_cpu_probe);
// (leaf 4 EAX >> 26) + 1 when leaf 0 reports leaf 4, else 1.
int32_t cpu_cores_per_package(const CpuProbe& probe = native_cpu_probe);
int32_t cpu_has_long_mode(const CpuProbe& probe = native_cpu_probe);
uint64_t read_time_stamp();

struct CpuInfo {
    int32_t family, stepping, model, processor_type;
    int32_t leaf1_edx, leaf2_eax, leaf2_edx;
    int32_t mmx;
    int32_t reserved;  // left as the caller set it
    int32_t sse, sse2, many_logical, sse3, long_mode, ssse3, cores_per_package, sse41, sse42;
    int32_t extended_family, extended_model;
    int32_t movbe, avx, osxsave;
};
// Fills everything but `reserved`; returns EAX of CPUID leaf 2.
int32_t read_cpu_info(CpuInfo* info, const CpuProbe& probe = native_cpu_probe);

// `table`: (descriptor, size) pairs of int32, ended by a pair whose first
// word is 0. The size of the first pair whose descriptor (low byte) is among
// the descriptor bytes of CPUID leaf 2, else -1.
int32_t lookup_cache_size(const int32_t* table, const CpuProbe& probe = native_cpu_probe);

// ---- control words ----
constexpr uint32_t kDefaultMxcsr = 0x1F80;  // all exceptions masked, to nearest
constexpr uint32_t kMxcsrRounding = 0x6000;

uint32_t reset_mxcsr();
uint32_t set_x87_control(uint32_t value, uint32_t mask);
uint32_t set_mxcsr_bits(uint32_t value, uint32_t mask);
uint32_t get_x87_control();
uint32_t get_x87_status();
uint32_t get_mxcsr();
uint32_t take_x87_status();
uint32_t merge_x87_control(uint32_t value, uint32_t mask);
uint32_t set_mxcsr_rounding(uint32_t value);
void load_x87_control(uint32_t value);
void load_mxcsr(uint32_t value);
uint32_t control_x87(uint32_t value, uint32_t mask);
uint32_t x87_status_flags();
uint32_t take_x87_status_flags();
int32_t is_nan_double(double x);
int32_t is_finite_double(double x);
int32_t daz_supported();

// The abstract encoding: exceptions invalid 0x10, zero-divide 0x08,
// overflow 0x04, underflow 0x02, inexact 0x01, denormal 0x80000; rounding
// 0x300; precision 0x30000 (24-bit 0x20000, 53-bit 0x10000, 64-bit 0);
// infinity control 0x40000.
uint32_t x87_control_to_abstract(uint32_t control);
// The x87 control word of an abstract value; bits the encoding does not
// carry are taken from `control`. The unused precision value 0x30000 is
// taken as 24-bit.
uint32_t abstract_to_x87_control(uint32_t abstract, uint32_t control);
uint32_t x87_status_to_abstract(uint32_t status);

}  // namespace qmv

#endif  // QMV_WARP_DISPATCH_CPU_EXTRAS_H
