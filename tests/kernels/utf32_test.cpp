// UTF-32 to UTF-16LE and back in every form this processor has, in both
// byte orders, against reads written here: every block boundary, a value or
// unit that needs a step (a surrogate half, one above U+FFFF or U+10FFFF)
// at each place, each output room.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "charset/bulk/kernels/utf32/utf32.h"
#include "kernels/block_check.h"
#include "kernels/kernel_test_support.h"

namespace wrenfold::kernel_tests {
namespace {

using TToUtf16Case = TFormCase<bulk_kernels::TUtf32ToUtf16>;
using TToUtf32Case = TFormCase<bulk_kernels::TUtf16ToUtf32>;

class Utf32ToUtf16 : public ::testing::TestWithParam<TToUtf16Case> {};
class Utf16ToUtf32 : public ::testing::TestWithParam<TToUtf32Case> {};

std::vector<std::uint8_t> Value(std::uint32_t value, bool big) {
    std::vector<std::uint8_t> bytes(4);
    for (std::size_t i = 0; i < 4; ++i) bytes[big ? 3 - i : i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

bool NeedsNoStep(std::uint32_t value) { return value <= 0xFFFF && (value < 0xD800 || value > 0xDFFF); }

// Values and units around the edges of the surrogates and the BMP, and
// ASCII.
std::uint32_t CleanValue(std::mt19937& random) {
    constexpr std::uint32_t kEdges[] = {0x0000, 0x0041, 0x007F, 0x0080, 0x07FF, 0x0800,
                                        0x4E2D, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF};
    return random() % 2 == 0 ? kEdges[random() % std::size(kEdges)] : 0x20 + random() % 0x5F;
}

TBlockSuite SuiteToUtf16(bool big) {
    TBlockSuite suite;
    suite.Reference = [big](const std::vector<std::uint8_t>& in) {
        std::vector<TRead> reads;
        for (std::size_t i = 0; i + 4 <= in.size(); i += 4) {
            std::uint32_t value = 0;
            for (std::size_t k = 0; k < 4; ++k)
                value |= static_cast<std::uint32_t>(in[i + k]) << (8 * (big ? 3 - k : k));
            if (!NeedsNoStep(value)) break;
            reads.push_back({i + 4, std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}, true});
        }
        return reads;
    };
    suite.Clean = [big](std::size_t length, std::mt19937& random) {
        std::vector<std::uint8_t> out;
        while (out.size() < length) {
            const std::vector<std::uint8_t> bytes = Value(CleanValue(random), big);
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
        out.resize(length);
        return out;
    };
    for (const std::uint32_t value :
         {0xD800u, 0xDBFFu, 0xDC00u, 0xDFFFu, 0x10000u, 0x10FFFFu, 0x110000u, 0xFFFFFFFFu, 0x0001D800u, 0x00010041u}) {
        suite.Items.push_back(Value(value, big));
    }
    suite.OutPerIn = 1;
    return suite;
}

TBlockSuite SuiteToUtf32(bool big) {
    TBlockSuite suite;
    suite.Reference = [big](const std::vector<std::uint8_t>& in) {
        std::vector<TRead> reads;
        for (std::size_t i = 0; i + 2 <= in.size(); i += 2) {
            const std::uint32_t unit = in[i] | in[i + 1] << 8;
            if (!NeedsNoStep(unit)) break;
            const std::vector<std::uint8_t> bytes = Value(unit, big);
            reads.push_back({i + 2, std::string(bytes.begin(), bytes.end()), true});
        }
        return reads;
    };
    suite.Clean = [](std::size_t length, std::mt19937& random) {
        std::vector<std::uint8_t> out;
        while (out.size() < length) {
            const std::uint32_t unit = CleanValue(random);
            out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            out.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        out.resize(length);
        return out;
    };
    for (const std::uint32_t unit : {0xD800u, 0xDBFFu, 0xDC00u, 0xDFFFu}) {
        suite.Items.push_back({static_cast<std::uint8_t>(unit & 0xFF), static_cast<std::uint8_t>(unit >> 8)});
    }
    suite.OutPerIn = 2;
    return suite;
}

TEST_P(Utf32ToUtf16, TakesTheBmpValuesThatNeedNoStep) {
    const TToUtf16Case& form = GetParam();
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        auto* function = form.Function;
        const std::size_t block = 2 * RegisterBytes(form.Set);
        CheckBlockForm({form.Name,
                        [function, big](const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                                        std::uint8_t* outEnd) { return function(in, inEnd, out, outEnd, big); },
                        block == 0 ? 4 : block},
                       SuiteToUtf16(big));
        if (HasFatalFailure()) return;
    }
}

TEST_P(Utf16ToUtf32, TakesTheUnitsThatAreNoSurrogateHalf) {
    const TToUtf32Case& form = GetParam();
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        auto* function = form.Function;
        const std::size_t block = RegisterBytes(form.Set);
        CheckBlockForm({form.Name,
                        [function, big](const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                                        std::uint8_t* outEnd) { return function(in, inEnd, out, outEnd, big); },
                        block == 0 ? 2 : block},
                       SuiteToUtf32(big));
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, Utf32ToUtf16, ::testing::ValuesIn(FormCases(bulk_kernels::kUtf32ToUtf16)),
                         FormCaseName());
INSTANTIATE_TEST_SUITE_P(Forms, Utf16ToUtf32, ::testing::ValuesIn(FormCases(bulk_kernels::kUtf16ToUtf32)),
                         FormCaseName());

}  // namespace
}  // namespace wrenfold::kernel_tests
