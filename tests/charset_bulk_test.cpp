// The bulk conversion path against the reader and writer classes, driven as
// wrenfold-conv drives them, for every pair of registered charsets on
// generated inputs fed in pieces of several sizes into small and large
// output, in every instruction set the processor has; the inverse table's
// winners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/stream.h"
#include "charset/bulk.h"
#include "cpu/instruction_sets.h"
#include "charset/bulk/kernels/single_byte/inverse_table.h"
#include "charset/registry.h"
#include "charset/single_byte.h"
#include "charset/single_byte_steps.h"
#include "charset_test_support.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::Difference;
using testing_support::Encoded;
using testing_support::Hex;
using testing_support::Joined;
using testing_support::KernelCase;
using testing_support::KernelCases;
using testing_support::OffsetLine;
using testing_support::Outcome;
using testing_support::ViaBulk;
using testing_support::ViaBulkIn;
using testing_support::ViaClasses;

// --- Generated inputs ------------------------------------------------------------------

// Code units of every kind the codecs treat apart: ASCII (NUL, "+" and "-"
// among them), Latin, Cyrillic and Greek, CJK, surrogate halves, the top.
std::u16string RandomUnits(std::mt19937& random, std::size_t count) {
    static constexpr char16_t kSpecial[] = {0x0000, 0x002B, 0x002D, 0x0020, 0x002C, 0x0041, 0x007F, 0x0080, 0x00D7,
                                            0x00E9, 0x00FF, 0x0100, 0x010D, 0x0142, 0x017E, 0x03A9, 0x0416, 0x07FF,
                                            0x0800, 0x20AC, 0x4E2D, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFEFF, 0xFFFF};
    std::u16string units;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned pick = random() % 16;
        char16_t unit = 0;
        if (pick < 7) {
            unit = static_cast<char16_t>(0x20 + random() % 0x5F);  // printable ASCII
        } else if (pick < 9) {
            unit = static_cast<char16_t>(random() % 0x80);
        } else if (pick < 11) {
            unit = kSpecial[random() % std::size(kSpecial)];
        } else if (pick < 13) {
            unit = static_cast<char16_t>(0xA0 + random() % 0x1E0);
        } else if (pick < 14) {
            unit = static_cast<char16_t>(0x0391 + random() % 0xC0);
        } else {
            unit = static_cast<char16_t>(random() % 0x10000);
        }
        units += unit;
    }
    return units;
}

struct Input {
    std::string Name;
    std::string Bytes;
};

std::vector<Input> InputsFor(const std::string& from) {
    std::vector<Input> inputs;
    std::mt19937 random(0x5EED + static_cast<unsigned>(from.size()));
    std::string every;
    for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
    for (int b = 255; b >= 0; --b) every += static_cast<char>(b);
    inputs.push_back({"every byte up and down", every});
    std::string noise;
    for (int i = 0; i < 1500; ++i) noise += static_cast<char>(random() % 256);
    inputs.push_back({"random bytes", noise});
    const std::string text = Encoded(from, RandomUnits(random, 1500));
    inputs.push_back({"text", text});
    inputs.push_back({"text cut by one byte", text.substr(0, text.size() - 1)});
    // Bad bytes now and then, at places that fall on every piece boundary
    // in turn.
    std::string spoilt = text;
    for (std::size_t at = 7; at < spoilt.size(); at += 61 + random() % 67) {
        spoilt[at] = static_cast<char>(random() % 256);
    }
    inputs.push_back({"text with stray bytes", spoilt});
    inputs.push_back({"empty", ""});
    if (CharsetKey(from) == "utf-7") {
        // Runs of every length, ended by every kind of byte: a complete or
        // unfinished group, an odd or even byte count, "-" absorbed or not.
        static constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        static const std::string kEnds[] = {"-", ".", "a", "+", std::string(1, '\0'), "\xE9", "-+", ""};
        std::string runs;
        for (int length = 0; length <= 13; ++length) {
            for (const std::string& ending : kEnds) {
                runs += "x+";
                for (int i = 0; i < length; ++i) runs += kBase64[random() % 64];
                runs += ending;
            }
        }
        inputs.push_back({"runs of every length", runs});
        // Units in runs of every length, as the writer ends them.
        std::u16string units;
        for (int length = 1; length <= 13; ++length) {
            for (int i = 0; i < length; ++i) units += static_cast<char16_t>(0x100 + random() % 0xFF00);
            units += (length % 3 == 0) ? u'-' : (length % 3 == 1) ? u'.' : u'z';
        }
        inputs.push_back({"written runs", Encoded(from, units)});
        inputs.push_back({"a plus at the end", "ab+"});
    }
    return inputs;
}

