// Base64, quoted-printable and "Q": each one's edges and faults as a table
// of literal inputs and results, the streaming objects against the whole
// buffer over every split of the input, in every instruction set.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "base/exception.h"
#include "cpu/instruction_sets.h"
#include "encoding/encoding_tables.h"
#include "mime/base64.h"
#include "mime/kernels/dispatch.h"
#include "mime/q_encoding.h"
#include "mime/quoted_printable.h"
#include "test_support.h"

namespace wrenfold::mime {
namespace {

using testing_support::Hex;
using testing_support::MailLikeBytes;

struct DecodeCase {
    const char* Name;
    std::string Input;
    std::string Data;
    bool Ok;
    // -1 for no fault.
    std::int64_t FaultAt;
    std::string FaultText;  // a part of the first fault's message
    std::int64_t FaultCount;
};

void ExpectDecoded(const DecodeCase& c, const TDecodeResult& got) {
    SCOPED_TRACE(std::string(c.Name) + " input " + Hex(c.Input));
    EXPECT_EQ(Hex(got.Data), Hex(c.Data));
    EXPECT_EQ(got.Ok, c.Ok);
    EXPECT_EQ(got.HaveFault, c.FaultAt >= 0);
    EXPECT_EQ(got.FaultCount, c.FaultCount);
    if (c.FaultAt >= 0 && got.HaveFault) {
        EXPECT_EQ(got.Fault.Offset, c.FaultAt);
        EXPECT_NE(got.Fault.Message.find(c.FaultText), std::string::npos) << got.Fault.Message;
    }
}

const DecodeCase kStrictBase64[] = {
    {"Empty", "", "", true, -1, "", 0},
    {"TwoPads", "Zg==", "f", true, -1, "", 0},
    {"OnePad", "Zm8=", "fo", true, -1, "", 0},
    {"NoPad", "Zm9vYmFy", "foobar", true, -1, "", 0},
    {"EveryValue", "+/09AZaz", "\xFB\xFD\x3D\x01\x96\xB3", true, -1, "", 0},
    {"EndsInsideAQuantum", "Zm9vZg", "foo", false, 4, "ends inside a quantum", 1},
    {"PaddingCutShort", "Zg=", "", false, 0, "padding is not complete", 1},
    {"PadAsSecondCharacter", "Z===", "", false, 1, "first or second", 1},
    {"PadFirst", "=Zg=", "", false, 0, "first or second", 1},
    {"DataAfterThePadding", "Zg==Zg==", "f", false, 4, "after the padding", 1},
    {"ThirdPad", "Zg===", "f", false, 4, "\"=\" after the padding", 1},
    {"CharacterBetweenPads", "Zg=a", "", false, 3, "inside a quantum", 1},
    {"LineBreakIsNoCharacter", "Zm9v\r\nYmFy", "foo", false, 4, "byte 0x0D is not a base64 character", 1},
    {"Minus", "Zm9-v", "", false, 3, "byte 0x2D", 1},
    {"HighByte", "Zm9v\xFF", "foo", false, 4, "byte 0xFF", 1},
};

const DecodeCase kLinesBase64[] = {
    {"LineBreaks", "Zm9v\r\nYmFy\r\n", "foobar", true, -1, "", 0},
    {"LoneLf", "Zm\n9v", "foo", true, -1, "", 0},
    {"BreakInsidePadding", "Zg=\r\n=", "f", true, -1, "", 0},
    {"Space", "Zm9v YmFy", "foo", false, 4, "byte 0x20", 1},
};

const DecodeCase kLenientBase64[] = {
    {"WhiteSpaceSkipped", "Zm9v YmFy\t\r\n", "foobar", true, -1, "", 0},
    {"OtherCharacterSkippedAndCounted", "Zm9v*Ym-Fy", "foobar", true, 4, "byte 0x2A", 2},
    // A quantum that the end cuts short is decoded as far as it goes, and
    // reported, as Python's email package salvages it.
    {"MissingPadding", "Zm9vZg", "foof", true, 4, "ends inside a quantum: decoded as far as it goes", 1},
    {"ThreeCharacters", "XXX", "]u", true, 0, "ends inside a quantum", 1},
    {"TwoCharacters", "ab", "i", true, 0, "ends inside a quantum", 1},
    {"PaddingCutShort", "abcdef=", "i\xB7\x1Dy", true, 4, "padding is not complete", 1},
    {"LoneCharacterAtTheEnd", "Zm9vZ", "foo", true, 4, "lone", 1},
    {"PaddingEndsTheData", "Zg==Zm9v", "f", true, 4, "after the padding", 4},
    {"StrayPad", "Zg=a", "\x66\x06", true, 3, "inside a quantum", 2},
    // The "=" is skipped and the data after it read on: one fault for it,
    // and one for the quantum that the end cuts short (7 characters left).
    {"DataAfterAStrayPad", "Zg=aZm9v", "\x66\x06\x99\x9B\xDB", true, 3, "\"=\" inside a quantum, skipped", 2},
    {"WholeQuantaAfterAStrayPad", "Zg=aZm9vw", "\x66\x06\x99\x9B\xDB\xF0", true, 3, "\"=\" inside a quantum", 1},
    {"EarlyPad", "Z=g=", "f", true, 1, "first or second", 2},
};

TEST(MimeBase64Decode, StrictTable) {
    for (const DecodeCase& c : kStrictBase64) ExpectDecoded(c, Base64Decode(c.Input, TBase64Mode::Strict));
}

TEST(MimeBase64Decode, StrictLinesTable) {
    for (const DecodeCase& c : kLinesBase64) ExpectDecoded(c, Base64Decode(c.Input, TBase64Mode::StrictLines));
}

TEST(MimeBase64Decode, LenientTable) {
    for (const DecodeCase& c : kLenientBase64) ExpectDecoded(c, Base64Decode(c.Input, TBase64Mode::Lenient));
}

// Runs a decoder over `input` cut into pieces of `piece` bytes.
template <typename TDecoder>
std::string DecodeInPieces(TDecoder& decoder, const std::string& input, std::size_t piece) {
    std::string out;
    std::vector<std::uint8_t> room(TDecoder::MaxOutput(piece) + TDecoder::kFinishRoom);
    for (std::size_t i = 0; i < input.size(); i += piece) {
        const std::size_t n = std::min(piece, input.size() - i);
        const std::size_t made =
            decoder.Update({reinterpret_cast<const std::uint8_t*>(input.data()) + i, n}, room.data());
        out.append(reinterpret_cast<const char*>(room.data()), made);
    }
    out.append(reinterpret_cast<const char*>(room.data()), decoder.Finish(room.data()));
    return out;
}

// The same bytes and the same faults at the same offsets, however the
// input is cut, with each kernel form the processor has.
TEST(MimeBase64Decode, PiecesAndFormsAgreeWithTheWholeBuffer) {
    const std::string data = MailLikeBytes(3000);
    std::string encoded = Base64Encode(data);
    const std::string faulty = encoded.substr(0, 1500) + "*" + encoded.substr(1500);
    for (const cpu::TInstructionSet set : cpu::SupportedInstructionSets()) {
        SCOPED_TRACE(cpu::InstructionSetName(set));
        cpu::TScopedInstructionSet scoped(set);
        ASSERT_EQ(kernels::ActiveKernels().Set, set);
        for (const std::size_t piece :
             {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{64}, encoded.size()}) {
            SCOPED_TRACE("pieces of " + std::to_string(piece));
            TBase64Decoder lines(TBase64Mode::StrictLines);
            EXPECT_EQ(DecodeInPieces(lines, encoded, piece), data);
            EXPECT_FALSE(lines.Faults().Stopped());

            std::vector<TMimeFault> faults;
            TBase64Decoder lenient(TBase64Mode::Lenient, [&](const TMimeFault& f) {
                faults.push_back(f);
                return true;
            });
            EXPECT_EQ(DecodeInPieces(lenient, faulty, piece), data);
            ASSERT_EQ(faults.size(), 1u);
            EXPECT_EQ(faults[0].Offset, 1500);

            TBase64Decoder strict(TBase64Mode::StrictLines);
            const std::string before = DecodeInPieces(strict, faulty, piece);
            EXPECT_TRUE(strict.Faults().Stopped());
            EXPECT_EQ(strict.Faults().First().Offset, 1500);
            EXPECT_EQ(before,
                      Base64Decode(encoded.substr(0, 1500), TBase64Mode::StrictLines).Data.substr(0, before.size()));
        }
    }
}

struct EncodeCase {
    const char* Name;
    std::string Input;
    std::string Output;
};

TEST(MimeBase64Encode, Table) {
    const std::string line57 = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4";
    std::string bytes57, bytes58;
    for (int i = 0; i < 57; ++i) bytes57 += static_cast<char>(i);
    bytes58 = bytes57 + '\x39';
    const EncodeCase kLines[] = {
        {"Empty", "", ""},
        {"OneByte", "f", "Zg==\r\n"},
        {"TwoBytes", "fo", "Zm8=\r\n"},
        {"ThreeBytes", "foo", "Zm9v\r\n"},
        {"ExactlyOneLine", bytes57, line57 + "\r\n"},
        {"OneMoreByte", bytes58, line57 + "\r\nOQ==\r\n"},
    };
    for (const EncodeCase& c : kLines) {
        SCOPED_TRACE(std::string(c.Name) + " input " + Hex(c.Input));
        EXPECT_EQ(Base64Encode(c.Input, TBase64Lines::Mime76), c.Output);
    }
    EXPECT_EQ(Base64Encode(bytes58, TBase64Lines::None), line57 + "OQ==");
    EXPECT_EQ(Base64Encode("\xFB\xFF", TBase64Lines::None), "+/8=");
}

TEST(MimeBase64Encode, PiecesGiveTheWholeBufferAndEveryLineHas76Characters) {
    const std::string data = MailLikeBytes(1000);
    const std::string whole = Base64Encode(data);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{56}, std::size_t{58}}) {
        TBase64Encoder encoder;
        std::string out;
        std::vector<std::uint8_t> room(TBase64Encoder::MaxOutput(piece) + TBase64Encoder::kFinishRoom);
        for (std::size_t i = 0; i < data.size(); i += piece) {
            const std::size_t n = std::min(piece, data.size() - i);
            out.append(reinterpret_cast<const char*>(room.data()),
                       encoder.Update({reinterpret_cast<const std::uint8_t*>(data.data()) + i, n}, room.data()));
        }
        out.append(reinterpret_cast<const char*>(room.data()), encoder.Finish(room.data()));
        EXPECT_EQ(out, whole) << "pieces of " << piece;
    }
    std::size_t start = 0;
    for (std::size_t end; (end = whole.find("\r\n", start)) != std::string::npos; start = end + 2) {
        if (end + 2 < whole.size()) {
            EXPECT_EQ(end - start, 76u) << "line at " << start;
        }
    }
    EXPECT_EQ(start, whole.size());
}

