// The bulk path's UTF-7 loops against the reader and writer classes, on
// inputs built for the places where those loops take many bytes at once:
// runs of every length that start at every place of a window, cross piece
// and window boundaries inside a group and end in every way, failures in
// the middle of eight characters, and on the writing side runs of every
// length at every place of a window of units. And the vector and scalar
// forms of the pieces, alike.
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
#include "charset/bulk/dispatch.h"
#include "charset/bulk/utf7_kernels.h"
#include "charset/registry.h"
#include "charset_test_support.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::Hex;
using testing_support::Outcome;
using testing_support::ViaBulk;
using testing_support::ViaBulkIn;
using testing_support::ViaClasses;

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

// What the writer makes of units, as the reader's input.
std::string Written(const std::u16string& units) {
    TMemoryStream out;
    std::unique_ptr<TCharWriter> writer = NewCharWriter("utf-7");
    writer->AttachStream(&out, false);
    for (const char16_t unit : units) writer->WriteChar(unit);
    writer->Flush();
    writer->AttachStream(nullptr, false);
    return std::string(out.Data().begin(), out.Data().end());
}

std::string AsUtf16(const std::u16string& units) {
    std::string bytes;
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Units in runs of every length from 0 to 70, at every place of a window
// of 32 units, between direct units of both kinds, "+" inside and outside
// runs.
std::u16string UnitRunsAtEveryPlace(std::mt19937& random) {
    static constexpr char16_t kDirect[] = {u' ', u'a', u'-', u'.', u'Z', u'\n', u'?', u'7', u'\''};
    static constexpr char16_t kOthers[] = {u'+',   u',',   u'!',   0x0000, 0x00E9, 0x0141, 0x0416,
                                           0x4E2D, 0xD800, 0xFFFF, 0x0080, 0x7F00, 0x8000, 0x012B};
    std::u16string units;
    int place = 0;
    for (int length = 0; length <= 70; ++length) {
        for (const char16_t close : kDirect) {
            for (int i = 0; i < place % 37; ++i) units += kDirect[random() % std::size(kDirect)];
            for (int i = 0; i < length; ++i) units += kOthers[random() % std::size(kOthers)];
            units += close;
            place += 5;
        }
    }
    for (int place2 = 0; place2 < 40; ++place2) {
        units += std::u16string(static_cast<std::size_t>(place2), u'q') + u"+a+" + char16_t{0x0100};
    }
    return units;
}

std::u16string SomeUnitRuns() {
    std::mt19937 random(0x7A12);
    return UnitRunsAtEveryPlace(random);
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
            for (const bulk_dispatch::TInstructionSet set : bulk_dispatch::SupportedInstructionSets()) {
                const Outcome actual = ViaBulkIn(set, c.From, to, input, false, true, feeding.Piece, feeding.Room);
                const std::string where = std::string(bulk_dispatch::InstructionSetName(set)) + ": " + c.From + " -> " +
                                          to + ", pieces of " + std::to_string(feeding.Piece) + ", room " +
                                          std::to_string(feeding.Room);
                ASSERT_EQ(actual.Failures, expected.Failures) << where << "\ninput " << Hex(input);
                ASSERT_EQ(Hex(actual.Output), Hex(expected.Output)) << where;
            }
        }
    }
}

std::string CaseName(const ::testing::TestParamInfo<Utf7Case>& info) { return info.param.Name; }

INSTANTIATE_TEST_SUITE_P(Inputs, BulkUtf7, ::testing::ValuesIn(Cases()), CaseName);

// --- The vector and scalar forms -------------------------------------------------------------

// Windows of bytes with every byte value at every place.
std::vector<std::string> ByteWindows() {
    std::vector<std::string> windows;
    std::mt19937 random(0xB17E);
    for (int value = 0; value < 256; ++value) {
        std::string window;
        for (int i = 0; i < 80; ++i) window += kBase64[random() % 64];
        window[static_cast<std::size_t>(value % 64)] = static_cast<char>(value);
        window[static_cast<std::size_t>((value * 7 + 3) % 64)] = static_cast<char>(255 - value);
        windows.push_back(window);
    }
    std::string plain(80, 'x');
    windows.push_back(plain);
    return windows;
}