// Every registered key.
std::vector<std::string> RegistryKeys() {
    return {"",
            "cp-1250",
            "iso-8859-1",
            "iso-8859-10",
            "iso-8859-11",
            "iso-8859-13",
            "iso-8859-14",
            "iso-8859-15",
            "iso-8859-16",
            "iso-8859-2",
            "iso-8859-3",
            "iso-8859-4",
            "iso-8859-5",
            "iso-8859-6",
            "iso-8859-7",
            "iso-8859-8",
            "iso-8859-9",
            "us-ascii",
            "utf-7",
            "utf-8",
            "widestring",
            "windows-1250"};
}

// --- Every pair --------------------------------------------------------------------------

class BulkAgreesWithClasses : public ::testing::TestWithParam<std::string> {};

TEST_P(BulkAgreesWithClasses, ForEveryTargetInputAndPieceSize) {
    const std::string& from = GetParam();
    struct Feeding {
        std::size_t Piece;
        std::size_t Room;
    };
    const Feeding feedings[] = {{1, 1 << 16},
                                {3, TBulkConverter::kMinOutput},
                                {64, TBulkConverter::kMinOutput},
                                {4093, 1 << 16},
                                {1 << 20, TBulkConverter::kMinOutput + 5}};
    for (const Input& input : InputsFor(from)) {
        for (const std::string& to : RegistryKeys()) {
            for (const bool charRefs : {false, true}) {
                for (const bool keepGoing : {false, true}) {
                    const Outcome expected = ViaClasses(from, to, input.Bytes, charRefs, keepGoing);
                    for (const Feeding& feeding : feedings) {
                        for (const cpu::TInstructionSet set : cpu::SupportedInstructionSets()) {
                            const Outcome actual =
                                ViaBulkIn(set, from, to, input.Bytes, charRefs, keepGoing, feeding.Piece, feeding.Room);
                            const std::string where =
                                std::string(cpu::InstructionSetName(set)) + ": '" + from + "' -> '" + to + "', " +
                                input.Name + (charRefs ? ", char refs" : "") + (keepGoing ? ", going on" : "") +
                                ", pieces of " + std::to_string(feeding.Piece) + ", room " +
                                std::to_string(feeding.Room);
                            ASSERT_EQ(Joined(actual.Failures), Joined(expected.Failures)) << where;
                            ASSERT_TRUE(actual.Output == expected.Output)
                                << where << ": " << Difference(expected.Output, actual.Output);
                        }
                    }
                }
            }
        }
    }
}

std::string KeyCaseName(const ::testing::TestParamInfo<std::string>& info) {
    return testing_support::CaseName(info.index, info.param.empty() ? "empty key" : info.param);
}

INSTANTIATE_TEST_SUITE_P(FromEachCharset, BulkAgreesWithClasses, ::testing::ValuesIn(RegistryKeys()), KeyCaseName);

// Failures passed over inside the loops, after the first few of an input:
// the same output as going on after each one, the first ones returned as
// they were, and every one counted by its kind.
class BulkPassesOverFailures : public ::testing::TestWithParam<std::string> {};

