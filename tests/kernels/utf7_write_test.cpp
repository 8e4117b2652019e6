// The UTF-7 writer's pieces in every form this processor has: which units
// of a block are direct, by the writer's classes written out here, and the
// writer over units against the writer class, in pieces of every size into
// room that cuts blocks at every place; by RFC 2152's rules, against the
// standard writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "charset/bulk/kernels/utf7_write/utf7_write.h"
#include "charset/standard/utf7.h"
#include "charset/utf7.h"
#include "charset_test_support.h"
#include "kernels/kernel_test_support.h"

namespace wrenfold::kernel_tests {
namespace {

using testing_support::AsUtf16;
using testing_support::SomeUnitRuns;
using testing_support::Written;

using TDirectBlockCase = TFormCase<bulk_utf7::TDirectBlock>;
using TEncodeCase = TFormCase<bulk_utf7::TEncode>;

class Utf7DirectBlock : public ::testing::TestWithParam<TDirectBlockCase> {};
class Utf7EncodeUtf16 : public ::testing::TestWithParam<TEncodeCase> {};

// The direct units by the writer's own classes, literally: the first set of
// RFC 2152 and the white-space characters, without the optional ones.
bool IsDirect(char16_t unit) {
    const std::string direct = "\t\n\r '()-./:?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    return unit > 0 && unit < 0x80 && direct.find(static_cast<char>(unit)) != std::string::npos;
}

// The block's mask and its direct units' bytes; 16 bytes of room exactly,
// the block followed by more units.
void CheckBlock(const TDirectBlockCase& form, const std::u16string& units) {
    const std::string bytes = AsUtf16(units);
    const TPrefix in(bytes, AsUtf16(std::u16string(16, u'a')));
    TRoom out(16);
    unsigned expected = 0;
    for (std::size_t i = 0; i < 16; ++i) expected |= IsDirect(units[i]) ? 1u << i : 0u;
    const std::string where = form.Name + " " + Hex(bytes);
    ASSERT_EQ(form.Function(in.Begin(), out.Begin()), expected) << where;
    for (std::size_t i = 0; i < 16; ++i) {
        if ((expected >> i) & 1) {
            ASSERT_EQ(out.Begin()[i], units[i]) << where;
        }
    }
    ASSERT_TRUE(out.GuardsKept()) << where;
}

// Every unit up to 0x200 at every place of a block.
TEST_P(Utf7DirectBlock, TakesExactlyTheDirectUnits) {
    for (char16_t unit = 0; unit < 0x200; ++unit) {
        std::u16string units(16, u'!');
        units[unit % 16] = unit;
        CheckBlock(GetParam(), units);
        if (HasFatalFailure()) return;
    }
}

// Every unit up to 0x101 and some above, two at a time at every place.
TEST_P(Utf7DirectBlock, ClassifiesUnitsAtEveryPlace) {
    std::vector<char16_t> values;
    for (char16_t unit = 0; unit <= 0x101; ++unit) values.push_back(unit);
    for (const char16_t unit : {0x7FFF, 0x8000, 0x8041, 0xFF41, 0xFFFF, 0x0141, 0x2B00, 0x0A00, 0x002B, 0xFF2B}) {
        values.push_back(unit);
    }
    for (std::size_t k = 0; k < values.size(); ++k) {
        std::u16string units(16, u'a');
        units[k % 16] = values[k];
        units[(k * 5 + 1) % 16] = values[(k * 3) % values.size()];
        CheckBlock(GetParam(), units);
        if (HasFatalFailure()) return;
    }
}

// Direct text and runs much longer than a block, runs that end at every
// place of a block, every 6-bit value at every place of a group's
// characters, and direct text with other units scattered in it.
std::vector<std::u16string> WriterInputs() {
    std::mt19937 random(0x7A16);
    std::u16string longRuns;
    for (int length = 0; length <= 50; ++length) {
        longRuns += std::u16string(static_cast<std::size_t>(length * 3 % 41), u'x');
        for (int i = 0; i < length; ++i) longRuns += static_cast<char16_t>(0x0400 + random() % 0x60);
        longRuns += (length % 2 == 0) ? u"-" : u" ";
    }
    std::u16string anyUnits;
    for (int i = 0; i < 600; ++i) anyUnits += static_cast<char16_t>(0x0100 + random() % 0xFF00);
    std::u16string scattered;
    for (int i = 0; i < 3000; ++i) {
        const unsigned pick = random() % 16;
        scattered += pick < 9    ? u"ab -.Z?'7"[pick]
                     : pick < 13 ? static_cast<char16_t>(0x00C0 + random() % 0x100)
                     : pick < 15 ? u'+'
                                 : u',';
    }
    return {SomeUnitRuns(),
            longRuns,
            anyUnits,
            scattered,
            std::u16string(100, u'+'),
            std::u16string(100, char16_t{0x00E9}),
            std::u16string(100, u'a')};
}

// The units in pieces of `piece`, each followed in its buffer by more
// units, into exactly `room` bytes at a time; the state carried from one
// piece to the next, the writer's bytes at the end.
std::string EncodeInPieces(const TEncodeCase& form, const bulk_utf7::TBase64Pairs& pairs, const std::string& bytes,
                           std::size_t piece, std::size_t room, bool standard = false) {
    const std::size_t units = bytes.size() / 2;
    TUtf7WriteState state;
    std::string output;
    TRoom out(room);
    for (std::size_t at = 0; at < units;) {
        const std::size_t count = std::min(piece, units - at);
        const TPrefix in(bytes.substr(2 * at, 2 * count), AsUtf16(u"\u00E9a+a"));
        const bulk_utf7::TEncoded encoded = form.Function(state, pairs, in.Begin(), count, out.Begin(), room);
        EXPECT_GT(encoded.Units, 0u);
        EXPECT_LE(encoded.Units, count);
        EXPECT_LE(encoded.Bytes, room);
        EXPECT_TRUE(out.GuardsKept());
        if (encoded.Units == 0 || encoded.Units > count || !out.GuardsKept()) return output + "(stopped)";
        output += Text(out.Begin(), out.Begin() + encoded.Bytes);
        at += encoded.Units;
    }
    std::uint8_t closing[kUtf7MaxUnitLength];
    const std::size_t closed =
        standard ? static_cast<std::size_t>(bulk_utf7::CloseUtf7Standard(state, true, closing) - closing)
                 : FlushUtf7(state, closing);
    return output + Text(closing, closing + closed);
}

TEST_P(Utf7EncodeUtf16, WritesWhatTheWriterWrites) {
    bulk_utf7::TBase64Pairs pairs;
    pairs.Fill();
    for (const std::u16string& units : WriterInputs()) {
        const std::string expected = Written(units);
        const std::string bytes = AsUtf16(units);
        for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{17}, std::size_t{35}, std::size_t{3}}) {
            for (const std::size_t room :
                 {std::size_t{1} << 16, std::size_t{64}, std::size_t{71}, std::size_t{6}, std::size_t{113},
                  std::size_t{150}, std::size_t{257}, std::size_t{471}, std::size_t{700}}) {
                ASSERT_EQ(Hex(EncodeInPieces(GetParam(), pairs, bytes, piece, room)), Hex(expected))
                    << GetParam().Name << ", pieces of " << piece << ", room " << room;
            }
        }
    }
}

