// The UTF-7 codec: what the reader makes of bytes, read by read, with the
// stream position after each read and the failures; its fields after a
// failure and between reads; what the writer gives before and after Flush,
// for every ASCII unit after a run and on its own; the run state across
// calls, streams and clones; the destructor's flush; the steps on a plain
// state; and every unit written and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/stream.h"
#include "charset/charrw.h"
#include "charset/utf7.h"
#include "charset/utf7_steps.h"
#include "charset_test_support.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::Bytes;
using testing_support::ContentsOf;
using testing_support::Hex;
using testing_support::HexUnits;
using testing_support::NewStreamOf;

// What one ReadChar did: "U+0041@3" for a unit (U+0000 where the bytes gave
// none) with the stream position after it, "FAIL@3" for the base Exception
// with the message "Invalid utf7 sequence", and anything else spelt out.
std::string ReadToken(TUTF7Reader& reader, TMemoryStream& stream) {
    char unit[16];
    try {
        std::snprintf(unit, sizeof unit, "U+%04X", static_cast<unsigned>(reader.ReadChar()));
    } catch (const EIllegalChar& e) {
        return "EIllegalChar(" + e.Message() + ")@" + std::to_string(stream.Position());
    } catch (const Exception& e) {
        const std::string what = e.Message() == "Invalid utf7 sequence" ? "FAIL" : "Exception(" + e.Message() + ")";
        return what + "@" + std::to_string(stream.Position());
    }
    return unit + ("@" + std::to_string(stream.Position()));
}

// Every read while AtEnd is False, going on after a failure.
std::string ReadTranscript(const std::string& bytes) {
    TUTF7Reader reader;
    TMemoryStream* stream = NewStreamOf(bytes);
    reader.AttachStream(stream, true);
    std::string out;
    while (!reader.AtEnd()) {
        const std::int32_t before = stream->Position();
        const std::uint16_t pendingBefore = reader.Pending();
        if (!out.empty()) out += ' ';
        out += ReadToken(reader, *stream);
        if (stream->Position() == before && pendingBefore == 0) {
            out += " (no progress)";
            break;
        }
    }
    return out;
}

// --- Reader -------------------------------------------------------------------

struct ReadCase {
    const char* Name;
    std::string Input;
    std::string Expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.Name << ": " << Hex(c.Input); }