TEST_P(BulkPassesOverFailures, AsGoingOnAfterEachWould) {
    const std::string& from = GetParam();
    const std::string key = CharsetKey(from);
    for (const Input& input : InputsFor(from)) {
        for (const std::string& to : RegistryKeys()) {
            const Outcome expected = ViaClasses(from, to, input.Bytes, false, true);
            std::int64_t unencodable = 0;
            for (const std::string& line : expected.Failures) {
                if (line.find(": cannot encode U+") != std::string::npos) ++unencodable;
            }
            const auto undecodable = static_cast<std::int64_t>(expected.Failures.size()) - unencodable;
            for (const std::uint64_t returned : {0u, 1u, 5u}) {
                for (const std::size_t piece : {std::size_t{7}, std::size_t{1} << 20}) {
                    std::unique_ptr<TBulkConverter> converter = TBulkConverter::Create(from, to);
                    converter->SetFailuresReturned(returned);
                    std::vector<std::uint8_t> out(TBulkConverter::kMinOutput + 5);
                    std::string output;
                    std::vector<std::string> failures;
                    const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.Bytes.data());
                    std::size_t position = 0;
                    do {
                        const std::size_t n = std::min(piece, input.Bytes.size() - position);
                        const bool last = position + n == input.Bytes.size();
                        std::span<const std::uint8_t> rest(bytes + position, n);
                        for (;;) {
                            const TBulkStep step = converter->Convert(rest, out, last);
                            output.append(reinterpret_cast<const char*>(out.data()), step.Produced);
                            rest = rest.subspan(step.Consumed);
                            if (step.Status == TBulkStatus::Failed) {
                                const TConversionFailure& failure = converter->Failure();
                                failures.push_back(OffsetLine(failure.Offset, FailureText(failure, key)));
                                continue;
                            }
                            if (step.Status == TBulkStatus::Done) break;
                        }
                        position += n;
                    } while (position < input.Bytes.size());
                    output.append(reinterpret_cast<const char*>(out.data()), converter->Flush(out));
                    const std::string where = "'" + from + "' -> '" + to + "', " + input.Name + ", " +
                                              std::to_string(returned) + " returned, pieces of " +
                                              std::to_string(piece);
                    const std::size_t shown = std::min<std::size_t>(returned, expected.Failures.size());
                    ASSERT_EQ(Joined(failures),
                              Joined(std::vector<std::string>(expected.Failures.begin(),
                                                              expected.Failures.begin() + static_cast<long>(shown))))
                        << where;
                    ASSERT_TRUE(output == expected.Output) << where << ": " << Difference(expected.Output, output);
                    ASSERT_EQ(converter->FailureCounts().Undecodable, undecodable) << where;
                    ASSERT_EQ(converter->FailureCounts().Unencodable, unencodable) << where;
                    // Each input counts its own.
                    converter->BeginInput();
                    ASSERT_EQ(converter->FailureCounts().Undecodable + converter->FailureCounts().Unencodable, 0)
                        << where;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FromEachCharset, BulkPassesOverFailures, ::testing::ValuesIn(RegistryKeys()), KeyCaseName);

// --- Literal cases -------------------------------------------------------------------------

struct LiteralCase {
    std::string Name;
    std::string From;
    std::string To;
    std::string Input;
    bool CharRefs;
    std::string Output;
    std::string Failures;  // "OFFSET: TEXT\n" each
};

void PrintTo(const LiteralCase& c, std::ostream* os) {
    *os << c.Name << ": " << c.From << " -> " << c.To << ": " << Hex(c.Input);
}

class BulkLiteral : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(BulkLiteral, GivesTheBytesAndFailures) {
    const LiteralCase& c = GetParam();
    TBulkOptions options;
    options.UseCharRefs = c.CharRefs;
    options.KeepGoing = true;
    const TBulkResult result = ConvertBuffer(c.From, c.To, c.Input, options);
    ASSERT_TRUE(result.Known);
    std::string failures;
    for (const TConversionFailure& f : result.Failures) {
        failures += OffsetLine(f.Offset, FailureText(f, CharsetKey(c.From))) + "\n";
    }
    EXPECT_EQ(Hex(result.Output), Hex(c.Output)) << Hex(c.Input);
    EXPECT_EQ(failures, c.Failures) << Hex(c.Input);
}

std::string LiteralName(const ::testing::TestParamInfo<LiteralCase>& info) { return info.param.Name; }

using std::string_literals::operator""s;

INSTANTIATE_TEST_SUITE_P(
    Cases, BulkLiteral,
    ::testing::Values(
        // Where several bytes share a code point, the bisection's winner.
        LiteralCase{"Cp1250NulIs88", "utf-8", "cp-1250", "a\0b"s, false,
                    "a\x88"
                    "b",
                    ""},
        LiteralCase{"Iso8859_8TimesIsAA", "widestring", "iso-8859-8", "\xD7\x00"s, false, "\xAA", ""},
        LiteralCase{"Iso8859_8ReadsD7AsTimes", "iso-8859-8", "widestring", "\xD7\xAA", false, "\xD7\x00\xD7\x00"s, ""},
        // Byte 0 has no character in a single-byte charset.
        LiteralCase{"SingleByteNul", "iso-8859-2", "utf-8", "A\0B"s, false, "AB",
                    "1: byte 0x00 has no character in iso-8859-2\n"},
        LiteralCase{"Iso8859_2ToUtf16", "ISO-8859-2", "widestring", "\xA9\xB9z", false, "\x60\x01\x61\x01z\x00"s, ""},
        LiteralCase{"CannotEncode", "utf-8", "iso-8859-1", "x\xE2\x82\xACy", false, "xy", "1: cannot encode U+20AC\n"},
        LiteralCase{"CharRef", "utf-8", "iso-8859-1", "x\xE2\x82\xACy", true, "x&#x20AC;y", ""},
        LiteralCase{"SurrogateToUtf8", "widestring", "utf-8", "\x3D\xD8\x00\xDE"s, false, "\xED\xA0\xBD\xED\xB8\x80",
                    ""},
        LiteralCase{"Utf8CutShort", "utf-8", "widestring", "A\xE2\x82", false, "A\x00"s,
                    "1: Unexpected end of input\n"},
        LiteralCase{"WidestringOddByte", "widestring", "utf-8", "A\0B"s, false, "A", "2: Unexpected end of input\n"},
        LiteralCase{"Utf8FourBytes", "utf-8", "utf-8", "\xF0\x9F\x98\x80!", false, "!",
                    "0: Illegal character\n1: Illegar UTF-8 character beginning with #x9F\n"
                    "2: Illegar UTF-8 character beginning with #x98\n"
                    "3: Illegar UTF-8 character beginning with #x80\n"}),
    LiteralName);

// An unknown name, or a call before Initialize, cannot pass for a
// conversion of nothing: it raises, with what to do.
TEST(BulkConverter, AnUnknownCharsetRaisesWithWhatToDo) {
    for (const auto& [from, to] : {std::pair{"latin1", "utf-8"}, std::pair{"utf-8", "UTF-16"}}) {
        const std::string unknown = std::string(from) == "latin1" ? "latin1" : "UTF-16";
        const std::string expected = "wrenfold bulk conversion: '" + unknown +
                                     "' is not a registered charset (the keys are in wrenfold::CharReaders; "
                                     "wrenfold::ResolveCharsetName takes aliases)";
        for (const bool buffer : {false, true}) {
            try {
                if (buffer)
                    ConvertBuffer(from, to, std::string_view("a"));
                else
                    TBulkConverter::Create(from, to);
                ADD_FAILURE() << from << " -> " << to << ": nothing raised";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), expected);
            }
        }
    }
    EXPECT_NE(TBulkConverter::Create("UTF-8", "ISO-8859-2"), nullptr);
    EXPECT_TRUE(ConvertBuffer("UTF-8", "ISO-8859-2", std::string_view("a")).Known);
}

TEST(BulkConverter, CountsOffsetsOfEachInputFromZero) {
    std::unique_ptr<TBulkConverter> converter = TBulkConverter::Create("utf-8", "utf-8");
    std::vector<std::uint8_t> out(TBulkConverter::kMinOutput);
    const std::uint8_t first[] = {'a', 0xC3};
    EXPECT_EQ(converter->Convert(first, out, false).Status, TBulkStatus::Done);
    EXPECT_EQ(converter->InputOffset(), 2);
    const TBulkStep cut = converter->Convert({}, out, true);
    EXPECT_EQ(cut.Status, TBulkStatus::Failed);
    EXPECT_EQ(converter->Failure().Offset, 1);
    converter->BeginInput();
    const std::uint8_t second[] = {0xA9, 'b'};
    const TBulkStep bad = converter->Convert(second, out, true);
    EXPECT_EQ(bad.Status, TBulkStatus::Failed);
    EXPECT_EQ(bad.Consumed, 1u);
    EXPECT_EQ(converter->Failure().Offset, 0);
    EXPECT_EQ(converter->Failure().Message, "Illegar UTF-8 character beginning with #xA9");
}

// One converter over several buffers: each a new input (offsets from 0, no
// read held over) and flushed at its end, so each gives what it gives alone.
TEST(BulkConverter, ConvertsEachBufferAsANewInput) {
    struct Buffer {
        std::string Input;
        std::string Output;
        std::vector<std::int64_t> Offsets;
    };
    struct Case {
        const char* From;
        const char* To;
        bool KeepGoing;
        std::vector<Buffer> Buffers;
    };
    const std::vector<Case> cases = {
        {"widestring",
         "utf-7",
         false,
         {{std::string("\xE9\x00", 2), "+AOkA-", {}}, {std::string("a\x00", 2), "a", {}}}},
        {"utf-8",
         "utf-8",
         true,
         {{"x\xC3", "x", {1}},
          {"\xA9"
           "b\xFF",
           "b",
           {0, 2}},
          {"ok", "ok", {}}}},
        {"utf-8", "iso-8859-1", false, {{"\xE2\x82\xAC!", "", {0}}, {"\xC3\xA9", "\xE9", {}}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TBulkConverter> converter = TBulkConverter::Create(c.From, c.To);
        ASSERT_NE(converter, nullptr) << c.From << " -> " << c.To;
        for (const Buffer& b : c.Buffers) {
            const TBulkResult result = ConvertBuffer(
                *converter,
                std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(b.Input.data()), b.Input.size()),
                c.KeepGoing);
            SCOPED_TRACE(std::string(c.From) + " -> " + c.To + " on " + Hex(b.Input));
            EXPECT_TRUE(result.Known);
            EXPECT_EQ(Hex(result.Output), Hex(b.Output));
            std::vector<std::int64_t> offsets;
            for (const TConversionFailure& f : result.Failures) offsets.push_back(f.Offset);
            EXPECT_EQ(offsets, b.Offsets);
        }
    }
}

// A stream that fills every read with all the bytes asked for, for a few
// reads, and reports more than that: one byte more, or the most a count
// can say.
class TOverReportingInput : public TMemoryStream {
public:
    explicit TOverReportingInput(std::int32_t extra) : Extra_(extra) {}
    std::int32_t Read(void* buffer, std::int32_t count) override {
        if (Reads_ == 3 || count <= 0) return 0;
        auto* bytes = static_cast<std::uint8_t*>(buffer);
        for (std::int32_t i = 0; i < count; ++i)
            bytes[i] = static_cast<std::uint8_t>('a' + (Delivered.size() + i) % 26);
        Delivered.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
        ++Reads_;
        return Extra_ > INT32_MAX - count ? INT32_MAX : count + Extra_;
    }
    std::string Delivered;

private:
    std::int32_t Extra_;
    int Reads_ = 0;
};

// What a stream reports beyond the bytes asked for was never delivered:
// the conversion takes the bytes it asked for and nothing past them.
TEST(BulkConverter, ConvertStreamTakesNoMoreThanItAskedFor) {
    for (const std::int32_t extra : {1, INT32_MAX}) {
        std::unique_ptr<TBulkConverter> converter = TBulkConverter::Create("utf-8", "widestring");
        TOverReportingInput input(extra);
        TMemoryStream output;
        ASSERT_TRUE(converter->ConvertStream(input, output, [](const TConversionFailure&) { return false; }))
            << "reported " << extra << " more";
        EXPECT_EQ(std::string(output.Data().begin(), output.Data().end()),
                  ConvertBuffer("utf-8", "widestring", input.Delivered).Output)
            << "reported " << extra << " more";
    }
}

// --- The kernels' edges ----------------------------------------------------------------------
//
// The pairs that run through block kernels, on text of the shapes the
// kernels take in whole blocks, with one bad or odd item put in at every
// byte offset of the first blocks: the block that holds it is the one that
// falls back to read-by-read, the item may cut a sequence in two, and the
// pieces end before, inside and after a block or a sequence.

class BulkKernelEdges : public ::testing::TestWithParam<KernelCase> {};

TEST_P(BulkKernelEdges, AgreeWithTheClassesAroundEveryItem) {
    const KernelCase& c = GetParam();
    const std::string text = Encoded(c.From, c.Text);
    ASSERT_GT(text.size(), 120u);
    struct Feeding {
        std::size_t Piece;
        std::size_t Room;
    };
    const Feeding feedings[] = {
        {1, 1 << 16},      {7, TBulkConverter::kMinOutput},      {16, 1 << 16},
        {17, 1 << 16},     {18, TBulkConverter::kMinOutput + 5}, {1 << 20, TBulkConverter::kMinOutput},
        {1 << 20, 1 << 16}};
    for (const std::string& item : c.Items) {
        for (std::size_t at = 0; at <= 40; ++at) {
            const std::string input = text.substr(0, at) + item + text.substr(at);
            for (const bool charRefs : {false, true}) {
                const Outcome expected = ViaClasses(c.From, c.To, input, charRefs, true);
                for (const Feeding& feeding : feedings) {
                    for (const cpu::TInstructionSet set : cpu::SupportedInstructionSets()) {
                        const Outcome actual =
                            ViaBulkIn(set, c.From, c.To, input, charRefs, true, feeding.Piece, feeding.Room);
                        const std::string where = std::string(cpu::InstructionSetName(set)) + ": " + Hex(item) +
                                                  " at " + std::to_string(at) + (charRefs ? ", char refs" : "") +
                                                  ", pieces of " + std::to_string(feeding.Piece) + ", room " +
                                                  std::to_string(feeding.Room);
                        ASSERT_EQ(Joined(actual.Failures), Joined(expected.Failures)) << where;
                        ASSERT_TRUE(actual.Output == expected.Output)
                            << where << ": " << Difference(expected.Output, actual.Output);
                    }
                }
            }
        }
    }
}

std::string KernelCaseName(const ::testing::TestParamInfo<KernelCase>& info) { return info.param.Name; }

INSTANTIATE_TEST_SUITE_P(Cases, BulkKernelEdges, ::testing::ValuesIn(KernelCases()), KernelCaseName);

// Whole blocks of one unit at the edges of UTF-8's lengths through the
// converter in every set: each unit's bytes, literally.
TEST(BulkUtf16ToUtf8, GivesEachUnitsBytesInEverySet) {
    struct EdgeCase {
        char16_t Unit;
        std::string Bytes;
    };
    const EdgeCase cases[] = {{0x0800, "\xE0\xA0\x80"}, {0x07FF, "\xDF\xBF"},     {0x0080, "\xC2\x80"},
                              {0x007F, "\x7F"},         {0x0FFF, "\xE0\xBF\xBF"}, {0xFFFF, "\xEF\xBF\xBF"}};
    for (const EdgeCase& c : cases) {
        for (const std::size_t count : {std::size_t{8}, std::size_t{16}, std::size_t{64}, std::size_t{100}}) {
            std::string input;
            std::string expected;
            for (std::size_t i = 0; i < count; ++i) {
                input += static_cast<char>(c.Unit & 0xFF);
                input += static_cast<char>(c.Unit >> 8);
                expected += c.Bytes;
            }
            for (const cpu::TInstructionSet set : cpu::SupportedInstructionSets()) {
                const std::string where = std::string(cpu::InstructionSetName(set)) + ", " + std::to_string(count) +
                                          " of " + Hex(input.substr(0, 2));
                const Outcome whole = ViaBulkIn(set, "widestring", "utf-8", input, false, false, input.size(), 1 << 16);
                ASSERT_EQ(Joined(whole.Failures), "") << where;
                ASSERT_EQ(Hex(whole.Output), Hex(expected)) << where;
            }
        }
    }
}

}  // namespace
}  // namespace wrenfold
