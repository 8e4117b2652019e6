#include "cpu/instruction_sets.h"

#include <cpuid.h>

#include <array>
#include <cstdlib>

namespace wrenfold::cpu {

namespace {

using TSet = TInstructionSet;

struct TProcessor {
    bool Sse2 = false;
    bool Ssse3 = false;
    bool Avx2 = false;
    bool Avx512 = false;
    bool Avx512Vbmi = false;
    bool Avx512Vbmi2 = false;
};

// The register state that the system saves on a switch (XCR0).
std::uint64_t SavedRegisterState() {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return std::uint64_t{high} << 32 | low;
}

TProcessor Probe() {
    TProcessor cpu;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return cpu;
    cpu.Sse2 = (edx & bit_SSE2) != 0;
    cpu.Ssse3 = cpu.Sse2 && (ecx & bit_SSSE3) != 0;
    const bool popcnt = (ecx & bit_POPCNT) != 0;
    // Without OSXSAVE, XGETBV does not exist and no wide state is saved.
    if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return cpu;
    const std::uint64_t saved = SavedRegisterState();
    constexpr std::uint64_t kYmmState = 0x6;   // SSE and AVX
    constexpr std::uint64_t kZmmState = 0xE6;  // and opmask, ZMM0-15 upper halves, ZMM16-31
    unsigned lzcntEcx = 0, unused = 0;
    __get_cpuid(0x80000001, &unused, &unused, &lzcntEcx, &unused);
    const bool lzcnt = (lzcntEcx & bit_LZCNT) != 0;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return cpu;
    cpu.Avx2 = cpu.Ssse3 && (saved & kYmmState) == kYmmState && (ebx & bit_AVX2) != 0 && (ebx & bit_BMI) != 0 &&
               (ebx & bit_BMI2) != 0 && lzcnt && popcnt;
    cpu.Avx512 = cpu.Avx2 && (saved & kZmmState) == kZmmState && (ebx & bit_AVX512F) != 0 &&
                 (ebx & bit_AVX512BW) != 0 && (ebx & bit_AVX512VL) != 0;
    cpu.Avx512Vbmi = cpu.Avx512 && (ecx & bit_AVX512VBMI) != 0;
    cpu.Avx512Vbmi2 = cpu.Avx512Vbmi && (ecx & bit_AVX512VBMI2) != 0;
    return cpu;
}

const TProcessor& Processor() {
    static const TProcessor kProcessor = Probe();
    return kProcessor;
}

constexpr std::array<TSet, 5> kAllSets = {TSet::Scalar, TSet::Sse2, TSet::Ssse3, TSet::Avx2, TSet::Avx512};

// The set of a TScopedInstructionSet in force.
bool gOverridden = false;
TSet gOverride = TSet::Scalar;

}  // namespace

std::string_view InstructionSetName(TInstructionSet set) {
    switch (set) {
    case TSet::Scalar: return "scalar";
    case TSet::Sse2: return "sse2";
    case TSet::Ssse3: return "ssse3";
    case TSet::Avx2: return "avx2";
    case TSet::Avx512: return "avx512";
    }
    return "scalar";
}

bool InstructionSetFromName(std::string_view name, TInstructionSet& set) {
    for (const TSet s : kAllSets) {
        const std::string_view known = InstructionSetName(s);
        if (known.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
            same = c == known[i];
        }
        if (same) {
            set = s;
            return true;
        }
    }
    return false;
}

TInstructionSet InstructionSetForVariable(const char* value) {
    TSet set = TSet::Avx512;
    if (value != nullptr) {
        TSet named = set;
        if (InstructionSetFromName(value, named)) set = named;
    }
    return Capped(set);
}

bool ProcessorHas(TInstructionSet set) {
    const TProcessor& cpu = Processor();
    switch (set) {
    case TSet::Scalar: return true;
    case TSet::Sse2: return cpu.Sse2;
    case TSet::Ssse3: return cpu.Ssse3;
    case TSet::Avx2: return cpu.Avx2;
    case TSet::Avx512: return cpu.Avx512;
    }
    return false;
}

bool ProcessorHasAvx512Vbmi() { return Processor().Avx512Vbmi; }
bool ProcessorHasAvx512Vbmi2() { return Processor().Avx512Vbmi2; }

std::vector<TInstructionSet> SupportedInstructionSets() {
    std::vector<TSet> sets;
    for (const TSet s : kAllSets) {
        if (ProcessorHas(s)) sets.push_back(s);
    }
    return sets;
}

TInstructionSet Capped(TInstructionSet set) {
    TSet best = TSet::Scalar;
    for (const TSet s : kAllSets) {
        if (s <= set && ProcessorHas(s)) best = s;
    }
    return best;
}

TInstructionSet ActiveInstructionSet() {
    if (gOverridden) return gOverride;
    static const TSet kChosen = InstructionSetForVariable(std::getenv("WRENFOLD_BULK_FORM"));
    return kChosen;
}

TScopedInstructionSet::TScopedInstructionSet(TInstructionSet set) : HadPrevious_(gOverridden), Previous_(gOverride) {
    gOverridden = true;
    gOverride = Capped(set);
}

TScopedInstructionSet::~TScopedInstructionSet() {
    gOverridden = HadPrevious_;
    gOverride = Previous_;
}

}  // namespace wrenfold::cpu