const DecodeCase kQPDecode[] = {
    {"Plain", "abc", "abc", true, -1, "", 0},
    {"UpperEscape", "a=3Db", "a=b", true, -1, "", 0},
    {"LowerEscape", "a=3db=c3=A9", "a=b\xC3\xA9", true, -1, "", 0},
    {"SoftBreakCrlf", "soft=\r\nbreak", "softbreak", true, -1, "", 0},
    {"SoftBreakLf", "soft=\nbreak", "softbreak", true, -1, "", 0},
    {"WhiteSpaceAfterSoftBreak", "soft= \t\r\nbreak", "softbreak", true, -1, "", 0},
    {"SoftBreakAtTheEnd", "end=\r\n", "end", true, -1, "", 0},
    {"EqualsAtTheEnd", "end=", "end", true, -1, "", 0},
    {"WhiteSpaceBeforeCrlf", "trail  \r\nx", "trail\r\nx", true, -1, "", 0},
    {"WhiteSpaceBeforeLf", "trail \t\nx", "trail\nx", true, -1, "", 0},
    {"WhiteSpaceAtTheEnd", "tail \t", "tail", true, -1, "", 0},
    {"EscapedSpaceStays", "a =20\r\n", "a  \r\n", true, -1, "", 0},
    {"SpaceInsideALine", "a  b\tc", "a  b\tc", true, -1, "", 0},
    {"LoneCr", "a \rb", "a \rb", true, -1, "", 0},
    {"EightBitStays", "caf\xE9", "caf\xE9", true, -1, "", 0},
    {"NotAnEscape", "x=G1y", "x=G1y", true, 1, "begins neither", 1},
    {"OneDigitAtTheEnd", "x=4", "x=4", true, 1, "begins neither", 1},
    {"SecondDigitBad", "x=4G", "x=4G", true, 1, "begins neither", 1},
    {"EqualsBeforeAnEscape", "==41", "=A", true, 0, "begins neither", 1},
    {"EqualsThenLoneCr", "a=\rb", "a=\rb", true, 1, "begins neither", 1},
    {"EqualsThenSpaceThenText", "a= b", "a= b", true, 1, "begins neither", 1},
    {"TwoFaults", "=x=y", "=x=y", true, 0, "begins neither", 2},
};

