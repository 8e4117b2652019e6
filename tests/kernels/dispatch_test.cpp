// The choice of the kernels' forms: the names the variable takes, a set
// that the processor lacks capped at the best one below it, every kernel
// of the bulk path and of the mail decoders in every supported set, each
// form chosen at its own set, and the scoped choice for tests.
#include <gtest/gtest.h>

#include <cpuid.h>

#include <iterator>
#include <string>
#include <vector>

#include "charset/bulk/dispatch.h"
#include "cpu/forms.h"
#include "cpu/instruction_sets.h"
#include "mime/kernels/dispatch.h"

namespace wrenfold {
namespace {

using cpu::TInstructionSet;

struct NameCase {
    const char* Value;
    bool Known;
    TInstructionSet Set;
};

TEST(BulkDispatch, ReadsTheVariablesNamesInAnyCase) {
    const NameCase cases[] = {
        {"scalar", true, TInstructionSet::Scalar},   {"sse2", true, TInstructionSet::Sse2},
        {"SSSE3", true, TInstructionSet::Ssse3},     {"Avx2", true, TInstructionSet::Avx2},
        {"avx512", true, TInstructionSet::Avx512},   {"avx-512", false, TInstructionSet::Scalar},
        {"", false, TInstructionSet::Scalar},        {"sse", false, TInstructionSet::Scalar},
        {"scalar ", false, TInstructionSet::Scalar},
    };
    for (const NameCase& c : cases) {
        TInstructionSet set = TInstructionSet::Scalar;
        ASSERT_EQ(cpu::InstructionSetFromName(c.Value, set), c.Known) << "'" << c.Value << "'";
        if (c.Known) {
            EXPECT_EQ(set, c.Set) << c.Value;
            std::string lower = c.Value;
            for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
            EXPECT_EQ(cpu::InstructionSetName(set), lower);
        }
    }
}

// SSE2 and SSSE3 straight from CPUID, as a check on the probe (the wider
// sets also need the system's support, which only the probe asks).
TEST(BulkDispatch, FindsWhatCpuidReports) {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    ASSERT_NE(__get_cpuid(1, &eax, &ebx, &ecx, &edx), 0);
    EXPECT_EQ(cpu::ProcessorHas(TInstructionSet::Sse2), (edx & (1u << 26)) != 0);
    EXPECT_EQ(cpu::ProcessorHas(TInstructionSet::Ssse3), (edx & (1u << 26)) != 0 && (ecx & (1u << 9)) != 0);
    const std::vector<TInstructionSet> sets = cpu::SupportedInstructionSets();
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.front(), TInstructionSet::Scalar);
    // Each set includes the ones before it.
    for (std::size_t i = 0; i < sets.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(sets[i]), i);
    if (cpu::ProcessorHasAvx512Vbmi()) {
        EXPECT_TRUE(cpu::ProcessorHas(TInstructionSet::Avx512));
    }
    // Where AVX-512 is usable, VBMI (leaf 7, ECX bit 1) and VBMI2 (bit 6,
    // reported only with VBMI) as CPUID has them.
    if (cpu::ProcessorHas(TInstructionSet::Avx512)) {
        ASSERT_NE(__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx), 0);
        const bool vbmi = (ecx & (1u << 1)) != 0;
        EXPECT_EQ(cpu::ProcessorHasAvx512Vbmi(), vbmi);
        EXPECT_EQ(cpu::ProcessorHasAvx512Vbmi2(), vbmi && (ecx & (1u << 6)) != 0);
    } else {
        EXPECT_FALSE(cpu::ProcessorHasAvx512Vbmi2());
    }
}

TEST(BulkDispatch, CapsAForcedSetAtWhatTheProcessorHas) {
    const std::vector<TInstructionSet> sets = cpu::SupportedInstructionSets();
    const TInstructionSet best = sets.back();
    EXPECT_EQ(cpu::InstructionSetForVariable(nullptr), best);
    // An unknown value is ignored, as no variable is.
    EXPECT_EQ(cpu::InstructionSetForVariable("avx-512"), best);
    EXPECT_EQ(cpu::InstructionSetForVariable(""), best);
    EXPECT_EQ(cpu::InstructionSetForVariable("scalar"), TInstructionSet::Scalar);
    for (const char* name : {"scalar", "sse2", "ssse3", "avx2", "avx512"}) {
        TInstructionSet named = TInstructionSet::Scalar;
        ASSERT_TRUE(cpu::InstructionSetFromName(name, named));
        const TInstructionSet chosen = cpu::InstructionSetForVariable(name);
        EXPECT_LE(chosen, named) << name;
        EXPECT_TRUE(cpu::ProcessorHas(chosen)) << name;
        // The best below it that the processor has: nothing supported
        // lies between.
        for (const TInstructionSet s : sets) {
            if (s <= named) {
                EXPECT_LE(s, chosen) << name;
            }
        }
        EXPECT_EQ(bulk_dispatch::KernelsFor(named).Set, chosen) << name;
    }
}

