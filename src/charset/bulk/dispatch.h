#pragma once

// Which form of each bulk kernel runs: one probe of the processor (CPUID,
// and XGETBV for the system's saving of the wider registers), one table of
// forms per kernel in dispatch.cpp, and the choice made once for the
// process. WRENFOLD_BULK_FORM=scalar|sse2|ssse3|avx2|avx512 (any case)
// caps the choice at that instruction set; where the processor lacks it,
// the best set below it that the processor has is taken. Any other value,
// and an empty one, is ignored: the variable is for tests and benchmarks,
// and a stray value must not slow down or change a program that merely
// inherits it (ActiveInstructionSet shows what was taken).
//
// Every form of a kernel gives the same result as its scalar form, so the
// choice changes only the speed. The kernels keep the signatures they have
// in ascii_runs.h, kernels.h and utf7_kernels.h (the UTF-7 writer over
// units, whose form was a parameter of EncodeUtf16, is EncodeUtf16Scalar,
// EncodeUtf16Sse2 and EncodeUtf16Ssse3, each with EncodeUtf16's other
// parameters), the AVX2 and AVX-512 forms in kernels_wide.h; a new form is
// one line in its kernel's table.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "charset/bulk/kernels.h"
#include "charset/bulk/utf7_kernels.h"

namespace wrenfold::bulk_dispatch {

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

// The kernels of one choice: each the best form its table has at or below
// the set, among those the processor has.
struct TKernels {
    TInstructionSet Set = TInstructionSet::Scalar;

    // ASCII runs (ascii_runs.h).
    using TAsciiRun = std::size_t(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);
    TAsciiRun* AsciiCopy = nullptr;
    TAsciiRun* AsciiWiden = nullptr;
    TAsciiRun* AsciiNarrow = nullptr;

    // Whole blocks of the pairs that carry most text (kernels.h).
    using TAdvance = bulk_kernels::TAdvance;
    using TSingleByteToUtf16 = TAdvance(const bulk_kernels::TDecodeTable& table, const std::uint8_t* in,
                                        const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd);
    using TUtf16ToSingleByte = TAdvance(const TInverseTable& inverse, const std::uint8_t* in, const std::uint8_t* inEnd,
                                        std::uint8_t* out, std::uint8_t* outEnd);
    using TUtfToUtf = TAdvance(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                               std::uint8_t* outEnd);
    TSingleByteToUtf16* SingleByteToUtf16 = nullptr;
    TUtf16ToSingleByte* Utf16ToSingleByte = nullptr;
    TUtfToUtf* Utf8ToUtf16 = nullptr;
    TUtfToUtf* Utf16ToUtf8 = nullptr;

    // UTF-7 reading in windows of 64 bytes, and writing (utf7_kernels.h).
    using TUtf7Classify = void(const std::uint8_t* in, bulk_utf7::TWindow& window);
    using TUtf7Direct = std::size_t(const std::uint8_t* in, std::size_t count, std::uint8_t* out);
    using TUtf7DirectBlock = unsigned(const std::uint8_t* in, std::uint8_t* out);
    using TUtf7Encode = bulk_utf7::TEncoded(TUtf7WriteState& state, const bulk_utf7::TBase64Pairs& pairs,
                                            const std::uint8_t* in, std::size_t units, std::uint8_t* out,
                                            std::size_t room);
    TUtf7Classify* Utf7Classify = nullptr;
    TUtf7Direct* Utf7DirectBytes = nullptr;
    TUtf7Direct* Utf7DirectUnits = nullptr;
    TUtf7DirectBlock* Utf7DirectBlock = nullptr;
    TUtf7Encode* Utf7EncodeUtf16 = nullptr;

    // Whether bytes are well-formed by RFC 3629 (standard_utf.h).
    using TWellFormed = bool(const std::uint8_t* in, std::size_t count);
    TWellFormed* Utf8WellFormed = nullptr;
    // UTF-16LE units before the first surrogate half (standard_utf.h).
    using TUnitsBefore = std::size_t(const std::uint8_t* in, std::size_t units);
    TUnitsBefore* UnitsBeforeSurrogate = nullptr;
};

// The kernels for `set` (capped at what the processor has).
const TKernels& KernelsFor(TInstructionSet set);

// The set chosen for the process (the best the processor has, or as the
// variable caps it), unless a TScopedInstructionSet is in force, and its
// kernels. A converter takes them as it is made.
TInstructionSet ActiveInstructionSet();
const TKernels& ActiveKernels();

// For tests and benchmarks: while one lives, ActiveKernels gives the
// kernels of `set`. Not for use while other threads make converters.
class TScopedInstructionSet {
public:
    explicit TScopedInstructionSet(TInstructionSet set);
    ~TScopedInstructionSet();
    TScopedInstructionSet(const TScopedInstructionSet&) = delete;
    TScopedInstructionSet& operator=(const TScopedInstructionSet&) = delete;

private:
    const TKernels* Previous_;
};

}  // namespace wrenfold::bulk_dispatch
