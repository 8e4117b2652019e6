// Every mail encoder and decoder through the one coder interface: a table
// of inputs with their literal output and faults, run over every split of
// each input into pieces, each piece given its output room exactly (with
// guard bytes after it), and the whole-buffer form beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "mime/base64.h"
#include "mime/coder.h"
#include "mime/q_encoding.h"
#include "mime/quoted_printable.h"
#include "test_support.h"

namespace wrenfold::mime {
namespace {

using testing_support::Hex;

struct TExpectedFault {
    std::int64_t Offset;
    TFaultOutcome Outcome;
    const char* Part;  // a part of the message
};

using TMakeCoder = std::function<std::unique_ptr<TCoder>(TFaultHandler)>;

template <Coder T, class... Args>
TMakeCoder Make(Args... args) {
    return [=](TFaultHandler handler) -> std::unique_ptr<TCoder> {
        if constexpr (std::is_constructible_v<T, Args..., TFaultHandler>) {
            return std::make_unique<TCoderOf<T>>(args..., std::move(handler));
        } else {
            return std::make_unique<TCoderOf<T>>(args...);
        }
    };
}

struct TCoderCase {
    const char* Name;
    TMakeCoder MakeCoder;
    std::function<std::string(std::string_view)> Whole;
    std::string Input;
    std::string Output;
    std::vector<TExpectedFault> Faults;
    bool Stopped;
};

std::string WholeData(const TDecodeResult& result) { return result.Data; }

const auto kBase64Lines = Make<TBase64Decoder>(TBase64Mode::StrictLines);
const auto kBase64Lenient = Make<TBase64Decoder>(TBase64Mode::Lenient);
const auto kQP = Make<TQPDecoder>();
const auto kQ = Make<TQDecoder>();
auto WholeBase64(TBase64Mode mode) {
    return [mode](std::string_view text) { return WholeData(Base64Decode(text, mode)); };
}
const auto kWholeQP = [](std::string_view text) { return WholeData(QPDecode(text)); };
const auto kWholeQ = [](std::string_view text) { return WholeData(QDecode(text)); };

using testing_support::Repeat;

// Where lines end and the input ends: a line of 76 stays whole, a lone "."
// is escaped, soft breaks take the text's own line end, white space at a
// line's end goes whatever its length, base64 lines of any width, a
// quantum that the end cuts short.
std::vector<TCoderCase> LineCases() {
    using O = TFaultOutcome;
    const auto lenient = WholeBase64(TBase64Mode::Lenient);
    return {
        {"QPEncodeLineOf76",
         Make<TQPEncoder>(TQPMode::Text),
         [](std::string_view data) { return QPEncode(data); },
         std::string(76, 'a') + "\r\n" + std::string(75, 'b') + "=",
         std::string(76, 'a') + "\r\n" + std::string(75, 'b') + "=\r\n=3D",
         {},
         false},
        {"QPEncodeLoneDots",
         Make<TQPEncoder>(TQPMode::Text),
         [](std::string_view data) { return QPEncode(data); },
         ".\r\n.a\n. \n.",
         "=2E\r\n.a\n.=20\n=2E",
         {},
         false},
        {"QPEncodeSoftBreaksAsTheText",
         Make<TQPEncoder>(TQPMode::Text),
         [](std::string_view data) { return QPEncode(data); },
         "x\n" + std::string(80, 'a') + "\r\n" + std::string(80, 'b'),
         "x\n" + std::string(75, 'a') + "=\naaaaa\r\n" + std::string(75, 'b') + "=\r\nbbbbb",
         {},
         false},
        {"QPEncodeSoftBreaksLf",
         Make<TQPEncoder>(TQPMode::Binary, TQPSoftBreaks::Lf),
         [](std::string_view data) {
             TQPEncoder encoder(TQPMode::Binary, TQPSoftBreaks::Lf);
             return RunWhole(encoder, data);
         },
         std::string(74, 'a') + "\r\n",
         std::string(74, 'a') + "=\n=0D=0A",
         {},
         false},
        {"QPDecodeLongSpaceEndsALine",
         kQP,
         kWholeQP,
         "a" + std::string(129, ' ') + "\r\nb=" + std::string(2000, '\t') + "\r\nc",
         "a\r\nbc",
         {},
         false},
        {"QPDecodeLongSpaceInsideALine",
         kQP,
         kWholeQP,
         "a" + std::string(1030, ' ') + "b",
         "a" + std::string(1024, ' ') + "b",
         {{1, O::Skipped, "6 bytes of it left out"}},
         false},
        {"Base64EncodeOddColumnsLf",
         Make<TBase64Encoder>(TBase64Layout{5, TLineEnd::Lf}),
         [](std::string_view data) {
             return Base64Encode(data, TBase64Layout{5, TLineEnd::Lf});
         },
         "foobar!",
         "Zm9vY\nmFyIQ\n==\n",
         {},
         false},
        {"Base64EncodeOneLineLf",
         Make<TBase64Encoder>(TBase64Layout{0, TLineEnd::Lf}),
         [](std::string_view data) {
             return Base64Encode(data, TBase64Layout{0, TLineEnd::Lf});
         },
         Repeat("ABC", 30),
         Repeat("QUJD", 30) + "\n",
         {},
         false},
        {"Base64LenientQuantumCutShort",
         kBase64Lenient,
         lenient,
         "Zm9vXXX",
         "foo]u",
         {{4, O::Partial, "inside a quantum: decoded as far as it goes"}},
         false},
    };
}

std::vector<TCoderCase> Cases() {
    using O = TFaultOutcome;
    const auto lines = WholeBase64(TBase64Mode::StrictLines);
    const auto lenient = WholeBase64(TBase64Mode::Lenient);
    return {
        {"Base64Lines", kBase64Lines, lines, "Zm9v\r\nYmFy", "foobar", {}, false},
        {"Base64BadCharacterStops", kBase64Lines, lines, "Zm9vY*mFy", "foo", {{5, O::Stopped, "0x2A"}}, true},
        {"Base64EndsInsideAQuantum", kBase64Lines, lines, "Zm9vYm", "foo", {{4, O::Stopped, "inside a quantum"}}, true},
        {"Base64PadThenData", kBase64Lines, lines, "Zg==Zg==", "f", {{4, O::Stopped, "after the padding"}}, true},
        {"Base64LenientSkips", kBase64Lenient, lenient, "Zm9v*Ym Fy", "foobar", {{4, O::Skipped, "0x2A"}}, false},
        {"Base64LenientAfterPadding",
         kBase64Lenient,
         lenient,
         "Zg==Zm9v",
         "f",
         {{4, O::Skipped, "after the padding"},
          {5, O::Skipped, "after the padding"},
          {6, O::Skipped, "after the padding"},
          {7, O::Skipped, "after the padding"}},
         false},
        {"Base64LenientLoneCharacter", kBase64Lenient, lenient, "Zm9vZ", "foo", {{4, O::Skipped, "lone"}}, false},
        {"Base64LenientLong",
         kBase64Lenient,
         lenient,
         Repeat("QUJD", 30) + "*" + Repeat("QUJD", 10),
         Repeat("ABC", 40),
         {{120, O::Skipped, "0x2A"}},
         false},
        {"Base64LinesLong",
         kBase64Lines,
         lines,
         Repeat("QUJD", 19) + "\r\n" + Repeat("QUJD", 19) + "\r\n",
         Repeat("ABC", 38),
         {},
         false},
        {"Base64Encode",
         Make<TBase64Encoder>(TBase64Lines::Mime76),
         [](std::string_view data) { return Base64Encode(data); },
         "foobar!",
         "Zm9vYmFyIQ==\r\n",
         {},
         false},
        {"Base64EncodeTwoLines",
         Make<TBase64Encoder>(TBase64Lines::Mime76),
         [](std::string_view data) { return Base64Encode(data); },
         Repeat("ABC", 20),
         Repeat("QUJD", 19) + "\r\n" + "QUJD\r\n",
         {},
         false},
        {"Base64EncodeOneRun",
         Make<TBase64Encoder>(TBase64Lines::None),
         [](std::string_view data) { return Base64Encode(data, TBase64Lines::None); },
         "\xFB\xFF",
         "+/8=",
         {},
         false},
        {"QPDecode", kQP, kWholeQP, "caf=C3=a9 =\r\nx  \r\n", "caf\xC3\xA9 x\r\n", {}, false},
        {"QPBadEscapeKept", kQP, kWholeQP, "a=ZZb=41", "a=ZZbA", {{1, O::Kept, "begins neither"}}, false},
        {"QPEscapeCutShortAtTheEnd", kQP, kWholeQP, "x=4", "x=4", {{1, O::Kept, "begins neither"}}, false},
        {"QPTwoFaults", kQP, kWholeQP, "=x=y", "=x=y", {{0, O::Kept, "neither"}, {2, O::Kept, "neither"}}, false},
        {"QPLong",
         kQP,
         kWholeQP,
         Repeat("caf=C3=A9 ", 10) + "=ZZ" + std::string(50, 'x'),
         Repeat("caf\xC3\xA9 ", 10) + "=ZZ" + std::string(50, 'x'),
         {{100, O::Kept, "begins neither"}},
         false},
        {"QPEncodeText",
         Make<TQPEncoder>(TQPMode::Text),
         [](std::string_view data) { return QPEncode(data); },
         "caf\xC3\xA9 =\r\n",
         "caf=C3=A9 =3D\r\n",
         {},
         false},
        {"QPEncodeSpaceAtTheEnd",
         Make<TQPEncoder>(TQPMode::Text),
         [](std::string_view data) { return QPEncode(data); },
         "tail \r\nx ",
         "tail=20\r\nx=20",
         {},
         false},
        {"QPEncodeSoftBreak",
         Make<TQPEncoder>(TQPMode::Text),
         [](std::string_view data) { return QPEncode(data); },
         std::string(80, 'a'),
         std::string(75, 'a') + "=\r\naaaaa",
         {},
         false},
        {"QPEncodeBinary",
         Make<TQPEncoder>(TQPMode::Binary),
         [](std::string_view data) { return QPEncode(data, TQPMode::Binary); },
         "a \r\nb",
         "a =0D=0Ab",
         {},
         false},
        {"QDecode", kQ, kWholeQ, "a_b=3F", "a b?", {}, false},
        {"QFaultAfterAnEscape", kQ, kWholeQ, "=41=ZZ", "A=ZZ", {{3, O::Kept, "two hexadecimal"}}, false},
        {"QEqualsAtTheEnd", kQ, kWholeQ, "a=", "a=", {{1, O::Kept, "two hexadecimal"}}, false},
        {"QLong",
         kQ,
         kWholeQ,
         Repeat("a_b=3F", 20) + "=4" + std::string(10, '_'),
         Repeat("a b?", 20) + "=4" + std::string(10, ' '),
         {{120, O::Kept, "two hexadecimal"}},
         false},
        {"QEncode",
         Make<TQEncoder>(),
         [](std::string_view data) { return QEncode(data); },
         "a b?_=\t",
         "a_b=3F=5F=3D=09",
         {},
         false},
        {"QEncodeStructure",
         Make<TQEncoder>(),
         [](std::string_view data) { return QEncode(data); },
         "x.y(z)\r\n\xC3\xA9",
         "x=2Ey=28z=29=0D=0A=C3=A9",
         {},
         false},
    };
}

// Every way to cut a short input into pieces; for a long one, every cut
// into two pieces and a stride of cuts into three.
std::vector<std::vector<std::size_t>> Splits(std::size_t size) {
    std::vector<std::vector<std::size_t>> splits;
    if (size <= 12) {
        const std::size_t gaps = size == 0 ? 0 : size - 1;
        for (std::uint32_t mask = 0; mask < (1u << gaps); ++mask) {
            std::vector<std::size_t> pieces;
            std::size_t start = 0;
            for (std::size_t i = 0; i < gaps; ++i) {
                if (mask & (1u << i)) {
                    pieces.push_back(i + 1 - start);
                    start = i + 1;
                }
            }
            pieces.push_back(size - start);
            splits.push_back(pieces);
        }
        return splits;
    }
    for (std::size_t a = 0; a <= size; ++a) splits.push_back({a, size - a});
    for (std::size_t a = 1; a < size; a += 7) {
        for (std::size_t b = a; b < size; b += 5) splits.push_back({a, b - a, size - b});
    }
    return splits;
}

constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kGuardBytes = 16;

// One call's output in room of exactly `room` bytes, guarded after it.
std::string Call(std::size_t room, const std::function<std::size_t(std::uint8_t*)>& call) {
    std::vector<std::uint8_t> out(room + kGuardBytes, kGuard);
    const std::size_t made = call(out.data());
    EXPECT_LE(made, room);
    for (std::size_t i = room; i < out.size(); ++i) {
        if (out[i] != kGuard) {
            ADD_FAILURE() << "written past its room of " << room << " bytes, at " << i;
            break;
        }
    }
    return std::string(reinterpret_cast<const char*>(out.data()), std::min(made, room));
}

struct TRun {
    std::string Output;
    std::vector<TMimeFault> Faults;
    bool Stopped = false;
    std::int64_t Count = 0;
};

TRun RunInPieces(const TCoderCase& c, const std::vector<std::size_t>& pieces) {
    TRun run;
    std::unique_ptr<TCoder> coder = c.MakeCoder([&run](const TMimeFault& fault) {
        run.Faults.push_back(fault);
        return true;
    });
    std::size_t at = 0;
    for (const std::size_t piece : pieces) {
        const std::span<const std::uint8_t> input = AsBytes(c.Input).subspan(at, piece);
        run.Output += Call(coder->MaxOutput(piece), [&](std::uint8_t* out) { return coder->Update(input, out); });
        at += piece;
    }
    run.Output += Call(coder->FinishRoom(), [&](std::uint8_t* out) { return coder->Finish(out); });
    run.Stopped = coder->Faults().Stopped();
    run.Count = coder->Faults().Count();
    return run;
}

std::string Shown(const std::vector<std::size_t>& pieces) {
    std::string text;
    for (const std::size_t piece : pieces) text += (text.empty() ? "" : "+") + std::to_string(piece);
    return text;
}

TEST(MimeCoder, EverySplitGivesTheOutputAndFaultsOfTheWholeBuffer) {
    std::vector<TCoderCase> cases = Cases();
    for (TCoderCase& c : LineCases()) cases.push_back(std::move(c));
    for (const TCoderCase& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " input " + Hex(c.Input));
        EXPECT_EQ(Hex(c.Whole(c.Input)), Hex(c.Output));
        for (const std::vector<std::size_t>& pieces : Splits(c.Input.size())) {
            SCOPED_TRACE("pieces " + Shown(pieces));
            const TRun run = RunInPieces(c, pieces);
            ASSERT_EQ(Hex(run.Output), Hex(c.Output));
            EXPECT_EQ(run.Stopped, c.Stopped);
            EXPECT_EQ(run.Count, static_cast<std::int64_t>(c.Faults.size()));
            ASSERT_EQ(run.Faults.size(), c.Faults.size());
            for (std::size_t i = 0; i < c.Faults.size(); ++i) {
                EXPECT_EQ(run.Faults[i].Offset, c.Faults[i].Offset) << "fault " << i;
                EXPECT_EQ(run.Faults[i].Outcome, c.Faults[i].Outcome) << "fault " << i;
                EXPECT_NE(run.Faults[i].Message.find(c.Faults[i].Part), std::string::npos) << run.Faults[i].Message;
            }
        }
    }
}

// A handler's false stops every decoder alike: what came before the fault
// (and the fault's own kept bytes) is written, nothing after it, and the
// decoder says so after Finish too.
TEST(MimeCoder, HandlerStopsEveryDecoderAtTheFault) {
    struct TStopCase {
        const char* Name;
        TMakeCoder MakeCoder;
        std::string Input;
        std::string Output;
        std::int64_t Offset;
    };
    const TStopCase kCases[] = {
        {"Base64Lenient", kBase64Lenient, "Zm9v*YmFy", "foo", 4},
        {"QP", kQP, "ab=XYcd=41", "ab=", 2},
        {"QPAtTheEnd", kQP, "ab=4", "ab=4", 2},
        {"Q", kQ, "a=41=ZZb", "aA=", 4},
        {"QAtTheEnd", kQ, "a=", "a=", 1},
    };
    for (const TStopCase& c : kCases) {
        SCOPED_TRACE(std::string(c.Name) + " input " + Hex(c.Input));
        std::vector<std::int64_t> told;
        TBlockCoder coder(c.MakeCoder([&told](const TMimeFault& fault) {
            told.push_back(fault.Offset);
            return false;
        }),
                          4);
        std::string out;
        for (std::size_t i = 0; i < c.Input.size(); i += 3) {
            const std::span<const std::uint8_t> piece =
                AsBytes(c.Input).subspan(i, std::min<std::size_t>(3, c.Input.size() - i));
            const std::span<const std::uint8_t> made = coder.Update(piece);
            out.append(reinterpret_cast<const char*>(made.data()), made.size());
        }
        const std::span<const std::uint8_t> end = coder.Finish();
        out.append(reinterpret_cast<const char*>(end.data()), end.size());
        EXPECT_EQ(out, c.Output);
        EXPECT_EQ(told, std::vector<std::int64_t>{c.Offset});
        EXPECT_TRUE(coder.Faults().Stopped());
        EXPECT_EQ(coder.Faults().First().Offset, c.Offset);
    }
}

// After Finish the decoder takes a new input afresh: offsets from 0, no
// fault or stop of the last input, which stayed readable until then.
TEST(MimeCoder, FinishEndsAnInputAndTheNextBeginsAfresh) {
    const struct {
        const char* Name;
        TMakeCoder MakeCoder;
        std::string First;
        std::string Second;
        std::string SecondOutput;
        std::int64_t SecondFaultAt;
    } kCases[] = {
        {"Base64", kBase64Lines, "Zm9v*", "YmFy*", "bar", 4},
        {"QP", kQP, "a=4", "b=41=G", "bA=", 4},
        {"Q", kQ, "=", "x=4", "x=4", 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Name);
        TBlockCoder coder(c.MakeCoder([](const TMimeFault&) { return false; }), 16);
        coder.Update(AsBytes(c.First));
        coder.Finish();
        EXPECT_TRUE(coder.Faults().Stopped());
        EXPECT_EQ(coder.Faults().Count(), 1);

        std::span<const std::uint8_t> made = coder.Update(AsBytes(c.Second));
        std::string out(reinterpret_cast<const char*>(made.data()), made.size());
        made = coder.Finish();
        out.append(reinterpret_cast<const char*>(made.data()), made.size());
        EXPECT_EQ(out, c.SecondOutput);
        EXPECT_EQ(coder.Faults().Count(), 1);
        EXPECT_EQ(coder.Faults().First().Offset, c.SecondFaultAt);
    }
}

// The room grows with a piece larger than the block it was made for.
TEST(MimeCoder, BlockCoderTakesAPieceOfAnySize) {
    const std::string data = Repeat(std::string("\x00\xFF\x80 ab", 6), 5000);
    TBlockCoder coder(std::make_unique<TCoderOf<TQEncoder>>(), 8);
    std::string out;
    for (const std::size_t piece : {std::size_t{3}, std::size_t{29997}}) {
        const std::span<const std::uint8_t> made = coder.Update(AsBytes(data).subspan(out.empty() ? 0 : 3, piece));
        out.append(reinterpret_cast<const char*>(made.data()), made.size());
    }
    EXPECT_EQ(out, Repeat("=00=FF=80_ab", 5000));
    EXPECT_FALSE(coder.Faults().Any());
}

}  // namespace
}  // namespace wrenfold::mime