TEST(MimeQuotedPrintableDecode, Table) {
    for (const DecodeCase& c : kQPDecode) ExpectDecoded(c, QPDecode(c.Input));
}

TEST(MimeQuotedPrintableDecode, PiecesAndFormsAgreeWithTheWholeBuffer) {
    // The table's cases, and each of them in a long line, where the AVX2
    // form takes whole blocks.
    std::vector<DecodeCase> cases(std::begin(kQPDecode), std::end(kQPDecode));
    const std::string before(40, 'x');
    for (const DecodeCase& c : kQPDecode) {
        cases.push_back({c.Name, before + c.Input + before, before + c.Data + before, c.Ok,
                         c.FaultAt < 0 ? -1 : c.FaultAt + 40, c.FaultText, c.FaultCount});
    }
    for (const cpu::TInstructionSet set : cpu::SupportedInstructionSets()) {
        cpu::TScopedInstructionSet scoped(set);
        ASSERT_EQ(kernels::ActiveKernels().Set, set);
        for (const DecodeCase& c : cases) {
            if (c.Input.size() > 80 &&
                (c.Name == std::string("WhiteSpaceAtTheEnd") || c.Name == std::string("EqualsAtTheEnd") ||
                 c.Name == std::string("OneDigitAtTheEnd") || c.Name == std::string("SoftBreakAtTheEnd"))) {
                continue;  // their point is the end of the input
            }
            for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1000}}) {
                SCOPED_TRACE(std::string(cpu::InstructionSetName(set)) + " " + c.Name + " " + Hex(c.Input) +
                             " in pieces of " + std::to_string(piece));
                std::vector<std::int64_t> offsets;
                TQPDecoder decoder([&](const TMimeFault& f) {
                    offsets.push_back(f.Offset);
                    return true;
                });
                EXPECT_EQ(Hex(DecodeInPieces(decoder, c.Input, piece)), Hex(c.Data));
                EXPECT_EQ(static_cast<std::int64_t>(offsets.size()), c.FaultCount);
                if (!offsets.empty()) {
                    EXPECT_EQ(offsets[0], c.FaultAt);
                }
            }
        }
    }
}

