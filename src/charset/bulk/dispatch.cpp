#include "charset/bulk/dispatch.h"

#include <cpuid.h>

#include <array>
#include <cstdlib>
#include <span>

#include "charset/bulk/ascii_runs.h"
#include "charset/bulk/kernels_wide.h"
#include "charset/bulk/standard_utf.h"

namespace wrenfold::bulk_dispatch {

namespace {

using TSet = TInstructionSet;

// --- The probe -------------------------------------------------------------------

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

// --- The tables ------------------------------------------------------------------
//
// Each kernel's forms in rising order of instruction set, the scalar form
// first. A form that needs AVX-512 VBMI, or VBMI and VBMI2, says so.

template <class F>
struct TKernelForm {
    TSet Set;
    F* Function;
    bool NeedsVbmi = false;
    bool NeedsVbmi2 = false;
};

constexpr TKernelForm<TKernels::TAsciiRun> kAsciiCopy[] = {
    {TSet::Scalar, ascii_runs::CopyScalar},
    {TSet::Sse2, ascii_runs::CopySse2},
    {TSet::Avx2, ascii_runs::CopyAvx2},
    {TSet::Avx512, ascii_runs::CopyAvx512},
};
constexpr TKernelForm<TKernels::TAsciiRun> kAsciiWiden[] = {
    {TSet::Scalar, ascii_runs::WidenScalar},
    {TSet::Sse2, ascii_runs::WidenSse2},
    {TSet::Avx2, ascii_runs::WidenAvx2},
    {TSet::Avx512, ascii_runs::WidenAvx512},
};
constexpr TKernelForm<TKernels::TAsciiRun> kAsciiNarrow[] = {
    {TSet::Scalar, ascii_runs::NarrowScalar},
    {TSet::Sse2, ascii_runs::NarrowSse2},
    {TSet::Avx2, ascii_runs::NarrowAvx2},
    {TSet::Avx512, ascii_runs::NarrowAvx512},
};
constexpr TKernelForm<TKernels::TSingleByteToUtf16> kSingleByteToUtf16[] = {
    {TSet::Scalar, bulk_kernels::SingleByteToUtf16Scalar},
    {TSet::Sse2, bulk_kernels::SingleByteToUtf16Sse2},
    {TSet::Avx512, bulk_kernels::SingleByteToUtf16Avx512, true},
};
constexpr TKernelForm<TKernels::TUtf16ToSingleByte> kUtf16ToSingleByte[] = {
    {TSet::Scalar, bulk_kernels::Utf16ToSingleByteScalar},
    {TSet::Sse2, bulk_kernels::Utf16ToSingleByteSse2},
    {TSet::Avx512, bulk_kernels::Utf16ToSingleByteAvx512, true},
};
constexpr TKernelForm<TKernels::TUtfToUtf> kUtf8ToUtf16[] = {
    {TSet::Scalar, bulk_kernels::Utf8ToUtf16Scalar},
    {TSet::Ssse3, bulk_kernels::Utf8ToUtf16Ssse3},
    {TSet::Avx2, bulk_kernels::Utf8ToUtf16Avx2},
    {TSet::Avx512, bulk_kernels::Utf8ToUtf16Avx512, true, true},
};
constexpr TKernelForm<TKernels::TUtfToUtf> kUtf16ToUtf8[] = {
    {TSet::Scalar, bulk_kernels::Utf16ToUtf8Scalar},
    {TSet::Ssse3, bulk_kernels::Utf16ToUtf8Ssse3},
    {TSet::Avx2, bulk_kernels::Utf16ToUtf8Avx2},
    {TSet::Avx512, bulk_kernels::Utf16ToUtf8Avx512, true, true},
};
constexpr TKernelForm<TKernels::TUtf7Classify> kUtf7Classify[] = {
    {TSet::Scalar, bulk_utf7::ClassifyScalar},
    {TSet::Sse2, bulk_utf7::ClassifySse2},
    {TSet::Avx2, bulk_utf7::ClassifyAvx2},
    {TSet::Avx512, bulk_utf7::ClassifyAvx512},
};
constexpr TKernelForm<TKernels::TUtf7Direct> kUtf7DirectBytes[] = {
    {TSet::Scalar, bulk_utf7::DirectBytesScalar},
    {TSet::Sse2, bulk_utf7::DirectBytesSse2},
    {TSet::Avx2, bulk_utf7::DirectBytesAvx2},
    {TSet::Avx512, bulk_utf7::DirectBytesAvx512},
};
constexpr TKernelForm<TKernels::TUtf7Direct> kUtf7DirectUnits[] = {
    {TSet::Scalar, bulk_utf7::DirectUnitsScalar},
    {TSet::Sse2, bulk_utf7::DirectUnitsSse2},
    {TSet::Avx2, bulk_utf7::DirectUnitsAvx2},
    {TSet::Avx512, bulk_utf7::DirectUnitsAvx512},
};
constexpr TKernelForm<TKernels::TUtf7DecodeRun> kUtf7DecodeRunUnits[] = {
    {TSet::Scalar, bulk_utf7::DecodeRunUnitsScalar},
    {TSet::Avx2, bulk_utf7::DecodeRunUnitsAvx2},
    {TSet::Avx512, bulk_utf7::DecodeRunUnitsAvx512},
};
constexpr TKernelForm<TKernels::TUtf7DirectBlock> kUtf7DirectBlock[] = {
    {TSet::Scalar, bulk_utf7::DirectBlockScalar},
    {TSet::Sse2, bulk_utf7::DirectBlockSse2},
    {TSet::Ssse3, bulk_utf7::DirectBlockSsse3},
};
constexpr TKernelForm<TKernels::TUtf7Encode> kUtf7EncodeUtf16[] = {
    {TSet::Scalar, bulk_utf7::EncodeUtf16Scalar},
    {TSet::Sse2, bulk_utf7::EncodeUtf16Sse2},
    {TSet::Ssse3, bulk_utf7::EncodeUtf16Ssse3},
};

constexpr TKernelForm<TKernels::TWellFormed> kUtf8WellFormed[] = {
    {TSet::Scalar, bulk_standard::Utf8WellFormedScalar},
    {TSet::Ssse3, bulk_standard::Utf8WellFormedSsse3},
    {TSet::Avx2, bulk_standard::Utf8WellFormedAvx2},
    {TSet::Avx512, bulk_standard::Utf8WellFormedAvx512},
};

constexpr TKernelForm<TKernels::TUnitsBefore> kUnitsBeforeSurrogate[] = {
    {TSet::Scalar, bulk_standard::UnitsBeforeSurrogateScalar},
    {TSet::Sse2, bulk_standard::UnitsBeforeSurrogateSse2},
    {TSet::Avx2, bulk_standard::UnitsBeforeSurrogateAvx2},
};

// --- The choice ------------------------------------------------------------------

bool Runs(TSet set, bool needsVbmi, bool needsVbmi2) {
    return ProcessorHas(set) && (!needsVbmi || ProcessorHasAvx512Vbmi()) && (!needsVbmi2 || ProcessorHasAvx512Vbmi2());
}

template <class F, std::size_t N>
F* Pick(const TKernelForm<F> (&forms)[N], TSet set) {
    F* picked = forms[0].Function;
    for (const TKernelForm<F>& form : forms) {
        if (form.Set <= set && Runs(form.Set, form.NeedsVbmi, form.NeedsVbmi2)) picked = form.Function;
    }
    return picked;
}

TKernels Choose(TSet set) {
    TKernels k;
    k.Set = set;
    k.AsciiCopy = Pick(kAsciiCopy, set);
    k.AsciiWiden = Pick(kAsciiWiden, set);
    k.AsciiNarrow = Pick(kAsciiNarrow, set);
    k.SingleByteToUtf16 = Pick(kSingleByteToUtf16, set);
    k.Utf16ToSingleByte = Pick(kUtf16ToSingleByte, set);
    k.Utf8ToUtf16 = Pick(kUtf8ToUtf16, set);
    k.Utf16ToUtf8 = Pick(kUtf16ToUtf8, set);
    k.Utf7Classify = Pick(kUtf7Classify, set);
    k.Utf7DirectBytes = Pick(kUtf7DirectBytes, set);
    k.Utf7DirectUnits = Pick(kUtf7DirectUnits, set);
    k.Utf7DecodeRunUnits = Pick(kUtf7DecodeRunUnits, set);
    k.Utf7DirectBlock = Pick(kUtf7DirectBlock, set);
    k.Utf7EncodeUtf16 = Pick(kUtf7EncodeUtf16, set);
    k.Utf8WellFormed = Pick(kUtf8WellFormed, set);
    k.UnitsBeforeSurrogate = Pick(kUnitsBeforeSurrogate, set);
    return k;
}

constexpr std::array<TSet, 5> kAllSets = {TSet::Scalar, TSet::Sse2, TSet::Ssse3, TSet::Avx2, TSet::Avx512};

// The best set the processor has, at or below `set`.
TSet Capped(TSet set) {
    TSet best = TSet::Scalar;
    for (const TSet s : kAllSets) {
        if (s <= set && ProcessorHas(s)) best = s;
    }
    return best;
}

const TKernels* gOverride = nullptr;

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

const TKernels& KernelsFor(TInstructionSet set) {
    static const std::array<TKernels, kAllSets.size()> kChoices = [] {
        std::array<TKernels, kAllSets.size()> choices{};
        for (const TSet s : kAllSets) choices[static_cast<std::size_t>(s)] = Choose(Capped(s));
        return choices;
    }();
    return kChoices[static_cast<std::size_t>(Capped(set))];
}

TInstructionSet ActiveInstructionSet() { return ActiveKernels().Set; }

const TKernels& ActiveKernels() {
    if (gOverride != nullptr) return *gOverride;
    static const TKernels& kChosen = KernelsFor(InstructionSetForVariable(std::getenv("WRENFOLD_BULK_FORM")));
    return kChosen;
}

TScopedInstructionSet::TScopedInstructionSet(TInstructionSet set) : Previous_(gOverride) {
    gOverride = &KernelsFor(set);
}

TScopedInstructionSet::~TScopedInstructionSet() { gOverride = Previous_; }

}  // namespace wrenfold::bulk_dispatch
