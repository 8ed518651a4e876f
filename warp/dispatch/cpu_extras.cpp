/*
 * Answers questions about the processor and reads or changes its floating-point control state. The
 * CPUID routines ask the CpuProbe they are given afresh on each call, so no result is kept between
 * them. The control-word routines act on the calling thread's x87 and MXCSR registers: the get and
 * load functions wrap one instruction, and the set, merge and control functions are
 * read-modify-write steps built on them. Converters move between the x87 layout and the abstract
 * one through a shared bit table.
 */
#include "warp/dispatch/cpu_extras.h"

#include <string.h>

namespace qmv {
namespace {

constexpr int kEax = 0, kEbx = 1, kEcx = 2, kEdx = 3;

struct Regs {
    uint32_t r[4];
};

Regs cpuid(const CpuProbe& probe, uint32_t leaf, uint32_t subleaf = 0) {
    Regs regs;
    probe.cpuid(&probe, leaf, subleaf, regs.r);
    return regs;
}

int32_t bit_of(uint32_t value, int n) { return static_cast<int32_t>((value >> n) & 1u); }
int32_t leaf1_edx_bit(const CpuProbe& probe, int n) { return bit_of(cpuid(probe, 1).r[kEdx], n); }
int32_t leaf1_ecx_bit(const CpuProbe& probe, int n) { return bit_of(cpuid(probe, 1).r[kEcx], n); }

// x87 exception bit -> abstract exception bit.
struct ExceptionBit {
    int x87_bit;
    uint32_t abstract;
};
// The x87 control and status words keep the six exceptions at the same bit positions, so one table
// serves both words and both directions. A control word of 0x37F has all six bits set and gives
// 0x8001F.
constexpr ExceptionBit kExceptionBits[] = {{0, 0x10}, {2, 0x08}, {3, 0x04}, {4, 0x02}, {5, 0x01}, {1, 0x80000}};
constexpr uint32_t kAbstractRounding = 0x300;
constexpr uint32_t kAbstractPrecision = 0x30000;
constexpr uint32_t kAbstractPrecision24 = 0x20000, kAbstractPrecision53 = 0x10000;
constexpr uint32_t kAbstractInfinity = 0x40000;
// x87 control word fields.
constexpr uint32_t kX87Exceptions = 0x3F, kX87Precision = 0x300, kX87Rounding = 0xC00, kX87Infinity = 0x1000;
// These are values of the two-bit field after shifting it down by 8, not masks.
constexpr uint32_t kX87Precision24 = 0, kX87Precision53 = 2, kX87Precision64 = 3;
constexpr uint32_t kMxcsrDenormalsAreZero = 1u << 6;

uint32_t exceptions_to_abstract(uint32_t word) {
    uint32_t abstract = 0;
    for (const ExceptionBit& e : kExceptionBits) {
        if ((word >> e.x87_bit) & 1u) abstract |= e.abstract;
    }
    return abstract;
}

}  // namespace

// ---- probes ----

int32_t cpu_max_basic_leaf(const CpuProbe& probe) { return static_cast<int32_t>(cpuid(probe, 0).r[kEax]); }
int32_t cpu_has_tsc(const CpuProbe& probe) { return leaf1_edx_bit(probe, 4); }
int32_t cpu_has_mmx(const CpuProbe& probe) { return leaf1_edx_bit(probe, 23); }
int32_t cpu_has_sse(const CpuProbe& probe) { return leaf1_edx_bit(probe, 25); }
int32_t cpu_has_sse2(const CpuProbe& probe) { return leaf1_edx_bit(probe, 26); }
int32_t cpu_has_sse3(const CpuProbe& probe) { return leaf1_ecx_bit(probe, 0); }
int32_t cpu_has_ssse3(const CpuProbe& probe) { return leaf1_ecx_bit(probe, 9); }
int32_t cpu_has_sse41(const CpuProbe& probe) { return leaf1_ecx_bit(probe, 19); }
int32_t cpu_has_sse42(const CpuProbe& probe) { return leaf1_ecx_bit(probe, 20); }
int32_t cpu_has_movbe(const CpuProbe& probe) { return leaf1_ecx_bit(probe, 22); }

int32_t cpu_has_many_logical(const CpuProbe& probe) {
    const Regs leaf1 = cpuid(probe, 1);
    return bit_of(leaf1.r[kEdx], 28) && ((leaf1.r[kEbx] >> 16) & 0xFF) > 1 ? 1 : 0;
}

int32_t cpu_cores_per_package(const CpuProbe& probe) {
    // The count sits in the top six bits as a number less one: an EAX of 0x1C000000 shifts down to
    // 7 and gives 8.
    if (cpuid(probe, 0).r[kEax] < 4) return 1;
    return static_cast<int32_t>(cpuid(probe, 4, 0).r[kEax] >> 26) + 1;
}

int32_t cpu_has_long_mode(const CpuProbe& probe) {
    // Leaf 0x80000000 reports the highest extended leaf, so the feature leaf is read only when it
    // exists. The comparison must stay unsigned, as these leaf numbers have the top bit set.
    if (cpuid(probe, 0x80000000u).r[kEax] < 0x80000001u) return 0;
    return bit_of(cpuid(probe, 0x80000001u).r[kEdx], 29);
}

uint64_t read_time_stamp() { return __builtin_ia32_rdtsc(); }

// Family and model are stored as the raw CPUID fields, uncombined. An EAX of 0x000306A9 gives
// family 6, model 0xA, stepping 9, extended model 3 and extended family 0. The avx and osxsave
// fields are plain CPUID bits and do not tell whether the system saves the AVX registers; that
// takes XGETBV.
int32_t read_cpu_info(CpuInfo* info, const CpuProbe& probe) {
    const Regs leaf1 = cpuid(probe, 1);
    const Regs leaf2 = cpuid(probe, 2);
    const uint32_t eax = leaf1.r[kEax], ecx = leaf1.r[kEcx], edx = leaf1.r[kEdx];
    info->family = static_cast<int32_t>((eax >> 8) & 0xF);
    info->stepping = static_cast<int32_t>(eax & 0xF);
    info->model = static_cast<int32_t>((eax >> 4) & 0xF);
    info->processor_type = static_cast<int32_t>((eax >> 12) & 0x3);
    info->leaf1_edx = static_cast<int32_t>(edx);
    info->leaf2_eax = static_cast<int32_t>(leaf2.r[kEax]);
    info->leaf2_edx = static_cast<int32_t>(leaf2.r[kEdx]);
    info->mmx = bit_of(edx, 23);
    info->sse = bit_of(edx, 25);
    info->sse2 = bit_of(edx, 26);
    info->many_logical = cpu_has_many_logical(probe);
    info->sse3 = bit_of(ecx, 0);
    info->long_mode = cpu_has_long_mode(probe);
    info->ssse3 = bit_of(ecx, 9);
    info->cores_per_package = cpu_cores_per_package(probe);
    info->sse41 = bit_of(ecx, 19);
    info->sse42 = bit_of(ecx, 20);
    info->extended_family = static_cast<int32_t>((eax >> 20) & 0xFF);
    info->extended_model = static_cast<int32_t>((eax >> 16) & 0xF);
    info->movbe = bit_of(ecx, 22);
    info->avx = bit_of(ecx, 28);
    info->osxsave = bit_of(ecx, 27);
    return static_cast<int32_t>(leaf2.r[kEax]);
}

int32_t lookup_cache_size(const int32_t* table, const CpuProbe& probe) {
    const Regs leaf2 = cpuid(probe, 2);
    // The low byte of EAX is a count of how often the leaf must be run, not a descriptor. One run
    // is all this routine does, so any other count is refused.
    if ((leaf2.r[kEax] & 0xFF) != 1) return -1;
    uint8_t descriptors[15];
    int count = 0;
    for (int reg = kEax; reg <= kEdx; ++reg) {
        const uint32_t value = leaf2.r[reg];
        if (value & 0x80000000u) continue;  // holds no descriptors
        // Starting at byte 1 for EAX skips that count, which leaves at most 3 + 4 + 4 + 4 = 15
        // descriptors, the size of the array.
        for (int byte = reg == kEax ? 1 : 0; byte < 4; ++byte) {
            descriptors[count++] = static_cast<uint8_t>(value >> (8 * byte));
        }
    }
    if (count == 0) return -1;
    // Table order decides between several matches: the earliest pair wins, wherever its descriptor
    // stands in the registers.
    for (const int32_t* pair = table; pair[0] != 0; pair += 2) {
        const uint8_t wanted = static_cast<uint8_t>(pair[0] & 0xFF);
        for (int i = 0; i < count; ++i) {
            if (descriptors[i] == wanted) return pair[1];
        }
    }
    return -1;
}

// ---- control words ----

uint32_t get_x87_control() {
    uint16_t control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return control;
}

void load_x87_control(uint32_t value) {
    const uint16_t control = static_cast<uint16_t>(value);
    __asm__ volatile("fldcw %0" : : "m"(control));
}

uint32_t get_x87_status() {
    uint16_t status;
    __asm__ volatile("fnstsw %0" : "=m"(status));
    return status;
}

// The status must be read before fnclex, which clears the exception flags.
uint32_t take_x87_status() {
    const uint32_t status = get_x87_status();
    __asm__ volatile("fnclex");
    return status;
}

uint32_t get_mxcsr() {
    uint32_t value;
    __asm__ volatile("stmxcsr %0" : "=m"(value));
    return value;
}

void load_mxcsr(uint32_t value) { __asm__ volatile("ldmxcsr %0" : : "m"(value)); }

uint32_t reset_mxcsr() {
    const uint32_t old = get_mxcsr();
    load_mxcsr(kDefaultMxcsr);
    return old;
}

// Only bits in mask change, and the whole previous word is returned so that load_x87_control can
// restore it. From 0x37F, value 0x200 with mask 0x300 loads 0x27F.
uint32_t set_x87_control(uint32_t value, uint32_t mask) {
    const uint32_t old = get_x87_control();
    load_x87_control((old & ~mask) | (value & mask));
    return old;
}

uint32_t set_mxcsr_bits(uint32_t value, uint32_t mask) {
    const uint32_t old = get_mxcsr();
    load_mxcsr((old & ~mask) | (value & mask));
    return old;
}

// Unlike in set_x87_control, value is not masked here, so it must lie within mask: a stray bit
// would be merged into the word. The load is skipped when the field already holds the value.
uint32_t merge_x87_control(uint32_t value, uint32_t mask) {
    const uint32_t old = get_x87_control();
    if ((old & mask) != value) load_x87_control((old & ~mask) | value);
    return old;
}

// The value is given in place, as bits 13 and 14 of MXCSR, not as a code from 0 to 3.
uint32_t set_mxcsr_rounding(uint32_t value) {
    const uint32_t old = get_mxcsr();
    if ((old & kMxcsrRounding) != value) load_mxcsr((old & ~kMxcsrRounding) | value);
    return old;
}

uint32_t x87_control_to_abstract(uint32_t control) {
    uint32_t abstract = exceptions_to_abstract(control);
    // Both layouts use the same two-bit rounding code, so moving the field is enough: 0xC00
    // becomes 0x300.
    abstract |= ((control & kX87Rounding) >> 10) << 8;
    const uint32_t precision = (control & kX87Precision) >> 8;
    if (precision == kX87Precision53) {
        abstract |= kAbstractPrecision53;
    } else if (precision != kX87Precision64) {
        abstract |= kAbstractPrecision24;  // 24-bit, and the reserved value 1
    }
    if (control & kX87Infinity) abstract |= kAbstractInfinity;
    return abstract;
}

// Reverses x87_control_to_abstract. With abstract 0x9001F and control 0x37F, the fields are
// cleared to leave 0x40, then the exceptions add 0x3F and 53-bit precision adds 0x200, giving
// 0x27F.
uint32_t abstract_to_x87_control(uint32_t abstract, uint32_t control) {
    uint32_t word = control & ~(kX87Exceptions | kX87Precision | kX87Rounding | kX87Infinity);
    for (const ExceptionBit& e : kExceptionBits) {
        if (abstract & e.abstract) word |= 1u << e.x87_bit;
    }
    word |= ((abstract & kAbstractRounding) >> 8) << 10;
    const uint32_t precision = abstract & kAbstractPrecision;
    const uint32_t pc = precision == 0                      ? kX87Precision64
                        : precision == kAbstractPrecision53 ? kX87Precision53
                                                            : kX87Precision24;
    word |= pc << 8;
    if (abstract & kAbstractInfinity) word |= kX87Infinity;
    return word;
}

uint32_t x87_status_to_abstract(uint32_t status) { return exceptions_to_abstract(status); }

// Returns the new abstract value, where set_x87_control returns the old word. A mask of 0
// therefore reads the current settings.
uint32_t control_x87(uint32_t value, uint32_t mask) {
    const uint32_t control = get_x87_control();
    const uint32_t abstract = (x87_control_to_abstract(control) & ~mask) | (value & mask);
    load_x87_control(abstract_to_x87_control(abstract, control));
    return abstract;
}

uint32_t x87_status_flags() { return x87_status_to_abstract(get_x87_status()); }
uint32_t take_x87_status_flags() { return x87_status_to_abstract(take_x87_status()); }

int32_t is_nan_double(double x) {
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    // An exponent of all ones means infinity or NaN, and a non-zero fraction singles out NaN.
    // Testing the bits keeps the answer independent of floating-point comparison.
    return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (bits & 0x000FFFFFFFFFFFFFull) != 0 ? 1 : 0;
}

int32_t is_finite_double(double x) {
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    return (bits & 0x7FF0000000000000ull) != 0x7FF0000000000000ull ? 1 : 0;
}

int32_t daz_supported() {
    // FXSAVE writes 512 bytes and faults unless its target is 16-byte aligned.
    alignas(16) unsigned char image[512];
    memset(image, 0, sizeof image);
    __asm__ volatile("fxsave %0" : "=m"(image));
    uint32_t mxcsr_mask;
    // Bytes 28 to 31 of the image hold the mask of MXCSR bits that may be set. A processor that
    // reports no mask leaves 0 there, which counts as no support.
    memcpy(&mxcsr_mask, image + 28, sizeof mxcsr_mask);
    return mxcsr_mask != 0 && (mxcsr_mask & kMxcsrDenormalsAreZero) != 0 ? 1 : 0;
}

}  // namespace qmv