// Each escape, break and white space at every offset around the vector
// forms' blocks (32 and 64 bytes, and the two bytes read after a block),
// so that a block's end falls before, inside and after it, with much or
// little after it (so that the last whole block is followed by fewer bytes
// than a block reads, and what it carries into them is taken after the
// loop of blocks): the same bytes and faults from every form, and each
// form's run stops where the scalar one does.
TEST(MimeQuotedPrintableDecode, BlockEdgesFallInsideEscapesAndBreaks) {
    struct TPiece {
        const char* Name;
        std::string Input;
        std::string Data;
        int FaultAt;  // from the piece's start, -1 for none
    };
    const TPiece kPieces[] = {
        {"Escapes", "=C3=A9", "\xC3\xA9", -1},
        {"LowerEscape", "=3d", "=", -1},
        {"SoftBreakCrlf", "=\r\n", "", -1},
        {"SoftBreakLf", "=\n", "", -1},
        {"Crlf", "\r\n", "\r\n", -1},
        {"Lf", "\n", "\n", -1},
        {"LoneCr", "\r", "\r", -1},
        {"SpaceBetweenWords", " ", " ", -1},
        {"SpacesBeforeCrlf", " \t\r\n", "\r\n", -1},
        {"TwoSpaces", "  ", "  ", -1},
        {"BadEscape", "=G1", "=G1", 0},
        {"EqualsThenSpace", "= ", "= ", 0},
        {"SoftBreakThenEscape", "=\r\n=41", "A", -1},
    };
    for (const cpu::TInstructionSet set : cpu::SupportedInstructionSets()) {
        cpu::TScopedInstructionSet scoped(set);
        ASSERT_EQ(kernels::ActiveKernels().Set, set);
        for (const TPiece& piece : kPieces) {
            for (std::size_t at = 0; at < 140; ++at) {
                for (const std::size_t tail : {std::size_t{100}, std::size_t{1}, std::size_t{2}, std::size_t{17}}) {
                    const std::string input = std::string(at, 'x') + piece.Input + std::string(tail, 'y');
                    SCOPED_TRACE(std::string(cpu::InstructionSetName(set)) + " " + piece.Name + " at " +
                                 std::to_string(at) + " " + Hex(input));
                    const TDecodeResult result = QPDecode(input);
                    EXPECT_EQ(Hex(result.Data), Hex(std::string(at, 'x') + piece.Data + std::string(tail, 'y')));
                    EXPECT_EQ(result.FaultCount, piece.FaultAt < 0 ? 0 : 1);
                    if (piece.FaultAt >= 0 && result.HaveFault) {
                        EXPECT_EQ(result.Fault.Offset, static_cast<std::int64_t>(at) + piece.FaultAt);
                    }
                    const auto* in = reinterpret_cast<const std::uint8_t*>(input.data());
                    std::vector<std::uint8_t> scalarOut(input.size()), formOut(input.size());
                    const kernels::TAdvance scalar =
                        kernels::DecodeQuotedPrintableRunScalar(in, in + input.size(), scalarOut.data());
                    const kernels::TAdvance run =
                        kernels::ActiveKernels().DecodeQuotedPrintableRun(in, in + input.size(), formOut.data());
                    EXPECT_EQ(run.In - in, scalar.In - in);
                    EXPECT_EQ(Hex(std::string(formOut.data(), run.Out)),
                              Hex(std::string(scalarOut.data(), scalar.Out)));
                }
            }
        }
    }
}

