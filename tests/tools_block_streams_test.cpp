// The tools' block streams with tiny blocks: AtEnd at every block
// boundary, sequences split across blocks, the moving base of the 32-bit
// positions, and output handed on in blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "block_streams.h"
#include "charset/registry.h"
#include "charset_test_support.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::Hex;
using tools::TBlockInputStream;
using tools::TBlockOutputStream;

// A file holding the bytes, open for reading, and closed at the end.
class InputFile {
public:
    explicit InputFile(const std::string& bytes) {
        Path_ = Dir_.Join("input.bin");
        testing_support::WriteFile(Path_, bytes);
        File_ = std::fopen(Path_.c_str(), "rb");
    }
    ~InputFile() {
        if (File_ != nullptr) std::fclose(File_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    std::FILE* File() const { return File_; }

private:
    testing_support::TempDir Dir_;
    std::string Path_;
    std::FILE* File_ = nullptr;
};

struct BlockCase {
    const char* Name;
    const char* Charset;
    std::string Input;
    std::size_t BlockSize;
    std::string Expected;  // units, space-separated, or the failure
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.Name << ": [" << c.Charset << "] blocks of " << c.BlockSize << ": " << Hex(c.Input);
}

// Reads as the converter does, asking AtEnd before every unit.
std::string ReadThrough(TBlockInputStream& input, const char* charset) {
    std::unique_ptr<TCharReader> reader = NewCharReader(charset);
    if (reader == nullptr) return "(no reader)";
    reader->AttachStream(&input, false);
    std::u16string units;
    std::string failure;
    while (!reader->AtEnd()) {
        const std::int64_t offset = input.Offset();
        try {
            units += reader->ReadChar();
        } catch (const Exception& e) {
            failure = " !" + std::to_string(offset) + ":" + e.Message();
            break;
        }
    }
    return testing_support::HexUnits(units) + failure;
}

class BlockInput : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockInput, ReadsLikeAWholeStream) {
    const BlockCase& c = GetParam();
    InputFile file(c.Input);
    ASSERT_NE(file.File(), nullptr);
    TBlockInputStream input(file.File(), c.BlockSize);
    EXPECT_EQ(ReadThrough(input, c.Charset), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockInput,
    ::testing::Values(
        BlockCase{"Empty", "utf-8", "", 4, ""},
        BlockCase{"ExactlyOneBlock", "iso-8859-1", "abcd", 4, "U+0061 U+0062 U+0063 U+0064"},
        BlockCase{"TwoBlocksAndABit", "iso-8859-1", "abcdefghi", 4,
                  "U+0061 U+0062 U+0063 U+0064 U+0065 U+0066 U+0067 U+0068 U+0069"},
        BlockCase{"Utf8SplitAfterLead", "utf-8", "abc\xE2\x82\xAC", 4, "U+0061 U+0062 U+0063 U+20AC"},
        BlockCase{"Utf8SplitInside", "utf-8",
                  "ab\xE2\x82\xAC"
                  "d",
                  3, "U+0061 U+0062 U+20AC U+0064"},
        BlockCase{"Utf8OverThreeBlocks", "utf-8", "\xE2\x82\xAC", 1, "U+20AC"},
        BlockCase{"WidestringSplit", "widestring", std::string("A\0B\0C\0", 6), 3, "U+0041 U+0042 U+0043"},
        BlockCase{"CutShortAtTheLastBlock", "utf-8", "abc\xE2\x82", 4,
                  "U+0061 U+0062 U+0063 !3:Unexpected end of input"},
        BlockCase{"OddWidestringAtTheLastBlock", "widestring", "ABC", 2, "U+4241 !2:Unexpected end of input"},
        // A UTF-7 run goes on over the blocks; the end of a block is not the end of the input.
        BlockCase{"Utf7RunOverBlocks", "utf-7", "+ZeVnLIqe-x", 3, "U+65E5 U+672C U+8A9E U+0078"},
        BlockCase{"Utf7PendingAtTheLastBlock", "utf-7", "+AGEAYgBj", 3, "U+0061 U+0062 U+0063"},
        BlockCase{"Utf7OddRunAtTheLastBlock", "utf-7", "ab+AG", 2, "U+0061 U+0062 !2:Invalid utf7 sequence"}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.Name); });

TEST(BlockInputPositions, BaseMovesForwardAndOffsetCountsOn) {
    std::string bytes;
    for (int i = 0; i < 50; ++i) bytes += static_cast<char>('a' + i % 26);
    InputFile file(bytes);
    ASSERT_NE(file.File(), nullptr);
    TBlockInputStream input(file.File(), 4, 10);
    std::unique_ptr<TCharReader> reader = NewCharReader("us-ascii");
    ASSERT_NE(reader, nullptr);
    reader->AttachStream(&input, false);
    std::string read;
    std::int32_t highest = 0;
    while (!reader->AtEnd()) {
        highest = std::max(highest, input.Position());
        read += static_cast<char>(reader->ReadChar());
        ASSERT_EQ(input.Offset(), static_cast<std::int64_t>(read.size()));
    }
    EXPECT_EQ(read, bytes);
    EXPECT_LE(highest, 10);
    EXPECT_FALSE(input.ReadFailed());
}

TEST(BlockInputPositions, SeekingStaysInsideTheBlockAtHand) {
    InputFile file("abcdefgh");
    ASSERT_NE(file.File(), nullptr);
    TBlockInputStream input(file.File(), 4);
    char buffer[6];
    ASSERT_EQ(input.Read(buffer, 6), 6);
    EXPECT_EQ(input.Seek(-2, TSeekOrigin::Current), 4);
    EXPECT_EQ(input.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "efgh");
    EXPECT_EQ(input.Seek(0, TSeekOrigin::Beginning), -1);
    EXPECT_EQ(input.Position(), 8);
}

TEST(BlockOutput, HandsOnEverythingInOrder) {
    testing_support::TempDir dir;
    const std::string path = dir.Join("output.bin");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::string expected;
    {
        TBlockOutputStream output(file, 5);
        for (int i = 0; i < 7; ++i) {
            const std::string piece = std::string(static_cast<std::size_t>(i), static_cast<char>('0' + i));
            EXPECT_EQ(output.Write(piece.data(), static_cast<std::int32_t>(piece.size())),
                      static_cast<std::int32_t>(piece.size()));
            expected += piece;
        }
        EXPECT_EQ(output.Position(), static_cast<std::int32_t>(expected.size()));
        EXPECT_TRUE(output.Flush());
        EXPECT_EQ(testing_support::ReadFile(path), expected);
        output.Write("tail", 4);
        expected += "tail";
    }
    std::fclose(file);
    EXPECT_EQ(testing_support::ReadFile(path), expected);
}

}  // namespace
}  // namespace wrenfold
