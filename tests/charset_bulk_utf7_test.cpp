// The bulk path's UTF-7 loops against the reader and writer classes, on
// inputs built for the places where those loops take many bytes at once:
// runs of every length that start at every place of a window, cross piece
// and window boundaries inside a group and end in every way, failures in
// the middle of eight characters, and on the writing side runs of every
// length at every place of a window of units, in every instruction set the
// processor has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/stream.h"
#include "charset/bulk.h"
#include "cpu/instruction_sets.h"
#include "charset/registry.h"
#include "charset_test_support.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::AsUtf16;
using testing_support::Hex;
using testing_support::Outcome;
using testing_support::SomeUnitRuns;
using testing_support::ViaBulk;
using testing_support::ViaBulkIn;
using testing_support::ViaClasses;
using testing_support::Written;

// The input is made in the test, once the registry is loaded.
struct Utf7Case {
    std::string Name;
    std::string From;
    std::string (*Make)();
};

void PrintTo(const Utf7Case& c, std::ostream* os) { *os << c.Name << " from " << c.From; }

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string RandomChars(std::mt19937& random, int count) {
    std::string chars;
    for (int i = 0; i < count; ++i) chars += kBase64[random() % 64];
    return chars;
}

// Every run length from 0 to 40 characters with every kind of end, each
// after direct text whose length moves the run's start across a window of
// 64 bytes and across the pieces below.
std::string RunsAtEveryPlace(std::mt19937& random) {
    static const std::string kEnds[] = {"-", " ", "a", "-+", "-a", "--", std::string(1, '\0'), "\xE9", "."};
    std::string text;
    int place = 0;
    for (int length = 0; length <= 40; ++length) {
        for (const std::string& ending : kEnds) {
            text += std::string(static_cast<std::size_t>(place % 71), 'x');
            text += "+" + RandomChars(random, length) + ending;
            place += 13;
        }
    }
    return text;
}

// Runs where one character of a batch of eight is no base64 character:
// every place in the batch, every kind of byte, and long runs around it.
std::string BadCharactersInBatches(std::mt19937& random) {
    static const char kBad[] = {'!', '\0', '\x80', '\xFF', '-', ' ', '='};
    std::string text;
    for (int before = 0; before < 20; ++before) {
        for (const char bad : kBad) {
            for (int at = 0; at < 8; ++at) {
                text += "ab+" + RandomChars(random, 8 * (before % 3) + at) + bad + RandomChars(random, 8 - at) + "-";
            }
        }
    }
    return text;
}

// Runs with units of 0 among the others, and runs made only of them.
std::string ZeroUnits(std::mt19937& random) {
    std::string text;
    for (int length = 1; length <= 24; ++length) {
        text += "z+" + std::string(static_cast<std::size_t>(length), 'A') + "-z+";
        for (int i = 0; i < length; ++i) text += (random() % 3 == 0) ? 'A' : kBase64[random() % 64];
        text += ".";
    }
    return text;
}

// A read that goes on after a run's whole groups and its "-": into a new
// run that fails, into "+-", into direct text; and a "+" with nothing after
// it at every place of a window.
std::string ReadsAfterADash(std::mt19937& random) {
    std::string text;
    for (int groups = 1; groups <= 6; ++groups) {
        for (const std::string tail : {"-+!", "-+-", "-+A!", "-+AB.", "-q", "-\x80", "-+AAAA-+!"}) {
            text += std::string(static_cast<std::size_t>(groups * 7 % 64), 'd') + "+" +
                    RandomChars(random, 4 * groups) + tail;
        }
    }
    for (int place = 0; place < 70; ++place) text += std::string(static_cast<std::size_t>(place), 'e') + "+";
    return text;
}

