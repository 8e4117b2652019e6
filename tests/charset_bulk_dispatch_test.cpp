// The choice of the bulk kernels' forms: the names the variable takes, a
// set that the processor lacks capped at the best one below it, every
// supported set's kernels within it, and the scoped choice for tests.
#include <gtest/gtest.h>

#include <cpuid.h>

#include <string>
#include <vector>

#include "charset/bulk/dispatch.h"

namespace wrenfold {
namespace {

using bulk_dispatch::TInstructionSet;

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
        ASSERT_EQ(bulk_dispatch::InstructionSetFromName(c.Value, set), c.Known) << "'" << c.Value << "'";
        if (c.Known) {
            EXPECT_EQ(set, c.Set) << c.Value;
            std::string lower = c.Value;
            for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
            EXPECT_EQ(bulk_dispatch::InstructionSetName(set), lower);
        }
    }
}

// SSE2 and SSSE3 straight from CPUID, as a check on the probe (the wider
// sets also need the system's support, which only the probe asks).
TEST(BulkDispatch, FindsWhatCpuidReports) {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    ASSERT_NE(__get_cpuid(1, &eax, &ebx, &ecx, &edx), 0);
    EXPECT_EQ(bulk_dispatch::ProcessorHas(TInstructionSet::Sse2), (edx & (1u << 26)) != 0);
    EXPECT_EQ(bulk_dispatch::ProcessorHas(TInstructionSet::Ssse3), (edx & (1u << 26)) != 0 && (ecx & (1u << 9)) != 0);
    const std::vector<TInstructionSet> sets = bulk_dispatch::SupportedInstructionSets();
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.front(), TInstructionSet::Scalar);
    // Each set includes the ones before it.
    for (std::size_t i = 0; i < sets.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(sets[i]), i);
    if (bulk_dispatch::ProcessorHasAvx512Vbmi()) {
        EXPECT_TRUE(bulk_dispatch::ProcessorHas(TInstructionSet::Avx512));
    }
    // Where AVX-512 is usable, VBMI (leaf 7, ECX bit 1) and VBMI2 (bit 6,
    // reported only with VBMI) as CPUID has them.
    if (bulk_dispatch::ProcessorHas(TInstructionSet::Avx512)) {
        ASSERT_NE(__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx), 0);
        const bool vbmi = (ecx & (1u << 1)) != 0;
        EXPECT_EQ(bulk_dispatch::ProcessorHasAvx512Vbmi(), vbmi);
        EXPECT_EQ(bulk_dispatch::ProcessorHasAvx512Vbmi2(), vbmi && (ecx & (1u << 6)) != 0);
    } else {
        EXPECT_FALSE(bulk_dispatch::ProcessorHasAvx512Vbmi2());
    }
}

TEST(BulkDispatch, CapsAForcedSetAtWhatTheProcessorHas) {
    const std::vector<TInstructionSet> sets = bulk_dispatch::SupportedInstructionSets();
    const TInstructionSet best = sets.back();
    EXPECT_EQ(bulk_dispatch::InstructionSetForVariable(nullptr), best);
    // An unknown value is ignored, as no variable is.
    EXPECT_EQ(bulk_dispatch::InstructionSetForVariable("avx-512"), best);
    EXPECT_EQ(bulk_dispatch::InstructionSetForVariable(""), best);
    EXPECT_EQ(bulk_dispatch::InstructionSetForVariable("scalar"), TInstructionSet::Scalar);
    for (const char* name : {"scalar", "sse2", "ssse3", "avx2", "avx512"}) {
        TInstructionSet named = TInstructionSet::Scalar;
        ASSERT_TRUE(bulk_dispatch::InstructionSetFromName(name, named));
        const TInstructionSet chosen = bulk_dispatch::InstructionSetForVariable(name);
        EXPECT_LE(chosen, named) << name;
        EXPECT_TRUE(bulk_dispatch::ProcessorHas(chosen)) << name;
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

TEST(BulkDispatch, GivesEveryKernelInEachSet) {
    for (const TInstructionSet set : bulk_dispatch::SupportedInstructionSets()) {
        const bulk_dispatch::TKernels& k = bulk_dispatch::KernelsFor(set);
        const std::string name(bulk_dispatch::InstructionSetName(set));
        EXPECT_EQ(k.Set, set) << name;
        EXPECT_NE(k.AsciiCopy, nullptr) << name;
        EXPECT_NE(k.AsciiWiden, nullptr) << name;
        EXPECT_NE(k.AsciiNarrow, nullptr) << name;
        EXPECT_NE(k.SingleByteToUtf16, nullptr) << name;
        EXPECT_NE(k.Utf16ToSingleByte, nullptr) << name;
        EXPECT_NE(k.Utf8ToUtf16, nullptr) << name;
        EXPECT_NE(k.Utf16ToUtf8, nullptr) << name;
        EXPECT_NE(k.Utf7Classify, nullptr) << name;
        EXPECT_NE(k.Utf7DirectBytes, nullptr) << name;
        EXPECT_NE(k.Utf7DirectUnits, nullptr) << name;
        EXPECT_NE(k.Utf7DirectBlock, nullptr) << name;
        EXPECT_NE(k.Utf7EncodeUtf16, nullptr) << name;
    }
    // The scalar set is scalar throughout, whatever the processor.
    const bulk_dispatch::TKernels& scalar = bulk_dispatch::KernelsFor(TInstructionSet::Scalar);
    EXPECT_EQ(scalar.Utf8ToUtf16, &bulk_kernels::Utf8ToUtf16Scalar);
    EXPECT_EQ(scalar.Utf16ToUtf8, &bulk_kernels::Utf16ToUtf8Scalar);
    EXPECT_EQ(scalar.Utf7EncodeUtf16, &bulk_utf7::EncodeUtf16Scalar);
}

TEST(BulkDispatch, AScopedSetHoldsWhileItLives) {
    const TInstructionSet before = bulk_dispatch::ActiveInstructionSet();
    {
        const bulk_dispatch::TScopedInstructionSet scalar(TInstructionSet::Scalar);
        EXPECT_EQ(bulk_dispatch::ActiveInstructionSet(), TInstructionSet::Scalar);
        EXPECT_EQ(bulk_dispatch::ActiveKernels().Utf8ToUtf16, &bulk_kernels::Utf8ToUtf16Scalar);
        {
            const bulk_dispatch::TScopedInstructionSet best(TInstructionSet::Avx512);
            EXPECT_EQ(bulk_dispatch::ActiveInstructionSet(), bulk_dispatch::SupportedInstructionSets().back());
        }
        EXPECT_EQ(bulk_dispatch::ActiveInstructionSet(), TInstructionSet::Scalar);
    }
    EXPECT_EQ(bulk_dispatch::ActiveInstructionSet(), before);
}

}  // namespace
}  // namespace wrenfold
