// The UTF-16LE surrogate scan in every form this processor has: each half
// at each place among the neighbours of the surrogate range, every length
// up to 40 units, each input followed by units that would lengthen the
// answer of a form that read them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "charset/bulk/kernels/utf16_surrogates/utf16_surrogates.h"
#include "kernels/kernel_test_support.h"

namespace wrenfold::kernel_tests {
namespace {

using TScanCase = TFormCase<bulk_standard::TUnitsBefore>;

class UnitsBeforeSurrogate : public ::testing::TestWithParam<TScanCase> {};

std::string Unit(char16_t u) { return std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)}; }

TEST_P(UnitsBeforeSurrogate, CountsTheUnitsBeforeTheFirstHalf) {
    const TScanCase& form = GetParam();
    for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            for (const char16_t half : {char16_t{0xD800}, char16_t{0xDBFF}, char16_t{0xDC00}, char16_t{0xDFFF}}) {
                std::string bytes;
                for (std::size_t i = 0; i < length; ++i) {
                    // The neighbours of the surrogate range around it.
                    bytes += Unit(i == at ? half : (i % 3 == 0 ? 0xD7FF : i % 3 == 1 ? 0xE000 : 0x0041));
                }
                const TPrefix in(bytes, Repeat(Unit(0xE000), 32));
                ASSERT_EQ(form.Function(in.Begin(), length), at) << form.Name << " " << Hex(bytes);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, UnitsBeforeSurrogate,
                         ::testing::ValuesIn(FormCases(bulk_standard::kUnitsBeforeSurrogate)), FormCaseName());

}  // namespace
}  // namespace wrenfold::kernel_tests