TEST(MimeQuotedPrintableDecode, HandlerStopsAfterTheFault) {
    TQPDecoder decoder([](const TMimeFault&) { return false; });
    EXPECT_EQ(DecodeInPieces(decoder, "ab=XYcd=41", 100), "ab=");
}

TEST(MimeQuotedPrintableEncode, Table) {
    const std::string a75(75, 'a');
    const EncodeCase kText[] = {
        {"Plain", "abc", "abc"},
        {"Equals", "a=b", "a=3Db"},
        {"SpaceAtTheEnd", "tail ", "tail=20"},
        {"SpaceBeforeCrlf", "tail \r\nx", "tail=20\r\nx"},
        {"TabBeforeLf", "tab\t\n", "tab=09\n"},
        {"SpaceInside", "a b\tc", "a b\tc"},
        {"EightBit", "caf\xC3\xA9", "caf=C3=A9"},
        {"LoneCr", "a\rb", "a=0Db"},
        {"SpaceBeforeLoneCr", "a \rb", "a =0Db"},
        {"Control", std::string("\x00\x1F", 2), "=00=1F"},
        {"Del", "\x7F", "=7F"},
        {"SoftBreakAt76", std::string(80, 'a'), a75 + "=\r\n" + "aaaaa"},
        {"EscapeNotSplit", std::string(74, 'a') + "=", std::string(74, 'a') + "=\r\n=3D"},
        {"HardBreakResetsTheLine", a75 + "\r\n" + a75, a75 + "\r\n" + a75},
    };
    for (const EncodeCase& c : kText) {
        SCOPED_TRACE(std::string(c.Name) + " input " + Hex(c.Input));
        EXPECT_EQ(Hex(QPEncode(c.Input, TQPMode::Text)), Hex(c.Output));
        EXPECT_EQ(Hex(QPDecode(QPEncode(c.Input, TQPMode::Text)).Data), Hex(c.Input));
    }
    EXPECT_EQ(QPEncode("a \r\nb", TQPMode::Binary), "a =0D=0Ab");
    EXPECT_EQ(QPDecode(QPEncode("a \r\nb\n", TQPMode::Binary)).Data, "a \r\nb\n");
}

