#pragma once

// PDEP on 64 bits (BMI2): the bits of `mask`, lowest first, taken by the
// bits of `bits`. One instruction in the 64-bit build; the 32-bit build has
// PDEP on 32 bits only, so two there. For kernels built for a set with BMI2
// (cpu/target.h), which call it only where the probe found it.

#include <immintrin.h>

#include <bit>
#include <cstdint>

namespace wrenfold::platform {

[[gnu::target("bmi2,popcnt")]] inline std::uint64_t DepositBits(std::uint64_t bits, std::uint64_t mask) {
#if defined(__x86_64__)
    return _pdep_u64(bits, mask);
#else
    const auto low = static_cast<std::uint32_t>(mask);
    const std::uint64_t high =
        _pdep_u32(static_cast<std::uint32_t>(bits >> std::popcount(low)), static_cast<std::uint32_t>(mask >> 32));
    return high << 32 | _pdep_u32(static_cast<std::uint32_t>(bits), low);
#endif
}

}  // namespace wrenfold::platform