class Utf7EncodeUtf16Standard : public ::testing::TestWithParam<TEncodeCase> {};

// What the standard writer writes of the units (none a surrogate half), a
// code point at a time, with the end of the text.
std::string WrittenByTheStandard(const std::u16string& units) {
    standard::TStandardUtf7Writer writer;
    std::string out;
    std::uint8_t bytes[standard::TStandardUtf7Writer::kMaxStep];
    for (const char16_t unit : units) out += Text(bytes, bytes + writer.EncodeInto(unit, bytes));
    return out + Text(bytes, bytes + writer.CloseInto(bytes));
}

TEST_P(Utf7EncodeUtf16Standard, WritesWhatTheStandardWriterWrites) {
    bulk_utf7::TBase64Pairs pairs;
    pairs.Fill();
    std::vector<std::u16string> inputs = WriterInputs();
    // Commas among direct text and after runs of every length.
    std::u16string commas;
    for (int length = 0; length <= 20; ++length) commas += std::u16string(length, u'\u00E9') + u", a,b";
    inputs.push_back(commas);
    for (std::u16string& units : inputs) {
        for (char16_t& unit : units) {
            if (unit >= 0xD800 && unit < 0xE000) unit = 0x4E00;
        }
        const std::string expected = WrittenByTheStandard(units);
        const std::string bytes = AsUtf16(units);
        for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{17}, std::size_t{35}, std::size_t{3}}) {
            for (const std::size_t room : {std::size_t{1} << 16, std::size_t{64}, std::size_t{71}, std::size_t{6},
                                           std::size_t{113}, std::size_t{257}, std::size_t{471}}) {
                ASSERT_EQ(Hex(EncodeInPieces(GetParam(), pairs, bytes, piece, room, true)), Hex(expected))
                    << GetParam().Name << ", pieces of " << piece << ", room " << room;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, Utf7DirectBlock, ::testing::ValuesIn(FormCases(bulk_utf7::kDirectBlock)),
                         FormCaseName());
INSTANTIATE_TEST_SUITE_P(Forms, Utf7EncodeUtf16, ::testing::ValuesIn(FormCases(bulk_utf7::kEncodeUtf16)),
                         FormCaseName());
INSTANTIATE_TEST_SUITE_P(Forms, Utf7EncodeUtf16Standard,
                         ::testing::ValuesIn(FormCases(bulk_utf7::kEncodeUtf16Standard)), FormCaseName());

}  // namespace
}  // namespace wrenfold::kernel_tests
