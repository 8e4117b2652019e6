// The swap of UTF-16 units' bytes in every form this processor has: every
// count of units to a few hundred, from and into buffers of their own and
// in place, each unit's two bytes the other way round (by the indexes, not
// by the code), and no byte written past the units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "charset/bulk/kernels/utf16_swap/utf16_swap.h"
#include "kernels/kernel_test_support.h"

namespace wrenfold::kernel_tests {
namespace {

using TSwapCase = TFormCase<bulk_standard::TSwapUnits>;

class SwapUnits : public ::testing::TestWithParam<TSwapCase> {};

TEST_P(SwapUnits, SwapsEachUnitsBytesAndNoMore) {
    const std::string bytes = testing_support::MailLikeBytes(2 * 300);
    for (std::size_t units = 0; units <= 300; ++units) {
        std::string expected(2 * units, '\0');
        for (std::size_t i = 0; i < 2 * units; ++i) expected[i] = bytes[i ^ 1];
        const TPrefix in(bytes.substr(0, 2 * units), bytes.substr(2 * units));
        TRoom out(2 * units);
        GetParam().Function(in.Begin(), units, out.Begin());
        ASSERT_TRUE(out.GuardsKept()) << GetParam().Name << " " << units;
        ASSERT_EQ(Hex(Text(out.Begin(), out.End())), Hex(expected)) << GetParam().Name << " " << units;
        TRoom inPlace(2 * units);
        std::copy_n(bytes.data(), 2 * units, inPlace.Begin());
        GetParam().Function(inPlace.Begin(), units, inPlace.Begin());
        ASSERT_TRUE(inPlace.GuardsKept()) << GetParam().Name << " in place, " << units;
        ASSERT_EQ(Hex(Text(inPlace.Begin(), inPlace.End())), Hex(expected))
            << GetParam().Name << " in place, " << units;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, SwapUnits, ::testing::ValuesIn(FormCases(bulk_standard::kSwapUnits)), FormCaseName());

}  // namespace
}  // namespace wrenfold::kernel_tests