class Utf7Read : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Utf7Read, GivesTheUnitsReadByRead) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(ReadTranscript(c.Input), c.Expected) << Hex(c.Input);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf7Read,
    ::testing::Values(
        // The first "-" after the run is absorbed, the second stands.
        ReadCase{"HiMom", "Hi Mom -+Jjo--!",
                 "U+0048@1 U+0069@2 U+0020@3 U+004D@4 U+006F@5 U+006D@6 U+0020@7 U+002D@8 U+263A@13 U+002D@14 "
                 "U+0021@15"},
        // The "." that ends the run comes from Pending, without a byte.
        ReadCase{"NotIdenticalToAlpha", "A+ImIDkQ.", "U+0041@1 U+2262@6 U+0391@9 U+002E@9"},
        ReadCase{"PlusMinusIsPlus", "+-", "U+002B@2"}, ReadCase{"PlusBeforeNoBase64", "+!", "FAIL@2"},
        ReadCase{"GoesOnAfterPlusBeforeNoBase64", "+!x", "FAIL@2 U+0078@3"},
        // A second "+" is a base64 character: one character, one byte.
        ReadCase{"PlusPlus", "++-x", "FAIL@3 U+0078@4"}, ReadCase{"UnfinishedGroupAtTheEnd", "+AGE", "U+0061@4"},
        ReadCase{"TwoCharactersGiveOneByte", "+AG-", "FAIL@4"},
        ReadCase{"GoesOnAfterAnOddRun", "+AG-x", "FAIL@4 U+0078@5"},
        ReadCase{"ThirdUnitPending", "+AGEAYgBj", "U+0061@5 U+0062@9 U+0063@9"},
        // The "-" is unread after the third unit; its read gives none.
        ReadCase{"Nihongo", "+ZeVnLIqe-", "U+65E5@5 U+672C@9 U+8A9E@9 U+0000@10"},
        ReadCase{"EndAfterCompleteGroupReturnsAtOnce", "+AGEAYgBj.+AGE!",
                 "U+0061@5 U+0062@9 U+0063@9 U+002E@10 U+0061@15 U+0021@15"},
        ReadCase{"TwoUnits", "+AGEAYQ-", "U+0061@5 U+0061@8"},
        // Ten zero bits after two units: the odd byte count is rejected, and
        // the unit completed by the failing read is lost.
        ReadCase{"TenZeroBitsRejected", "+AGEAYQA-", "U+0061@5 FAIL@9"}, ReadCase{"NulDropped", "+AAA-", "U+0000@5"},
        ReadCase{"EqualsSignEndsTheRun", "+AGE=", "U+0061@5 U+003D@5"},
        ReadCase{"HighByteStandsForItself", "\xE9", "U+00E9@1"},
        ReadCase{"NulByteGivesNone", Bytes("a\0b"), "U+0061@1 U+0000@2 U+0062@3"},
        // A byte 0 that ends a run after a unit is not kept as a pending unit.
        ReadCase{"NulEndsARun", Bytes("+AGE\0b"), "U+0061@5 U+0062@6"},
        ReadCase{"HighByteEndsARun", "+AOk\xE9", "U+00E9@5 U+00E9@5"},
        ReadCase{"LoneCharacterGivesAByte", "+AGEAY-", "U+0061@5 U+0060@7"},
        // After a complete group a leftover byte is dropped, never rejected.
        ReadCase{"LeftoverByteDroppedAtTheEnd", "+AGEA", "U+0061@5"},
        ReadCase{"LeftoverByteDroppedAtADot", "+AGEA.", "U+0061@5 U+002E@6"},
        ReadCase{"DashAfterCompleteGroupAbsorbed", "+AGEA--", "U+0061@5 U+002D@7"},
        // The writer's four-character end of a run of one unit.
        ReadCase{"WritersFormOfOneUnit", "+AOkA-", "U+00E9@5 U+0000@6"},
        ReadCase{"RfcFormOfOneUnit", "+AOk-", "U+00E9@5"},
        ReadCase{"SurrogatesUnpaired", "+2D3eAA-", "U+D83D@5 U+DE00@8"}, ReadCase{"BarePlusAtTheEnd", "+", "FAIL@1"},
        ReadCase{"BarePlusAfterAUnit", "a+", "U+0061@1 FAIL@2"}, ReadCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.Name); });

// The three failures, and a "+" at the very end: the fields afterwards, and
// what the next read does (at the end of the input it is asked anyway).
struct FailureCase {
    const char* Name;
    std::string Input;
    int ReadsBefore;  // reads that succeed before the failing one
    std::int32_t PositionAfter;
    bool InBase64After;
    bool GroupFlushedAfter;
    std::string NextRead;  // a ReadToken
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.Name << ": " << Hex(c.Input); }