std::vector<Utf7Case> Cases() {
    return {
        {"RunsAtEveryPlace", "utf-7",
         [] {
             std::mt19937 random(0x7A11);
             return RunsAtEveryPlace(random);
         }},
        {"BadCharactersInBatches", "utf-7",
         [] {
             std::mt19937 random(0x7A13);
             return BadCharactersInBatches(random);
         }},
        {"ZeroUnits", "utf-7",
         [] {
             std::mt19937 random(0x7A14);
             return ZeroUnits(random);
         }},
        {"ReadsAfterADash", "utf-7",
         [] {
             std::mt19937 random(0x7A15);
             return ReadsAfterADash(random);
         }},
        {"WrittenRunsAtEveryPlace", "utf-7", [] { return Written(SomeUnitRuns()); }},
        {"UnitRunsAtEveryPlace", "widestring", [] { return AsUtf16(SomeUnitRuns()); }},
        {"UnitRunsCutByOneByte", "widestring", [] { return AsUtf16(SomeUnitRuns()).substr(1); }},
    };
}

class BulkUtf7 : public ::testing::TestWithParam<Utf7Case> {};

TEST_P(BulkUtf7, AgreesWithTheClassesInEveryPieceAndRoom) {
    const Utf7Case& c = GetParam();
    const std::string input = c.Make();
    const std::vector<std::string> targets =
        c.From == "utf-7" ? std::vector<std::string>{"widestring", "utf-8", "utf-7", "iso-8859-2", "us-ascii"}
                          : std::vector<std::string>{"utf-7"};
    struct Feeding {
        std::size_t Piece;
        std::size_t Room;
    };
    // Pieces that cut windows and groups at every place, into room that
    // lets whole windows go at once, and into little room.
    const Feeding feedings[] = {{1 << 20, 1 << 20}, {4093, 1 << 16}, {97, 4096},
                                {80, 512},          {65, 1 << 16},   {63, 1 << 16},
                                {8, 1 << 16},       {1, 600},        {1 << 20, TBulkConverter::kMinOutput}};
    for (const std::string& to : targets) {
        const Outcome expected = ViaClasses(c.From, to, input, false, true);
        for (const Feeding& feeding : feedings) {
            for (const cpu::TInstructionSet set : cpu::SupportedInstructionSets()) {
                const Outcome actual = ViaBulkIn(set, c.From, to, input, false, true, feeding.Piece, feeding.Room);
                const std::string where = std::string(cpu::InstructionSetName(set)) + ": " + c.From + " -> " + to +
                                          ", pieces of " + std::to_string(feeding.Piece) + ", room " +
                                          std::to_string(feeding.Room);
                ASSERT_EQ(actual.Failures, expected.Failures) << where << "\ninput " << Hex(input);
                ASSERT_EQ(Hex(actual.Output), Hex(expected.Output)) << where;
            }
        }
    }
}

std::string CaseName(const ::testing::TestParamInfo<Utf7Case>& info) { return info.param.Name; }

INSTANTIATE_TEST_SUITE_P(Inputs, BulkUtf7, ::testing::ValuesIn(Cases()), CaseName);

// --- Edges of the windows and of the pieces --------------------------------------------------

// A run whose characters end exactly where a window of 64 bytes ends, with
// fewer than a window's bytes after it (so no window follows and the steps
// take the rest): every start of the run within the window (its "+" the
// window's last byte too), every kind of
// end, in every form.
TEST(BulkUtf7Windows, RunEndingAtTheWindowsEndConvertsAsTheClassesDo) {
    std::mt19937 random(0xE0D);
    const std::string ends[] = {"-", " ", "a", "-a", "."};
    for (std::size_t direct = 0; direct <= 63; ++direct) {
        for (const std::string& end : ends) {
            for (const std::size_t tail : {std::size_t{15}, std::size_t{16}, std::size_t{40}, std::size_t{78}}) {
                // "+" at `direct`, its characters to byte 63.
                const std::string input = std::string(direct, 'x') + "+" +
                                          RandomChars(random, static_cast<int>(63 - direct)) + end +
                                          std::string(tail, 'y');
                const Outcome expected = ViaClasses("utf-7", "widestring", input, false, true);
                for (const cpu::TInstructionSet set : cpu::SupportedInstructionSets()) {
                    for (const char* to : {"widestring", "utf-8"}) {
                        const Outcome want =
                            std::string(to) == "widestring" ? expected : ViaClasses("utf-7", to, input, false, true);
                        const Outcome actual = ViaBulkIn(set, "utf-7", to, input, false, true, input.size(), 1 << 16);
                        const std::string where =
                            std::string(cpu::InstructionSetName(set)) + " to " + to + ": " + Hex(input);
                        ASSERT_EQ(actual.Failures, want.Failures) << where;
                        ASSERT_EQ(Hex(actual.Output), Hex(want.Output)) << where;
                    }
                }
            }
        }
    }
}