TEST(BulkUtf7Forms, ClassifyTheSameBytesAlike) {
    for (const std::string& window : ByteWindows()) {
        const auto* in = reinterpret_cast<const std::uint8_t*>(window.data());
        bulk_utf7::TWindow scalar;
        bulk_utf7::ClassifyScalar(in, scalar);
        for (const bulk_dispatch::TInstructionSet set : bulk_dispatch::SupportedInstructionSets()) {
            const bulk_dispatch::TKernels& k = bulk_dispatch::KernelsFor(set);
            const std::string where = std::string(bulk_dispatch::InstructionSetName(set)) + ": " + Hex(window);
            bulk_utf7::TWindow vector;
            k.Utf7Classify(in, vector);
            EXPECT_EQ(vector.Stop, scalar.Stop) << where;
            EXPECT_EQ(vector.Base64, scalar.Base64) << where;
            EXPECT_EQ(vector.Dash, scalar.Dash) << where;
            EXPECT_EQ(Hex(std::string(vector.Wide, vector.Wide + 128)),
                      Hex(std::string(scalar.Wide, scalar.Wide + 128)))
                << where;
            for (std::size_t from = 0; from < 64; from += 9) {
                std::vector<std::uint8_t> a(160, 0), b(160, 0);
                ASSERT_EQ(k.Utf7DirectBytes(in + from, 64 - from, a.data()),
                          bulk_utf7::DirectBytesScalar(in + from, 64 - from, b.data()))
                    << where;
                ASSERT_EQ(k.Utf7DirectUnits(in + from, 64 - from, a.data()),
                          bulk_utf7::DirectUnitsScalar(in + from, 64 - from, b.data()))
                    << where;
            }
        }
    }
}

// The units of a run's characters straight from the tables, as the bits
// of DecodeEightValid and DecodeLeading give them: eight characters, and
// the leading ones of every count with any bytes after them.
TEST(BulkUtf7Forms, DecodeUnitsAsTheBitsGiveThem) {
    bulk_utf7::TBase64Values values;
    values.Fill();
    std::mt19937 random(0xDEC0);
    for (int round = 0; round < 400; ++round) {
        std::string bytes;
        for (int i = 0; i < 8; ++i) bytes += kBase64[random() % 64];
        const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
        auto unitsOf = [](std::uint64_t le, unsigned k) { return static_cast<char16_t>(le >> (16 * k)); };
        const std::uint64_t eight = bulk_utf7::UnitsOfSix(bulk_utf7::DecodeEightValid(values, in), false, 0);
        for (unsigned k = 0; k < 3; ++k) {
            ASSERT_EQ(unitsOf(bulk_utf7::DecodeEightUnits(values, in), k), bulk_utf7::UnitOfSix(eight, k)) << bytes;
        }
        for (unsigned count = 0; count <= 8; ++count) {
            // Past the count, any byte: another character, or none.
            std::string mixed = bytes;
            for (unsigned i = count; i < 8; ++i) mixed[i] = "!A-\x80z+\0/"[(round + i) % 8];
            const auto* at = reinterpret_cast<const std::uint8_t*>(mixed.data());
            const std::uint64_t units = bulk_utf7::UnitsOfSix(bulk_utf7::DecodeLeading(values, at, count), false, 0);
            const std::uint64_t le = bulk_utf7::DecodeLeadingUnits(values, at, count);
            ASSERT_EQ(le >> 48, 0u) << Hex(mixed) << ", " << count;
            for (unsigned k = 0; k < 3; ++k) {
                ASSERT_EQ(unitsOf(le, k), bulk_utf7::UnitOfSix(units, k))
                    << Hex(mixed) << ", " << count << ", unit " << k;
            }
        }
    }
}

