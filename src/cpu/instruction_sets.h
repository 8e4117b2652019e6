#pragma once

// The instruction sets that the kernels are written for, which of them this
// processor has (one probe: CPUID, and XGETBV for the system's saving of
// the wider registers), and the one chosen for the process.
// WRENFOLD_BULK_FORM=scalar|sse2|ssse3|avx2|avx512 (any case) caps the
// choice at that set; where the processor lacks it, the best set below it
// that the processor has is taken. Any other value, and an empty one, is
// ignored: the variable is for tests and benchmarks, and a stray value
// must not slow down or change a program that merely inherits it
// (ActiveInstructionSet shows what was taken).

#include <cstdint>
#include <string_view>
#include <vector>

namespace wrenfold::cpu {

// In rising order: each set includes the ones before it.
enum class TInstructionSet : std::uint8_t { Scalar, Sse2, Ssse3, Avx2, Avx512 };

// "scalar", "sse2", "ssse3", "avx2", "avx512": the variable's values.
std::string_view InstructionSetName(TInstructionSet set);
// False where `name` is none of those (matched in any case).
bool InstructionSetFromName(std::string_view name, TInstructionSet& set);
// What WRENFOLD_BULK_FORM with `value` (null: unset) chooses on this
// processor.
TInstructionSet InstructionSetForVariable(const char* value);

// What the processor and the system support: SSE2 and SSSE3 by CPUID;
// AVX2 with BMI1, BMI2, LZCNT and POPCNT, where the system saves the YMM
// state; AVX-512 F, BW and VL on top of that, where it saves the ZMM
// state too. VBMI, and VBMI2 with it, are reported apart, for the kernels
// that need them.
bool ProcessorHas(TInstructionSet set);
bool ProcessorHasAvx512Vbmi();
bool ProcessorHasAvx512Vbmi2();
// Every set the processor has, in rising order (Scalar always first).
std::vector<TInstructionSet> SupportedInstructionSets();
// The best set the processor has at or below `set`.
TInstructionSet Capped(TInstructionSet set);

// The set chosen for the process (the best the processor has, or as the
// variable caps it), unless a TScopedInstructionSet is in force. The bulk
// converters and the mail decoders take their kernels by it as they are
// made.
TInstructionSet ActiveInstructionSet();

// For tests, fuzz targets and benchmarks: while one lives,
// ActiveInstructionSet gives `set` (capped at what the processor has). Not
// for use while other threads make converters or decoders.
class TScopedInstructionSet {
public:
    explicit TScopedInstructionSet(TInstructionSet set);
    ~TScopedInstructionSet();
    TScopedInstructionSet(const TScopedInstructionSet&) = delete;
    TScopedInstructionSet& operator=(const TScopedInstructionSet&) = delete;

private:
    bool HadPrevious_;
    TInstructionSet Previous_;
};

}  // namespace wrenfold::cpu