struct LoneByteCase {
    std::string Name;
    std::string Input;  // UTF-16LE units and a lone byte after them
    std::int64_t Offset;
};

void PrintTo(const LoneByteCase& c, std::ostream* os) { *os << c.Name << ": " << Hex(c.Input); }

std::vector<LoneByteCase> LoneByteCases() {
    const std::string units =
        AsUtf16(u"Hi Mom \x263A! a+b=c \x00E9t\x00E9 and more text to fill a block or two of units");
    return {
        {"LoneByteOnly", "x", 0},
        {"OneUnit", std::string("a\0b", 3), 2},
        {"InARun", AsUtf16(u"\x00E9") + "b", 2},
        {"AfterBlocks", units + "z", static_cast<std::int64_t>(units.size())},
        {"AfterBlocksInARun", units + AsUtf16(u"\x263A") + "\x01", static_cast<std::int64_t>(units.size() + 2)},
    };
}

class BulkUtf7LoneByte : public ::testing::TestWithParam<LoneByteCase> {};

// UTF-16LE to UTF-7 of odd length, the lone last byte held back from a
// call that was not the last and then met by an empty last call: the read
// that it begins fails at its own offset, as the classes' read of it does.
TEST_P(BulkUtf7LoneByte, FailsAtTheLoneBytesOffsetInTheEmptyLastCall) {
    const LoneByteCase& c = GetParam();
    for (const cpu::TInstructionSet set : cpu::SupportedInstructionSets()) {
        const cpu::TScopedInstructionSet scope(set);
        const std::string form(cpu::InstructionSetName(set));
        std::unique_ptr<TBulkConverter> converter = TBulkConverter::Create("widestring", "utf-7");
        ASSERT_NE(converter, nullptr);
        std::vector<std::uint8_t> room(4 * c.Input.size() + TBulkConverter::kMinOutput);
        const std::span<const std::uint8_t> input(reinterpret_cast<const std::uint8_t*>(c.Input.data()),
                                                  c.Input.size());
        const TBulkStep first = converter->Convert(input, room, false);
        ASSERT_EQ(first.Status, TBulkStatus::Done) << form;
        ASSERT_EQ(first.Consumed, c.Input.size()) << form;
        const TBulkStep end = converter->Convert({}, room, true);
        ASSERT_EQ(end.Status, TBulkStatus::Failed) << form;
        EXPECT_EQ(end.Consumed, 0u) << form;
        EXPECT_EQ(converter->Failure().Offset, c.Offset) << form;
        EXPECT_EQ(converter->Failure().Message, "Unexpected end of input") << form;
        // And as the classes report it.
        const Outcome expected = ViaClasses("widestring", "utf-7", c.Input, false, false);
        ASSERT_EQ(expected.Failures.size(), 1u);
        EXPECT_EQ(expected.Failures[0], std::to_string(c.Offset) + ": Unexpected end of input") << form;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BulkUtf7LoneByte, ::testing::ValuesIn(LoneByteCases()),
                         [](const ::testing::TestParamInfo<LoneByteCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace wrenfold