// A run's characters taken at once, in every form: the units that the
// characters' bits give, decoded here bit by bit from the alphabet (a
// missing character of a last group gives zero bits), with runs that hold
// a unit of 0 ("AAA") at every place, which every form refuses.
TEST(BulkUtf7Forms, DecodeRunUnitsAsTheBitsGiveThem) {
    bulk_utf7::TBase64Values values;
    values.Fill();
    std::mt19937 random(0x5EED7);
    for (int round = 0; round < 600; ++round) {
        const unsigned chars = 1 + static_cast<unsigned>(round % 64);
        std::string text;
        for (unsigned i = 0; i < chars; ++i) text += kBase64[random() % 64];
        if (round % 3 == 0) {
            // Sixteen zero bits from a random character on.
            const unsigned at = static_cast<unsigned>(random() % chars);
            for (unsigned i = at; i < std::min(chars, at + 3); ++i) text[i] = 'A';
        }
        std::string input = text + std::string(8, '!');
        // The bits, six per character, and the whole bytes a group gives.
        std::vector<int> bits;
        for (const char c : text) {
            const auto value = static_cast<int>(std::string(kBase64).find(c));
            for (int b = 5; b >= 0; --b) bits.push_back(value >> b & 1);
        }
        while (bits.size() % 24 != 0) bits.push_back(0);
        const unsigned partial[] = {0, 1, 1, 2};
        const unsigned bytes = 3 * (chars / 4) + partial[chars % 4];
        const unsigned units = bytes / 2;
        std::string expected;
        bool hasZero = false;
        for (unsigned u = 0; u < units; ++u) {
            unsigned unit = 0;
            for (unsigned b = 0; b < 16; ++b) unit = unit << 1 | static_cast<unsigned>(bits[16 * u + b]);
            hasZero = hasZero || unit == 0;
            expected += static_cast<char>(unit & 0xFF);
            expected += static_cast<char>(unit >> 8);
        }
        const auto* in = reinterpret_cast<const std::uint8_t*>(input.data());
        for (const bulk_dispatch::TInstructionSet set : bulk_dispatch::SupportedInstructionSets()) {
            const std::string where =
                std::string(bulk_dispatch::InstructionSetName(set)) + ": " + Hex(text) + ", " + std::to_string(units);
            std::vector<std::uint8_t> out(2 * units + 32, 0xEE);
            const bool taken = bulk_dispatch::KernelsFor(set).Utf7DecodeRunUnits(values, in, chars, units, out.data());
            ASSERT_EQ(taken, !hasZero) << where;
            if (taken) {
                ASSERT_EQ(Hex(std::string(out.begin(), out.begin() + 2 * units)), Hex(expected)) << where;
            }
        }
    }
}

// The writer's forms that this processor has, by the dispatch's table.
using bulk_dispatch::TInstructionSet;

std::vector<TInstructionSet> WriterForms() { return bulk_dispatch::SupportedInstructionSets(); }

std::string FormName(TInstructionSet set) { return std::string(bulk_dispatch::InstructionSetName(set)); }

unsigned DirectBlockOf(TInstructionSet set, const std::uint8_t* in, std::uint8_t* out) {
    return bulk_dispatch::KernelsFor(set).Utf7DirectBlock(in, out);
}

TEST(BulkUtf7Forms, ClassifyTheSameUnitsAlike) {
    // Every unit up to 0x101 and some above, at every place of a block.
    std::vector<char16_t> values;
    for (char16_t unit = 0; unit <= 0x101; ++unit) values.push_back(unit);
    for (const char16_t unit : {0x7FFF, 0x8000, 0x8041, 0xFF41, 0xFFFF, 0x0141, 0x2B00, 0x0A00, 0x002B, 0xFF2B}) {
        values.push_back(unit);
    }
    for (std::size_t k = 0; k < values.size(); ++k) {
        std::u16string units(16, u'a');
        units[k % 16] = values[k];
        units[(k * 5 + 1) % 16] = values[(k * 3) % values.size()];
        const std::string bytes = AsUtf16(units);
        const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
        std::uint8_t scalar[16];
        const unsigned expected = bulk_utf7::DirectBlockScalar(in, scalar);
        for (const TInstructionSet form : WriterForms()) {
            std::uint8_t packed[16];
            ASSERT_EQ(DirectBlockOf(form, in, packed), expected) << FormName(form) << " " << Hex(bytes);
            for (std::size_t i = 0; i < 16; ++i) {
                if ((expected >> i) & 1) {
                    ASSERT_EQ(packed[i], scalar[i]) << FormName(form) << " " << Hex(bytes);
                }
            }
        }
    }
}

// The direct units by the writer's own classes, literally: the first set of
// RFC 2152 and the white-space characters, without the optional ones; in
// every form, at every place of a block.
TEST(BulkUtf7Forms, TakeExactlyTheDirectUnits) {
    const std::string direct = "\t\n\r '()-./:?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (char16_t unit = 0; unit < 0x200; ++unit) {
        const bool expected = unit > 0 && unit < 0x80 && direct.find(static_cast<char>(unit)) != std::string::npos;
        for (const TInstructionSet form : WriterForms()) {
            const std::size_t place = unit % 16;
            std::u16string units(16, u'!');
            units[place] = unit;
            const std::string bytes = AsUtf16(units);
            std::uint8_t out[16];
            const unsigned mask = DirectBlockOf(form, reinterpret_cast<const std::uint8_t*>(bytes.data()), out);
            EXPECT_EQ(mask, expected ? 1u << place : 0u) << FormName(form) << " U+" << std::hex << unsigned{unit};
            if (expected) {
                EXPECT_EQ(out[place], unit) << FormName(form);
            }
        }
    }
}

