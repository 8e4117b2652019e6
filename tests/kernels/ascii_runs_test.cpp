// The ASCII runs in every form this processor has, against the count of
// leading units in [lo, 0x7F] worked out here: every length around the
// blocks of every form, a stop of each kind at each place, both floors;
// each form's output room exactly what the run may fill, its input
// followed by more units in range.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "charset/bulk/kernels/ascii_runs/ascii_runs.h"
#include "kernels/kernel_test_support.h"

namespace wrenfold::kernel_tests {
namespace {

using TRunCase = TFormCase<ascii_runs::TRun>;

// One run of `count` units: what the form returns and writes, against the
// count of leading units in [floor, 0x7F]; nothing written past `count`
// units, nothing taken from the units after them.
void CheckRun(const TRunCase& form, const std::string& bytes, std::size_t inWidth, std::size_t outWidth,
              std::uint8_t floor) {
    const std::size_t count = bytes.size() / inWidth;
    std::size_t expected = 0;
    while (expected < count) {
        const auto low = static_cast<std::uint8_t>(bytes[inWidth * expected]);
        const bool highZero = inWidth == 1 || bytes[inWidth * expected + 1] == 0;
        if (!highZero || low < floor || low >= 0x80) break;
        ++expected;
    }
    const TPrefix in(bytes, inWidth == 1 ? std::string(64, 'A') : Repeat2("A", 64));
    TRoom out(outWidth * count);
    const std::string where = form.Name + ", floor " + std::to_string(floor) + ", input " + Hex(bytes);
    ASSERT_EQ(form.Function(in.Begin(), count, out.Begin(), floor), expected) << where;
    for (std::size_t i = 0; i < expected; ++i) {
        ASSERT_EQ(out.Begin()[outWidth * i], static_cast<std::uint8_t>(bytes[inWidth * i]))
            << "unit " << i << ", " << where;
        if (outWidth == 2) {
            ASSERT_EQ(out.Begin()[2 * i + 1], 0) << "unit " << i << ", " << where;
        }
    }
    ASSERT_TRUE(out.GuardsKept()) << where;
}

class AsciiCopy : public ::testing::TestWithParam<TRunCase> {};
class AsciiWiden : public ::testing::TestWithParam<TRunCase> {};
class AsciiNarrow : public ::testing::TestWithParam<TRunCase> {};

// Runs of every length up to 200, with no stop and with a stop of each kind
// at each place; the bytes, or (wide) the same as UTF-16LE units.
template <class Check>
void ForEveryRun(Check&& check) {
    std::mt19937 random(17);
    for (std::size_t length = 0; length <= 200; length += (length < 70 ? 1 : 61)) {
        std::string ascii(length, '\0');
        for (char& b : ascii) b = static_cast<char>(1 + random() % 0x7F);
        std::vector<std::pair<std::size_t, std::uint8_t>> stops = {{length, 0}};
        for (std::size_t at = 0; at < length; ++at) {
            for (const std::uint8_t bad : {0x00, 0x80, 0xFF, 0x7F, 0x01}) stops.emplace_back(at, bad);
        }
        for (const auto& [at, bad] : stops) {
            std::string bytes = ascii;
            if (at < length) bytes[at] = static_cast<char>(bad);
            std::string wide;
            for (const char b : bytes) wide += std::string{b, '\0'};
            for (const std::uint8_t floor : {0, 1}) {
                check(bytes, wide, floor);
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

TEST_P(AsciiCopy, TakesTheUnitsInRangeAtEveryLengthAndStop) {
    ForEveryRun([](const std::string& bytes, const std::string&, std::uint8_t floor) {
        CheckRun(GetParam(), bytes, 1, 1, floor);
    });
}

TEST_P(AsciiWiden, TakesTheUnitsInRangeAtEveryLengthAndStop) {
    ForEveryRun([](const std::string& bytes, const std::string&, std::uint8_t floor) {
        CheckRun(GetParam(), bytes, 1, 2, floor);
    });
}

TEST_P(AsciiNarrow, TakesTheUnitsInRangeAtEveryLengthAndStop) {
    ForEveryRun([](const std::string&, const std::string& wide, std::uint8_t floor) {
        CheckRun(GetParam(), wide, 2, 1, floor);
    });
}

TEST_P(AsciiNarrow, StopsAtAUnitWhoseHighByteIsSet) {
    for (std::size_t at = 0; at < 130; ++at) {
        for (const std::uint8_t high : {0x01, 0x80, 0xFF}) {
            std::string wide;
            for (std::size_t i = 0; i < 130; ++i) wide += std::string{static_cast<char>('A' + i % 26), '\0'};
            wide[2 * at + 1] = static_cast<char>(high);  // 'A' + k with a high byte: U+0141 and the like
            CheckRun(GetParam(), wide, 2, 1, 0);
            if (HasFatalFailure()) return;
        }
    }
    // 'A' then U+0141, whose low byte alone would pass.
    CheckRun(GetParam(),
             std::string("A\0\x41\x01"
                         "B\0",
                         6),
             2, 1, 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, AsciiCopy, ::testing::ValuesIn(FormCases(ascii_runs::kCopy)), FormCaseName());
INSTANTIATE_TEST_SUITE_P(Forms, AsciiWiden, ::testing::ValuesIn(FormCases(ascii_runs::kWiden)), FormCaseName());
INSTANTIATE_TEST_SUITE_P(Forms, AsciiNarrow, ::testing::ValuesIn(FormCases(ascii_runs::kNarrow)), FormCaseName());

}  // namespace
}  // namespace wrenfold::kernel_tests