// Every kernel that a dispatch lists, through ForEachKernel: in each set
// the processor has, a form; the scalar set's is the scalar form (listed
// first), whatever the processor.
template <class Kernels, class ForEach>
void ExpectEveryKernelInEachSet(const Kernels& (*kernelsFor)(TInstructionSet), ForEach forEach) {
    for (const TInstructionSet set : cpu::SupportedInstructionSets()) {
        const Kernels& k = kernelsFor(set);
        EXPECT_EQ(k.Set, set) << cpu::InstructionSetName(set);
        forEach([&](const char* name, auto field, const auto& forms) {
            EXPECT_NE(k.*field, nullptr) << name << " in " << cpu::InstructionSetName(set);
            if (set == TInstructionSet::Scalar) {
                EXPECT_EQ(forms[0].Set, TInstructionSet::Scalar) << name;
                EXPECT_EQ(k.*field, forms[0].Function) << name;
            }
        });
    }
}

TEST(BulkDispatch, GivesEveryKernelInEachSet) {
    ExpectEveryKernelInEachSet<bulk_dispatch::TKernels>(bulk_dispatch::KernelsFor,
                                                        [](auto visit) { bulk_dispatch::ForEachKernel(visit); });
    ExpectEveryKernelInEachSet<mime::kernels::TKernels>(mime::kernels::KernelsFor,
                                                        [](auto visit) { mime::kernels::ForEachKernel(visit); });
    // The kernels the loops compare with their scalar forms.
    const bulk_dispatch::TKernels& scalar = bulk_dispatch::KernelsFor(TInstructionSet::Scalar);
    EXPECT_EQ(scalar.Utf8ToUtf16, &bulk_kernels::Utf8ToUtf16Scalar);
    EXPECT_EQ(scalar.Utf7DecodeRunUnits, &bulk_utf7::DecodeRunUnitsScalar);
    EXPECT_EQ(scalar.Utf8WellFormed, &bulk_standard::Utf8WellFormedScalar);
}

// Each form this processor runs is the one chosen at its own set, for
// every kernel: a dispatch that took a form of a lower set, or none of the
// higher ones, would leave forms that only the every-form tests run.
template <class Kernels, class ForEach>
void ExpectEachFormChosenAtItsSet(const Kernels& (*kernelsFor)(TInstructionSet), ForEach forEach) {
    forEach([&](const char* name, auto field, const auto& forms) {
        for (const auto& form : cpu::FormsOf(forms)) {
            EXPECT_EQ(kernelsFor(form.Set).*field, form.Function) << name << ", " << cpu::FormName(form);
        }
    });
}

TEST(BulkDispatch, ChoosesEachFormAtItsOwnSet) {
    ExpectEachFormChosenAtItsSet<bulk_dispatch::TKernels>(bulk_dispatch::KernelsFor,
                                                          [](auto visit) { bulk_dispatch::ForEachKernel(visit); });
    ExpectEachFormChosenAtItsSet<mime::kernels::TKernels>(mime::kernels::KernelsFor,
                                                          [](auto visit) { mime::kernels::ForEachKernel(visit); });
}

// Where the processor has AVX-512 with VBMI2, every form listed runs, and
// the widest set's kernels are its widest forms.
TEST(BulkDispatch, TakesTheWidestFormsWhereEverySetRuns) {
    if (!cpu::ProcessorHasAvx512Vbmi2()) GTEST_SKIP() << "the processor lacks AVX-512 VBMI2";
    const bulk_dispatch::TKernels& widest = bulk_dispatch::KernelsFor(TInstructionSet::Avx512);
    bulk_dispatch::ForEachKernel([&](const char* name, auto field, const auto& forms) {
        EXPECT_EQ(cpu::FormsOf(forms).size(), std::size(forms)) << name;
        EXPECT_EQ(widest.*field, std::end(forms)[-1].Function) << name;
    });
}

TEST(BulkDispatch, AScopedSetHoldsWhileItLives) {
    const TInstructionSet before = cpu::ActiveInstructionSet();
    {
        const cpu::TScopedInstructionSet scalar(TInstructionSet::Scalar);
        EXPECT_EQ(cpu::ActiveInstructionSet(), TInstructionSet::Scalar);
        EXPECT_EQ(bulk_dispatch::ActiveKernels().Utf8ToUtf16, &bulk_kernels::Utf8ToUtf16Scalar);
        EXPECT_EQ(mime::kernels::ActiveKernels().DecodeBase64, &mime::kernels::DecodeBase64QuantaScalar);
        {
            const cpu::TScopedInstructionSet best(TInstructionSet::Avx512);
            EXPECT_EQ(cpu::ActiveInstructionSet(), cpu::SupportedInstructionSets().back());
        }
        EXPECT_EQ(cpu::ActiveInstructionSet(), TInstructionSet::Scalar);
    }
    EXPECT_EQ(cpu::ActiveInstructionSet(), before);
}

}  // namespace
}  // namespace wrenfold