// The writer over units in each form, against the writer class: the
// units in pieces of every size, into room that cuts blocks at every
// place, the state carried from one piece to the next.
TEST(BulkUtf7Forms, EncodeTheSameUnitsAsTheWriter) {
    std::mt19937 random(0x7A16);
    std::u16string long_runs;
    // Direct text and runs much longer than a block, and runs that end at
    // every place of a block.
    for (int length = 0; length <= 50; ++length) {
        long_runs += std::u16string(static_cast<std::size_t>(length * 3 % 41), u'x');
        for (int i = 0; i < length; ++i) long_runs += static_cast<char16_t>(0x0400 + random() % 0x60);
        long_runs += (length % 2 == 0) ? u"-" : u" ";
    }
    // Every 6-bit value at every place of the characters of a group.
    std::u16string any_units;
    for (int i = 0; i < 600; ++i) any_units += static_cast<char16_t>(0x0100 + random() % 0xFF00);
    // Direct text with units not direct one by one, "+" among them, at
    // every place of a block, and now and then two together.
    std::u16string scattered;
    for (int i = 0; i < 3000; ++i) {
        const unsigned pick = random() % 16;
        scattered += pick < 9    ? u"ab -.Z?'7"[pick]
                     : pick < 13 ? static_cast<char16_t>(0x00C0 + random() % 0x100)
                     : pick < 15 ? u'+'
                                 : u',';
    }
    const std::u16string inputs[] = {SomeUnitRuns(),
                                     long_runs,
                                     any_units,
                                     scattered,
                                     std::u16string(100, u'+'),
                                     std::u16string(100, char16_t{0x00E9}),
                                     std::u16string(100, u'a')};
    bulk_utf7::TBase64Pairs pairs;
    pairs.Fill();
    for (const std::u16string& units : inputs) {
        const std::string expected = Written(units);
        const std::string bytes = AsUtf16(units);
        const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
        for (const TInstructionSet form : WriterForms()) {
            for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{17}, std::size_t{35}, std::size_t{3}}) {
                for (const std::size_t room : {std::size_t{1} << 16, std::size_t{64}, std::size_t{71}, std::size_t{6},
                                               std::size_t{113}, std::size_t{150}, std::size_t{257}}) {
                    TUtf7WriteState state;
                    std::string output;
                    std::vector<std::uint8_t> out(room);
                    for (std::size_t at = 0; at < units.size();) {
                        const std::size_t count = std::min(piece, units.size() - at);
                        // The piece alone, so that a read past it is seen
                        // (in the sanitizer builds) rather than taken.
                        const std::vector<std::uint8_t> alone(in + 2 * at, in + 2 * (at + count));
                        const bulk_utf7::TEncoded encoded = bulk_dispatch::KernelsFor(form).Utf7EncodeUtf16(
                            state, pairs, alone.data(), count, out.data(), room);
                        ASSERT_GT(encoded.Units, 0u);
                        ASSERT_LE(encoded.Units, count);
                        ASSERT_LE(encoded.Bytes, room);
                        output.append(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(encoded.Bytes));
                        at += encoded.Units;
                    }
                    std::uint8_t closing[kUtf7MaxUnitLength];
                    output.append(closing, closing + FlushUtf7(state, closing));
                    ASSERT_EQ(Hex(output), Hex(expected))
                        << FormName(form) << ", pieces of " << piece << ", room " << room;
                }
            }
        }
    }
}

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
                for (const bulk_dispatch::TInstructionSet set : bulk_dispatch::SupportedInstructionSets()) {
                    for (const char* to : {"widestring", "utf-8"}) {
                        const Outcome want =
                            std::string(to) == "widestring" ? expected : ViaClasses("utf-7", to, input, false, true);
                        const Outcome actual = ViaBulkIn(set, "utf-7", to, input, false, true, input.size(), 1 << 16);
                        const std::string where =
                            std::string(bulk_dispatch::InstructionSetName(set)) + " to " + to + ": " + Hex(input);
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
    for (const bulk_dispatch::TInstructionSet set : bulk_dispatch::SupportedInstructionSets()) {
        const bulk_dispatch::TScopedInstructionSet scope(set);
        const std::string form(bulk_dispatch::InstructionSetName(set));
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