class Utf7ReadFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Utf7ReadFailure, LeavesTheStateTheNextReadGoesOnFrom) {
    const FailureCase& c = GetParam();
    TUTF7Reader reader;
    TMemoryStream* stream = NewStreamOf(c.Input);
    reader.AttachStream(stream, true);
    for (int i = 0; i < c.ReadsBefore; ++i) ASSERT_EQ(ReadToken(reader, *stream).rfind("U+", 0), 0u);
    ASSERT_EQ(ReadToken(reader, *stream), "FAIL@" + std::to_string(c.PositionAfter));
    EXPECT_EQ(reader.InBase64(), c.InBase64After);
    EXPECT_EQ(reader.GroupFlushed(), c.GroupFlushedAfter);
    EXPECT_EQ(reader.Pending(), 0);
    EXPECT_EQ(reader.Group(), (std::array<std::uint8_t, 4>{}));
    EXPECT_EQ(ReadToken(reader, *stream), c.NextRead);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf7ReadFailure,
                         ::testing::Values(
                             // GroupFlushed is whatever the last run left: nothing sets it here.
                             FailureCase{"PlusBeforeNoBase64", "+!x", 0, 2, false, false, "U+0078@3"},
                             FailureCase{"OddRunAtADash", "+AG-x", 0, 4, false, true, "U+0078@5"},
                             // The unit that the failing read completed is gone with it.
                             FailureCase{"OddRunLosesTheCompletedUnit", "+AGEAYQA-x", 1, 9, false, true, "U+0078@10"},
                             FailureCase{"OddRunAtADot", "+AGEAYQA.x", 1, 9, false, true, "U+0078@10"},
                             // At the end the run stays open; the next read has nothing to flush.
                             FailureCase{"OddRunAtTheEnd", "+AG", 0, 3, true, true, "U+0000@3"},
                             FailureCase{"OddRunAtTheEndAfterAUnit", "+AGEAYQA", 1, 8, true, true, "U+0000@8"},
                             // Chosen: a run that never got a character is bad input, and is closed.
                             FailureCase{"BarePlusAtTheEnd", "+", 0, 1, false, false, "U+0000@1"},
                             FailureCase{"BarePlusAtTheEndAfterAUnit", "x+", 1, 2, false, false, "U+0000@2"}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST(Utf7ReaderFields, FollowTheRunReadByRead) {
    TUTF7Reader reader;
    EXPECT_EQ(reader.Name(), "UTF-7");
    EXPECT_FALSE(reader.InBase64());
    EXPECT_EQ(reader.CharCount(), 0);
    EXPECT_EQ(reader.ByteCount(), 0);
    EXPECT_EQ(reader.GroupFill(), 0);
    EXPECT_FALSE(reader.GroupFlushed());
    EXPECT_EQ(reader.Pending(), 0);

    TMemoryStream* stream = NewStreamOf("+AGEAYgBjAGQ");
    reader.AttachStream(stream, true);
    ASSERT_EQ(reader.ReadChar(), 0x0061);
    EXPECT_TRUE(reader.InBase64());
    EXPECT_EQ(reader.CharCount(), 4);
    EXPECT_EQ(reader.ByteCount(), 3);
    EXPECT_EQ(reader.HighByte(), 0x00);
    EXPECT_EQ(reader.GroupFill(), 4);
    EXPECT_TRUE(reader.GroupFlushed());
    EXPECT_EQ(reader.Pending(), 0);

    ASSERT_EQ(reader.ReadChar(), 0x0062);
    EXPECT_EQ(reader.CharCount(), 8);
    EXPECT_EQ(reader.ByteCount(), 6);
    EXPECT_EQ(reader.Pending(), 0x0063);
    EXPECT_EQ(stream->Position(), 9);

    ASSERT_EQ(reader.ReadChar(), 0x0063);
    EXPECT_EQ(stream->Position(), 9);
    EXPECT_EQ(reader.Pending(), 0);

    // The end flushes an unfinished group of three and leaves the run open.
    ASSERT_EQ(reader.ReadChar(), 0x0064);
    EXPECT_TRUE(reader.InBase64());
    EXPECT_EQ(reader.CharCount(), 11);
    EXPECT_EQ(reader.ByteCount(), 8);
    EXPECT_EQ(reader.GroupFill(), 3);
    EXPECT_TRUE(reader.GroupFlushed());
    EXPECT_EQ(reader.Group(), (std::array<std::uint8_t, 4>{}));
}

TEST(Utf7ReaderAtEnd, IsFalseWhileAUnitIsPending) {
    TUTF7Reader reader;
    EXPECT_TRUE(reader.AtEnd());  // no stream
    TMemoryStream* stream = NewStreamOf("+AGEAYgBj");
    reader.AttachStream(stream, true);
    reader.ReadChar();
    reader.ReadChar();
    EXPECT_EQ(stream->Position(), stream->Size());
    EXPECT_FALSE(reader.AtEnd());
    EXPECT_EQ(reader.ReadChar(), 0x0063);
    EXPECT_TRUE(reader.AtEnd());
}

// A run goes on over reads from another stream: InBase64 and the high byte
// stay where the first stream left them.
TEST(Utf7ReaderRunState, CarriesOverToTheNextStream) {
    TUTF7Reader reader;
    TMemoryStream* first = NewStreamOf("+AGEA");
    reader.AttachStream(first, true);
    EXPECT_EQ(reader.ReadChar(), 0x0061);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_TRUE(reader.InBase64());
    reader.AttachStream(NewStreamOf("YQ-x"), true);
    EXPECT_EQ(reader.ReadChar(), 0x0061);
    EXPECT_EQ(reader.ReadChar(), u'x');
    EXPECT_TRUE(reader.AtEnd());
}

TEST(Utf7ReaderRunState, IsNotCloned) {
    TUTF7Reader reader;
    reader.AttachStream(NewStreamOf("+AGEA"), true);
    ASSERT_EQ(reader.ReadChar(), 0x0061);
    ASSERT_TRUE(reader.InBase64());
    const std::unique_ptr<TCharReader> clone = reader.CloneReader();
    const auto& fresh = dynamic_cast<const TUTF7Reader&>(*clone);
    EXPECT_FALSE(fresh.InBase64());
    EXPECT_EQ(fresh.ByteCount(), 0);
    EXPECT_FALSE(fresh.OwnsStream());
    // Outside a run these are letters.
    TMemoryStream stream;
    stream.Write("YQ-", 3);
    stream.SetPosition(0);
    clone->AttachStream(&stream, false);
    EXPECT_EQ(clone->ReadChar(), u'Y');
    EXPECT_EQ(clone->ReadChar(), u'Q');
    EXPECT_EQ(clone->ReadChar(), u'-');
}

// The reader raises the base class itself, so a handler for EIllegalChar
// does not see it.
TEST(Utf7ReaderFailure, IsTheBaseExceptionNotEIllegalChar) {
    TUTF7Reader reader;
    reader.AttachStream(NewStreamOf("+!"), true);
    bool caughtAsIllegalChar = false;
    std::string message;
    try {
        try {
            reader.ReadChar();
        } catch (const EIllegalChar&) {
            caughtAsIllegalChar = true;
        }
    } catch (const Exception& e) {
        message = e.Message();
    }
    EXPECT_FALSE(caughtAsIllegalChar);
    EXPECT_EQ(message, "Invalid utf7 sequence");
}

// --- Writer -------------------------------------------------------------------

struct WriteCase {
    const char* Name;
    std::u16string Units;
    std::string BeforeFlush;
    std::string AfterFlush;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.Name << ": " << HexUnits(c.Units); }

class Utf7Write : public ::testing::TestWithParam<WriteCase> {};

TEST_P(Utf7Write, GivesTheBytesBeforeAndAfterFlush) {
    const WriteCase& c = GetParam();
    TMemoryStream stream;
    TUTF7Writer writer;
    writer.AttachStream(&stream, false);
    for (const char16_t unit : c.Units) writer.WriteChar(unit);
    EXPECT_EQ(ContentsOf(stream), c.BeforeFlush);
    writer.Flush();
    EXPECT_EQ(ContentsOf(stream), c.AfterFlush);
    EXPECT_FALSE(writer.InBase64());
    EXPECT_EQ(writer.GroupCount(), 0);
    // A second Flush has nothing left to close.
    writer.Flush();
    EXPECT_EQ(ContentsOf(stream), c.AfterFlush);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf7Write,
    ::testing::Values(WriteCase{"PlusOutsideARun", u"a+b", "a+-b", "a+-b"},
                      WriteCase{"OneUnitHeldBack", u"\u00E9", "+", "+AOkA-"},
                      WriteCase{"DotClosesWithoutDash", u"\u00E9.", "+AOkA.", "+AOkA."},
                      WriteCase{"SpaceClosesWithoutDash", u"\u00E9 \u00E9", "+AOkA +", "+AOkA +AOkA-"},
                      WriteCase{"LetterClosesWithDash", u"\u00E9a", "+AOkA-a", "+AOkA-a"},
                      WriteCase{"DashClosesWithDash", u"\u00E9-", "+AOkA--", "+AOkA--"},
                      WriteCase{"SolidusClosesWithDash", u"\u00E9/", "+AOkA-/", "+AOkA-/"},
                      WriteCase{"PlusInsideARun", u"\u00E9+\u00E9", "+AOkAKwDp", "+AOkAKwDp-"},
                      WriteCase{"CommaEncoded", u",", "+", "+ACwA-"},
                      WriteCase{"ZeroBytesInAGroup", u"\u0100\u00E9", "+AQAA", "+AQAA6Q-"},
                      WriteCase{"Nihongo", u"\u65E5\u672C\u8A9E", "+ZeVnLIqe", "+ZeVnLIqe-"},
                      WriteCase{"TwoUnitsOneByteLeft", u"\u00E9\u00E9", "+AOkA", "+AOkA6Q-"},
                      WriteCase{"SurrogatesOneByOne", u"\xD83D\xDE00", "+2D3e", "+2D3eAA-"},
                      WriteCase{"Nul", std::u16string(1, u'\0'), "+", "+AAAA-"},
                      WriteCase{"DirectWithoutRun", u"\t\n\r '().:?-/09AZaz", "\t\n\r '().:?-/09AZaz",
                                "\t\n\r '().:?-/09AZaz"},
                      WriteCase{"OptionallyDirectEncoded", u"!", "+", "+ACEA-"}, WriteCase{"Empty", u"", "", ""}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.Name); });

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Which ASCII units stand for themselves, as the writer's classes list them.
enum class Kind { NoDash, WithDash, Plus, Encoded };

Kind KindOf(char16_t unit) {
    const std::string noDash = "\t\n\r '().:?";
    const std::string withDash = "-/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    if (unit == u'+') return Kind::Plus;
    if (unit < 128 && unit != 0 && noDash.find(static_cast<char>(unit)) != std::string::npos) return Kind::NoDash;
    if (unit < 128 && unit != 0 && withDash.find(static_cast<char>(unit)) != std::string::npos) return Kind::WithDash;
    return Kind::Encoded;
}

// Every ASCII unit on its own and after a run of U+00E9 (two bytes held).
TEST(Utf7WriterClasses, EveryAsciiUnitAloneAndAfterARun) {
    for (char16_t u = 0; u < 128; ++u) {
        SCOPED_TRACE("unit " + std::to_string(u));
        const char c = static_cast<char>(u);
        // The unit's bytes 00 and u as base64, high byte first.
        const std::string alone = std::string("+A") + kAlphabet[u >> 4] + kAlphabet[(u & 0x0F) << 2] + "A-";
        // After 00 E9 the unit's 00 completes a group and its low byte is held.
        const std::string held = std::string(1, kAlphabet[u >> 2]) + kAlphabet[(u & 0x03) << 4] + "-";
        std::string expectedAlone;
        std::string expectedAfterRun;
        switch (KindOf(u)) {
        case Kind::NoDash:
            expectedAlone = std::string(1, c);
            expectedAfterRun = "+AOkA" + std::string(1, c);
            break;
        case Kind::WithDash:
            expectedAlone = std::string(1, c);
            expectedAfterRun = "+AOkA-" + std::string(1, c);
            break;
        case Kind::Plus:
            expectedAlone = "+-";
            expectedAfterRun = "+AOkA" + held;
            break;
        case Kind::Encoded:
            expectedAlone = alone;
            expectedAfterRun = "+AOkA" + held;
            break;
        }
        TUTF7Writer writer;
        EXPECT_EQ(testing_support::WriteAll(writer, std::u16string(1, u)), expectedAlone);
        TUTF7Writer afterRun;
        EXPECT_EQ(testing_support::WriteAll(afterRun, std::u16string{u'\u00E9', u}), expectedAfterRun);
    }
}

TEST(Utf7WriterFields, HoldTheRunBetweenCalls) {
    TMemoryStream stream;
    TUTF7Writer writer;
    EXPECT_EQ(writer.Name(), "UTF-7");
    EXPECT_TRUE(writer.OwnsStream());
    EXPECT_FALSE(writer.InBase64());
    EXPECT_EQ(writer.GroupCount(), 0);
    writer.AttachStream(&stream, false);
    writer.WriteChar(u'\u00E9');
    EXPECT_TRUE(writer.InBase64());
    EXPECT_EQ(writer.GroupCount(), 2);
    EXPECT_EQ(writer.Group()[0], 0x00);
    EXPECT_EQ(writer.Group()[1], 0xE9);
    writer.WriteChar(u'\u20AC');
    EXPECT_EQ(writer.GroupCount(), 1);
    EXPECT_EQ(writer.Group()[0], 0xAC);
    EXPECT_EQ(ContentsOf(stream), "+AOkg");
    writer.Flush();
    EXPECT_EQ(ContentsOf(stream), "+AOkgrA-");
    // A unit after Flush opens a new run.
    writer.WriteChar(u'\u00E9');
    writer.Flush();
    EXPECT_EQ(ContentsOf(stream), "+AOkgrA-+AOkA-");
}

// A run goes on into another stream; the first keeps what was written to it.
TEST(Utf7WriterRunState, CarriesOverToTheNextStream) {
    TMemoryStream first;
    TMemoryStream second;
    TUTF7Writer writer;
    writer.AttachStream(&first, false);
    writer.WriteChar(u'\u00E9');
    writer.AttachStream(&second, false);
    writer.WriteChar(u'\u00E9');
    writer.Flush();
    EXPECT_EQ(ContentsOf(first), "+");
    EXPECT_EQ(ContentsOf(second), "AOkA6Q-");
}

TEST(Utf7WriterRunState, IsNotCloned) {
    // Declared first: the writer's destructor still writes to it.
    TMemoryStream stream;
    TUTF7Writer writer;
    writer.AttachStream(&stream, false);
    writer.WriteChar(u'\u00E9');
    ASSERT_TRUE(writer.InBase64());
    const std::unique_ptr<TCharWriter> clone = writer.CloneWriter();
    const auto& fresh = dynamic_cast<const TUTF7Writer&>(*clone);
    EXPECT_FALSE(fresh.InBase64());
    EXPECT_EQ(fresh.GroupCount(), 0);
    EXPECT_TRUE(fresh.OwnsStream());
    // No run to close before the letter.
    EXPECT_EQ(testing_support::WriteAll(*clone, u"a"), "a");
}

// A memory stream that keeps what it held when it is destroyed.
class TRecordingStream : public TMemoryStream {
public:
    explicit TRecordingStream(std::string& last) : Last_(last) {}
    ~TRecordingStream() override { Last_ = ContentsOf(*this); }

private:
    std::string& Last_;
};

TEST(Utf7WriterDestructor, FlushesIntoAStreamItLeavesAlive) {
    TMemoryStream stream;
    {
        TUTF7Writer writer;
        writer.AttachStream(&stream, false);
        writer.WriteChar(u'a');
        writer.WriteChar(u'\u00E9');
        EXPECT_EQ(ContentsOf(stream), "a+");
    }
    EXPECT_EQ(ContentsOf(stream), "a+AOkA-");
}

// The run is closed before the base destructor destroys the owned stream.
TEST(Utf7WriterDestructor, FlushesBeforeItsOwnStreamIsDestroyed) {
    std::string last = "(not destroyed)";
    {
        TUTF7Writer writer;
        writer.AttachStream(new TRecordingStream(last), true);
        writer.WriteChar(u'\u65E5');
    }
    EXPECT_EQ(last, "+ZeUA-");
}

TEST(Utf7WriterDestructor, WritesNothingWithoutAnOpenRun) {
    std::string last = "(not destroyed)";
    {
        TUTF7Writer writer;
        writer.AttachStream(new TRecordingStream(last), true);
        writer.WriteChar(u'\u00E9');
        writer.WriteChar(u'.');
    }
    EXPECT_EQ(last, "+AOkA.");
}

// A stream that refuses to be written to.
class TFailingStream : public TMemoryStream {
public:
    std::int32_t Write(const void* /*buffer*/, std::int32_t /*count*/) override { throw Exception("disk full"); }
};

// The stream's error passes through WriteChar and Flush unchanged; the
// destructor, which cannot pass it on, swallows it instead of ending the
// process.
TEST(Utf7WriterDestructor, SurvivesAStreamThatFails) {
    TFailingStream failing;
    TMemoryStream working;
    {
        TUTF7Writer writer;
        writer.AttachStream(&failing, false);
        EXPECT_EQ(testing_support::MessageOf<Exception>([&] { writer.WriteChar(u'\u00E9'); }), "disk full");
        EXPECT_TRUE(writer.InBase64());

        TUTF7Writer flushed;
        flushed.AttachStream(&working, false);
        flushed.WriteChar(u'\u00E9');
        flushed.AttachStream(&failing, false);
        EXPECT_EQ(testing_support::MessageOf<Exception>([&] { flushed.Flush(); }), "disk full");
    }
    EXPECT_EQ(ContentsOf(working), "+");
}

// --- The steps on a plain state, as a bulk path uses them ---------------------

// What the steps make of the bytes, read by read, as "U+0061" or "-" for a
// read that gives no unit, a pending unit as "U+0063(p)", and "FAIL".
std::string StepTranscript(TUtf7ReadState& state, const std::string& bytes, bool thenEnd) {
    std::string out;
    TUtf7Delivery delivery;
    auto record = [&](TUtf7Step step) {
        if (step == TUtf7Step::ReadOn) return;
        if (!out.empty()) out += ' ';
        if (step == TUtf7Step::Invalid) {
            out += "FAIL";
        } else {
            out += delivery.Result == 0 ? "-" : HexUnits(std::u16string(1, delivery.Result));
            if (delivery.Pending != 0) out += " " + HexUnits(std::u16string(1, delivery.Pending)) + "(p)";
        }
        delivery = {};
    };
    for (const char c : bytes) {
        record(DecodeUtf7Byte(state, static_cast<std::uint8_t>(c), delivery));
        EXPECT_GE(state.GroupFill, 0);
        EXPECT_LE(state.GroupFill, 4);
    }
    if (thenEnd) {
        const TUtf7Step step = DecodeUtf7End(state, delivery);
        EXPECT_NE(step, TUtf7Step::ReadOn);
        record(step);
    }
    return out;
}

TEST(Utf7Steps, DecodeByteByByteAndAtTheEnd) {
    TUtf7ReadState state;
    EXPECT_EQ(StepTranscript(state, "+AGEAYgBj-x", true), "U+0061 U+0062 U+0063(p) U+0078 -");
    TUtf7ReadState bare;
    EXPECT_EQ(StepTranscript(bare, "+", true), "FAIL");
    EXPECT_FALSE(bare.InBase64);
}

// The counts of a run of more than 2^31 characters: starting from the state
// such a run leaves, decoding goes on as at its start.
TEST(Utf7Steps, ARunLongerThanTheCountsHoldKeepsDecoding) {
    TUtf7ReadState state;
    state.InBase64 = true;
    state.CharCount = std::numeric_limits<std::int32_t>::max() - 3;  // a multiple of 4
    state.ByteCount = std::numeric_limits<std::int32_t>::max() - 1;  // even
    state.GroupFill = 4;
    state.GroupFlushed = true;
    EXPECT_EQ(StepTranscript(state, "AGEAYgBjAGEAYgBjAGQ-", true),
              "U+0061 U+0062 U+0063(p) U+0061 U+0062 U+0063(p) U+0064 -");
    EXPECT_GT(state.CharCount, 0);
    EXPECT_GT(state.ByteCount, 0);
}

// The buffer that one unit or Flush needs: six bytes, from every state the
// writer can be in between calls.
TEST(Utf7Steps, EncodeNeedsAtMostSixBytes) {
    const TUtf7WriteState states[] = {
        {false, 0, {}}, {true, 0, {}}, {true, 1, {0xFF, 0, 0}}, {true, 2, {0xFF, 0xFF, 0}}};
    for (const TUtf7WriteState& from : states) {
        for (std::uint32_t u = 0; u <= 0xFFFF; ++u) {
            TUtf7WriteState state = from;
            std::uint8_t out[16];
            std::fill(std::begin(out), std::end(out), 0xCC);
            const std::size_t count = EncodeUtf7(state, static_cast<char16_t>(u), out);
            ASSERT_LE(count, 6u) << "unit " << u;
            for (std::size_t i = count; i < sizeof out; ++i) ASSERT_EQ(out[i], 0xCC) << "unit " << u;
            EXPECT_LE(state.GroupCount, 2);
            TUtf7WriteState flushed = from;
            ASSERT_LE(FlushUtf7(flushed, out), 6u);
        }
    }
}

// --- Round trip ---------------------------------------------------------------

// Every unit, surrogate halves included, comes back, except U+0000, which
// the reader drops by design.
TEST(Utf7RoundTrip, EveryUnitButNulComesBack) {
    std::u16string all;
    for (std::uint32_t u = 0; u <= 0xFFFF; ++u) all += static_cast<char16_t>(u);
    TUTF7Writer writer;
    const std::string bytes = testing_support::WriteAll(writer, all);
    TUTF7Reader reader;
    reader.AttachStream(NewStreamOf(bytes), true);
    std::u16string back;
    while (!reader.AtEnd()) {
        const char16_t unit = reader.ReadChar();
        if (unit != 0) back += unit;
    }
    EXPECT_TRUE(back == all.substr(1)) << back.size() << " units back";
}

// Runs of every length up to 12 between direct characters of both kinds
// and at the end.
TEST(Utf7RoundTrip, RunsOfEveryLengthEndingEveryWay) {
    for (int length = 1; length <= 12; ++length) {
        for (const char16_t after : {u'.', u'a', u'-', u'+', u'\0'}) {
            std::u16string text = u"x";
            for (int i = 0; i < length; ++i) text += static_cast<char16_t>(0x00E0 + i * 0x1111);
            if (after != u'\0') text += after;
            TUTF7Writer writer;
            const std::string bytes = testing_support::WriteAll(writer, text);
            TUTF7Reader reader;
            reader.AttachStream(NewStreamOf(bytes), true);
            std::u16string back;
            while (!reader.AtEnd()) {
                const char16_t unit = reader.ReadChar();
                if (unit != 0) back += unit;
            }
            EXPECT_EQ(HexUnits(back), HexUnits(text)) << bytes;
        }
    }
}

}  // namespace
}  // namespace wrenfold
