// What the fuzz targets found, each kept as a case here so that it stays
// fixed in both suites.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "charset/bulk.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::Hex;

// The bulk path's UTF-7 reads reported a failure with byte 0 instead of the
// read's first byte, also when that byte came in an earlier piece.
struct Utf7FailureCase {
    std::string Label;
    std::vector<std::string> Pieces;  // the input, as the pieces come
    std::string Output;
    std::int64_t Offset;
    std::uint8_t Byte;
};

void PrintTo(const Utf7FailureCase& c, std::ostream* os) {
    *os << c.Label << ":";
    for (const std::string& piece : c.Pieces) *os << " [" << Hex(piece) << "]";
}

const Utf7FailureCase kUtf7FailureCases[] = {
    {"plus as the last byte", {"%+"}, "%", 1, 0x2B},
    {"plus as the last byte of its own piece", {"%", "+"}, "%", 1, 0x2B},
    {"plus and bang in two pieces", {"a+", "!b"}, "ab", 1, 0x2B},
    {"run ending oddly after a piece", {"+A", "G-"}, "", 0, 0x2B},
};

class BulkUtf7Failure : public ::testing::TestWithParam<Utf7FailureCase> {};

TEST_P(BulkUtf7Failure, NamesTheFirstByteOfTheFailingRead) {
    const Utf7FailureCase& c = GetParam();
    std::unique_ptr<TBulkConverter> converter = TBulkConverter::Create("utf-7", "iso-8859-10");
    ASSERT_NE(converter, nullptr);
    std::vector<std::uint8_t> room(256);
    std::string output;
    std::vector<TConversionFailure> failures;
    for (std::size_t i = 0; i < c.Pieces.size(); ++i) {
        std::span<const std::uint8_t> rest(reinterpret_cast<const std::uint8_t*>(c.Pieces[i].data()),
                                           c.Pieces[i].size());
        for (;;) {
            const TBulkStep step = converter->Convert(rest, room, i + 1 == c.Pieces.size());
            output.append(reinterpret_cast<const char*>(room.data()), step.Produced);
            rest = rest.subspan(step.Consumed);
            if (step.Status == TBulkStatus::Failed) {
                failures.push_back(converter->Failure());
                continue;
            }
            if (step.Status == TBulkStatus::Done) break;
        }
    }
    EXPECT_EQ(Hex(output), Hex(c.Output));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Offset, c.Offset);
    EXPECT_EQ(failures[0].Message, "Invalid utf7 sequence");
    EXPECT_EQ(failures[0].Byte, c.Byte);
}

INSTANTIATE_TEST_SUITE_P(Cases, BulkUtf7Failure, ::testing::ValuesIn(kUtf7FailureCases),
                         [](const ::testing::TestParamInfo<Utf7FailureCase>& info) {
                             return testing_support::CaseName(info.index, info.param.Label);
                         });

// The last call without input, after a piece that cut a read short, copied
// from the null address of its empty input (the sanitizers' finding): it
// now reports the read cut short, for every codec whose reads span bytes.
struct CutShortCase {
    std::string Label;
    std::string From;
    std::string Input;
    std::int64_t Offset;
};

void PrintTo(const CutShortCase& c, std::ostream* os) {
    *os << c.Label << ": " << c.From << " [" << Hex(c.Input) << "]";
}

const CutShortCase kCutShortCases[] = {
    {"utf-8 two-byte read", "utf-8", "a\xC3", 1},
    {"utf-8 three-byte read", "utf-8", "ab\xE2\x82", 2},
    {"widestring odd byte", "widestring", std::string("a\0b", 3), 2},
};

class BulkEmptyLastCall : public ::testing::TestWithParam<CutShortCase> {};

TEST_P(BulkEmptyLastCall, ReportsTheReadCutShort) {
    const CutShortCase& c = GetParam();
    std::unique_ptr<TBulkConverter> converter = TBulkConverter::Create(c.From, "utf-8");
    ASSERT_NE(converter, nullptr);
    std::vector<std::uint8_t> room(TBulkConverter::kMinOutput);
    const std::span<const std::uint8_t> input(reinterpret_cast<const std::uint8_t*>(c.Input.data()), c.Input.size());
    ASSERT_EQ(converter->Convert(input, room, false).Status, TBulkStatus::Done);
    const TBulkStep end = converter->Convert({}, room, true);
    EXPECT_EQ(end.Status, TBulkStatus::Failed);
    EXPECT_EQ(end.Consumed, 0u);
    EXPECT_EQ(converter->Failure().Offset, c.Offset);
    EXPECT_EQ(converter->Failure().Message, "Unexpected end of input");
}

INSTANTIATE_TEST_SUITE_P(Cases, BulkEmptyLastCall, ::testing::ValuesIn(kCutShortCases),
                         [](const ::testing::TestParamInfo<CutShortCase>& info) {
                             return testing_support::CaseName(info.index, info.param.Label);
                         });

}  // namespace
}  // namespace wrenfold