TEST(MimeQEncoding, EncodeTable) {
    const EncodeCase kCases[] = {
        {"Space", "a b", "a_b"},
        {"Underscore", "a_b", "a=5Fb"},
        {"Question", "a?b", "a=3Fb"},
        {"Equals", "a=b", "a=3Db"},
        {"Tab", "\t", "=09"},
        {"Specials", "x.y(z)\"<>,:;@[]\\", "x=2Ey=28z=29=22=3C=3E=2C=3A=3B=40=5B=5D=5C"},
        {"LineBreaks", "\r\n", "=0D=0A"},
        {"EightBit", "\xC3\xA9", "=C3=A9"},
        {"StandForThemselves", "Az09!*+-/", "Az09!*+-/"},
    };
    for (const EncodeCase& c : kCases) {
        SCOPED_TRACE(std::string(c.Name) + " input " + Hex(c.Input));
        EXPECT_EQ(QEncode(c.Input), c.Output);
        EXPECT_EQ(Hex(QDecode(c.Output).Data), Hex(c.Input));
    }
}

TEST(MimeQEncoding, DecodeTable) {
    const DecodeCase kCases[] = {
        {"Underscore", "a_b", "a b", true, -1, "", 0},
        {"Escapes", "=c3=A9", "\xC3\xA9", true, -1, "", 0},
        {"EqualsAtTheEnd", "a=", "a=", true, 1, "two hexadecimal", 1},
        {"OneDigit", "=4", "=4", true, 0, "two hexadecimal", 1},
        {"NoDigits", "=XY", "=XY", true, 0, "two hexadecimal", 1},
        {"EqualsBeforeAnEscape", "==41", "=A", true, 0, "two hexadecimal", 1},
    };
    for (const DecodeCase& c : kCases) ExpectDecoded(c, QDecode(c.Input));
}

// Before the library's load every table is zero: each call says so
// instead of decoding with it.
TEST(MimeEncodings, CallsBeforeTheTablesAreFilledRaise) {
    const auto savedDecode = Base64DecodeTable;
    const auto savedQ = QEncodeTable;
    Base64DecodeTable.fill(0);
    QEncodeTable = {};
    const std::vector<std::function<void()>> calls = {
        [] { Base64Decode("Zg=="); },   [] { Base64Encode("f"); },  [] { QPDecode("a"); },
        [] { QPEncode("a"); },          [] { QDecode("a"); },       [] { QEncode("a"); },
        [] { TBase64Decoder decoder; }, [] { TQPEncoder encoder; },
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        EXPECT_THROW(calls[i](), Exception);
    }
    Base64DecodeTable = savedDecode;
    QEncodeTable = savedQ;
    EXPECT_EQ(Base64Decode("Zg==").Data, "f");
}

}  // namespace
}  // namespace wrenfold::mime
