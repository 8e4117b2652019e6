#pragma once

// What the processor offers beyond the instructions the build targets. Both
// builds are for x86 processors, whose CPUID says it.

#include <cpuid.h>

namespace wrenfold::platform {

// SSE2: always on x86-64; on a 32-bit build it depends on the processor.
inline bool CpuHasSse2() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
    return (edx & bit_SSE2) != 0;
}

// SSSE3 (PSHUFB): on most x86-64 processors, not on all.
inline bool CpuHasSsse3() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
    return (edx & bit_SSE2) != 0 && (ecx & bit_SSSE3) != 0;
}

// AVX2: the processor's flag, and the system's saving of the YMM registers
// (OSXSAVE, and XCR0's SSE and AVX state), without which it cannot be used.
inline bool CpuHasAvx2() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
    if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return false;
    unsigned xcr0 = 0, xcr0High = 0;
    __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
    if ((xcr0 & 6) != 6) return false;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
    return (ebx & bit_AVX2) != 0;
}

}  // namespace wrenfold::platform
