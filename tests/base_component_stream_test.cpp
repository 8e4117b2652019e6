// TComponent ownership; memory and file streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/component.h"
#include "base/exception.h"
#include "base/stream.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::Hex;
using testing_support::MessageOf;
using testing_support::TempDir;

// --- TComponent ----------------------------------------------------------

class RecordingComponent : public TComponent {
public:
    RecordingComponent(TComponent* owner, std::vector<std::string>& freed, std::string name)
        : TComponent(owner), Freed_(freed) {
        SetName(std::move(name));
    }
    // Runs before the base destructor, while the name can still be read.
    ~RecordingComponent() override { Freed_.push_back(Name()); }

private:
    // Belongs to the test, not to the component. It is written to from the destructor, so it must
    // outlive each component that refers to it.
    std::vector<std::string>& Freed_;
};

TEST(TComponentTest, StartsWithoutNameTagOrDesignState) {
    TComponent component(nullptr);
    EXPECT_EQ(component.Owner(), nullptr);
    EXPECT_EQ(component.Name(), "");
    EXPECT_EQ(component.Tag(), 0);
    EXPECT_FALSE(component.Designing());
    EXPECT_EQ(component.ComponentCount(), 0);
}

TEST(TComponentTest, OwnerFreesWhatItOwnsAndNothingElse) {
    std::vector<std::string> freed;
    auto* owner = new RecordingComponent(nullptr, freed, "owner");
    auto* child = new RecordingComponent(owner, freed, "child");
    // The pointer is not kept: the grandchild is freed through its owner, the child, which is in
    // turn freed through "owner".
    new RecordingComponent(child, freed, "grandchild");
    // No owner and still alive when the list is checked, so its name must be absent there. It adds
    // its name later, when the test ends; "freed" is declared earlier and so still exists then.
    RecordingComponent stranger(nullptr, freed, "stranger");
    EXPECT_EQ(child->Owner(), owner);
    EXPECT_EQ(owner->ComponentCount(), 1);
    delete owner;
    // Sorted because the test fixes who is freed, not in which order.
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(freed, (std::vector<std::string>{"child", "grandchild", "owner"}));
}

TEST(TComponentTest, ComponentFreedFirstLeavesItsOwner) {
    std::vector<std::string> freed;
    auto* owner = new RecordingComponent(nullptr, freed, "owner");
    auto* first = new RecordingComponent(owner, freed, "first");
    new RecordingComponent(owner, freed, "second");
    delete first;
    // The owner's count drops as soon as the child is gone, not only when the owner itself is
    // freed.
    EXPECT_EQ(owner->ComponentCount(), 1);
    delete owner;
    // Freed once each: a component still on its owner's list would come twice.
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(freed, (std::vector<std::string>{"first", "owner", "second"}));
}

TEST(TComponentTest, NameAndTagAreKept) {
    TComponent component(nullptr);
    component.SetName("Loader");
    component.SetTag(-3);
    EXPECT_EQ(component.Name(), "Loader");
    EXPECT_EQ(component.Tag(), -3);
}

// --- TMemoryStream ---------------------------------------------------------

std::string ReadAll(TStream& stream) {
    // Starts from the beginning whatever the position was, and leaves the position behind the last
    // byte read. A test that checks the position must do so before calling this.
    stream.SetPosition(0);
    // The filler is '?' and not NUL: several tests expect zero bytes, and a byte that Read counted
    // but did not store would otherwise pass for one of them.
    std::string out(static_cast<std::size_t>(stream.Size()), '?');
    const std::int32_t n = stream.Read(out.data(), static_cast<std::int32_t>(out.size()));
    // Cut to what Read delivered. A negative result counts as nothing, since cast to size_t it
    // would ask for an enormous string.
    out.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
    return out;
}

std::int32_t WriteText(TStream& stream, const std::string& text) {
    return stream.Write(text.data(), static_cast<std::int32_t>(text.size()));
}

// Reads from the current position and may return fewer than "count" bytes; "count" itself must not
// be negative, as it becomes the size of the buffer.
std::string ReadText(TStream& stream, std::int32_t count) {
    std::string out(static_cast<std::size_t>(count), '?');
    const std::int32_t n = stream.Read(out.data(), count);
    out.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
    return out;
}

TEST(TMemoryStreamTest, WriteAdvancesAndGrows) {
    TMemoryStream stream;
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(WriteText(stream, "hello"), 5);
    EXPECT_EQ(stream.Position(), 5);
    EXPECT_EQ(stream.Size(), 5);
    // Writing inside the stream overwrites and does not insert: two bytes from position 1 replace
    // "el", so the size stays 5 and the position becomes 3.
    stream.SetPosition(1);
    EXPECT_EQ(WriteText(stream, "EL"), 2);
    EXPECT_EQ(stream.Size(), 5);
    EXPECT_EQ(stream.Position(), 3);
    EXPECT_EQ(ReadAll(stream), "hELlo");
}

TEST(TMemoryStreamTest, ReadDeliversFewerAtTheEnd) {
    TMemoryStream stream;
    WriteText(stream, "abcdef");
    stream.SetPosition(4);
    // Ten bytes are asked for, but only two lie between position 4 and the end at 6. The short
    // count is a normal result, not an error, and the next read gives none.
    EXPECT_EQ(ReadText(stream, 10), "ef");
    EXPECT_EQ(stream.Position(), 6);
    EXPECT_EQ(ReadText(stream, 10), "");
    EXPECT_EQ(stream.Position(), 6);
}

TEST(TMemoryStreamTest, ZeroOrNegativeCountsMoveNothing) {
    TMemoryStream stream;
    WriteText(stream, "abc");
    stream.SetPosition(1);
    // A marker for unwanted stores: the stream has 'b' at position 1, so a Read that delivered a
    // byte would change 'x'.
    char byte = 'x';
    EXPECT_EQ(stream.Read(&byte, 0), 0);
    EXPECT_EQ(stream.Read(&byte, -1), 0);
    EXPECT_EQ(stream.Write(&byte, 0), 0);
    EXPECT_EQ(stream.Write(&byte, -1), 0);
    EXPECT_EQ(stream.Position(), 1);
    EXPECT_EQ(stream.Size(), 3);
    EXPECT_EQ(byte, 'x');
}

struct SeekCase {
    // Absolute position set before the seek, so no case depends on the one before it.
    std::int32_t Start;
    std::int32_t Offset;
    TSeekOrigin Origin;
    // Both what Seek returns and the position afterwards. In the 10-byte stream an offset of -4
    // from the end gives 10 - 4 = 6, and 5 from the end gives 15, past the last byte.
    std::int32_t Expected;
};

TEST(TMemoryStreamTest, SeekFromEachOrigin) {
    const SeekCase cases[] = {
        {3, 0, TSeekOrigin::Beginning, 0}, {3, 7, TSeekOrigin::Beginning, 7}, {3, 2, TSeekOrigin::Current, 5},
        {3, -3, TSeekOrigin::Current, 0},  {3, 0, TSeekOrigin::End, 10},      {3, -4, TSeekOrigin::End, 6},
        {3, 5, TSeekOrigin::End, 15},      {3, 0, TSeekOrigin::Current, 3},
    };
    TMemoryStream stream;
    WriteText(stream, "0123456789");
    for (const auto& c : cases) {
        stream.SetPosition(c.Start);
        EXPECT_EQ(stream.Seek(c.Offset, c.Origin), c.Expected)
            << "from " << c.Start << " by " << c.Offset << " origin " << static_cast<int>(c.Origin);
        EXPECT_EQ(stream.Position(), c.Expected);
        // Moving past the end, as the case ending at 15 does, must not grow the stream by itself.
        EXPECT_EQ(stream.Size(), 10);
    }
}

TEST(TMemoryStreamTest, PositionPastTheEndReadsNothingAndWriteFillsTheGapWithZeros) {
    TMemoryStream stream;
    WriteText(stream, "ab");
    stream.SetPosition(5);
    EXPECT_EQ(stream.Position(), 5);
    EXPECT_EQ(stream.Size(), 2);
    EXPECT_EQ(ReadText(stream, 4), "");
    // One byte at position 5 makes the size 6. Bytes 2 to 4 were never written and have to come
    // out as zeros, not as whatever the memory held.
    EXPECT_EQ(WriteText(stream, "z"), 1);
    EXPECT_EQ(stream.Size(), 6);
    // The length is passed because a string built from the bare literal would end at its first
    // NUL, as "ab".
    const std::string expected("ab\0\0\0z", 6);
    const std::string all = ReadAll(stream);
    EXPECT_EQ(all, expected) << Hex(all);
}

TEST(TMemoryStreamTest, SetSizeCutsOrGrowsAndKeepsThePositionInside) {
    TMemoryStream stream;
    WriteText(stream, "abcdef");
    // The position was 6, behind the new end, and is drawn back to 2. Growing to 4 afterwards
    // leaves it at 2 and fills the two new bytes with zeros.
    stream.SetSize(2);
    EXPECT_EQ(stream.Size(), 2);
    EXPECT_EQ(stream.Position(), 2);
    stream.SetSize(4);
    EXPECT_EQ(stream.Size(), 4);
    EXPECT_EQ(stream.Position(), 2);
    const std::string all = ReadAll(stream);
    EXPECT_EQ(all, std::string("ab\0\0", 4)) << Hex(all);
}

// Short reads and writes take their own paths (a codec moves one to three
// bytes per call); every count from 1 to 9 at every position of a 6-byte
// stream, before, at and past its end, against the bytes worked out by hand.
TEST(TMemoryStreamTest, ShortWritesAndReadsAtEveryPosition) {
    const std::string base = "abcdef";
    const std::string data = "123456789";
    for (std::int32_t count = 1; count <= 9; ++count) {
        // Positions 0 to 5 lie inside the text, 6 is its end, 7 and 8 leave a gap before the
        // written bytes.
        for (std::int32_t at = 0; at <= 8; ++at) {
            SCOPED_TRACE("count " + std::to_string(count) + " at " + std::to_string(at));
            // A new stream for each pair, so growth from one case cannot hide an error in the
            // next.
            TMemoryStream stream;
            WriteText(stream, base);
            stream.SetPosition(at);
            EXPECT_EQ(stream.Write(data.data(), count), count);
            EXPECT_EQ(stream.Position(), at + count);

            std::string expected = base;
            // The string must reach the write position before the replace below, which would throw
            // for a start beyond its size. For count 2 at 8 it grows from 6 to 10 with zeros, then
            // "12" goes to 8 and 9, leaving zeros at 6 and 7.
            if (expected.size() < static_cast<std::size_t>(at + count))
                expected.resize(static_cast<std::size_t>(at + count), '\0');
            expected.replace(static_cast<std::size_t>(at), static_cast<std::size_t>(count), data, 0,
                             static_cast<std::size_t>(count));
            EXPECT_EQ(stream.Size(), static_cast<std::int32_t>(expected.size()));
            const std::string all = ReadAll(stream);
            EXPECT_EQ(all, expected) << Hex(all);

            // ReadAll moved the position to the end, so it is set back to where the write began.
            // The write guarantees that "count" bytes exist from there.
            stream.SetPosition(at);
            const std::string read = ReadText(stream, count);
            EXPECT_EQ(read, expected.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(count)));
            EXPECT_EQ(stream.Position(), at + static_cast<std::int32_t>(read.size()));
        }
    }
}

// --- TFileStream -----------------------------------------------------------

TEST(TFileStreamTest, CreateWritesAFileThatOpenReadReadsBack) {
    // Locals are destroyed in reverse order, so the folder object, declared first, outlives the
    // streams on files in it.
    TempDir dir;
    const std::string path = dir.Join("data.bin");
    // Nine bytes: four letters, CR, LF, NUL, 0x1A and 0xFF. The explicit length keeps the NUL and
    // what follows it.
    const std::string bytes("line\r\n\0\x1A\xFF", 9);
    {
        // The inner block ends the stream before the file is read by other means; bytes still held
        // in a buffer would otherwise be missed.
        TFileStream out(path, TFileStream::Mode::Create);
        EXPECT_EQ(WriteText(out, bytes), 9);
        EXPECT_EQ(out.Position(), 9);
        EXPECT_EQ(out.Size(), 9);
    }
    // Binary mode: no line end or end-of-file byte is translated.
    EXPECT_EQ(testing_support::ReadFile(path), bytes) << Hex(testing_support::ReadFile(path));
    TFileStream in(path, TFileStream::Mode::OpenRead);
    EXPECT_EQ(in.Size(), 9);
    EXPECT_EQ(in.Position(), 0);
    // Asks for more than the file holds and gets its nine bytes; the read after it finds nothing
    // left.
    const std::string back = ReadText(in, 20);
    EXPECT_EQ(back, bytes) << Hex(back);
    EXPECT_EQ(ReadText(in, 1), "");
}

TEST(TFileStreamTest, CreateEmptiesAnExistingFile) {
    TempDir dir;
    const std::string path = dir.Join("old.bin");
    testing_support::WriteFile(path, "previous contents");
    TFileStream stream(path, TFileStream::Mode::Create);
    EXPECT_EQ(stream.Size(), 0);
}

TEST(TFileStreamTest, SizeLeavesThePositionWhereItWas) {
    TempDir dir;
    const std::string path = dir.Join("size.bin");
    testing_support::WriteFile(path, "0123456789");
    TFileStream stream(path, TFileStream::Mode::OpenRead);
    stream.SetPosition(4);
    // Finding the size may move the underlying file position. The read of "45" below shows that
    // the real place in the file is 4 again, not just the number reported.
    EXPECT_EQ(stream.Size(), 10);
    EXPECT_EQ(stream.Position(), 4);
    EXPECT_EQ(ReadText(stream, 2), "45");
    // One byte before the end of ten is 9, so the following read of five bytes gets only the last
    // digit.
    EXPECT_EQ(stream.Seek(-1, TSeekOrigin::End), 9);
    EXPECT_EQ(ReadText(stream, 5), "9");
}

TEST(TFileStreamTest, OpenReadWriteChangesBytesInPlace) {
    TempDir dir;
    const std::string path = dir.Join("rw.bin");
    testing_support::WriteFile(path, "abcdef");
    {
        // This mode keeps the existing contents, unlike Create: only bytes 2 and 3 change, and the
        // size remains 6.
        TFileStream stream(path, TFileStream::Mode::OpenReadWrite);
        stream.SetPosition(2);
        EXPECT_EQ(WriteText(stream, "XY"), 2);
        EXPECT_EQ(stream.Size(), 6);
    }
    EXPECT_EQ(testing_support::ReadFile(path), "abXYef");
}

// A stream may be read and written in turn without a seek in between, as
// the readers and writers over it do; the C runtime underneath may not.
TEST(TFileStreamTest, ReadThenWriteWithoutSeekContinuesAtThePosition) {
    TempDir dir;
    const std::string path = dir.Join("turns.bin");
    testing_support::WriteFile(path, "abcdefgh");
    {
        TFileStream stream(path, TFileStream::Mode::OpenReadWrite);
        // Reading "ab" leads to 2, "XY" replaces "cd" up to 4, reading "ef" leads to 6, and "Z"
        // replaces "g" up to 7. The "h" is never touched, and each step relies on the position
        // left by the one before.
        EXPECT_EQ(ReadText(stream, 2), "ab");
        EXPECT_EQ(WriteText(stream, "XY"), 2);
        EXPECT_EQ(stream.Position(), 4);
        EXPECT_EQ(ReadText(stream, 2), "ef");
        EXPECT_EQ(WriteText(stream, "Z"), 1);
        EXPECT_EQ(stream.Position(), 7);
    }
    EXPECT_EQ(testing_support::ReadFile(path), "abXYefZh");
}

TEST(TFileStreamTest, WriteThenReadWithoutSeekContinuesAtThePosition) {
    TempDir dir;
    const std::string path = dir.Join("turns.bin");
    TFileStream stream(path, TFileStream::Mode::Create);
    WriteText(stream, "abcdef");
    // From 1, "B" replaces "b", "cd" is read up to 4, "E" replaces "e", and a read of five finds
    // only "f". The bytes just written are visible to the same stream without closing it.
    stream.SetPosition(1);
    EXPECT_EQ(WriteText(stream, "B"), 1);
    EXPECT_EQ(ReadText(stream, 2), "cd");
    EXPECT_EQ(WriteText(stream, "E"), 1);
    EXPECT_EQ(ReadText(stream, 5), "f");
    EXPECT_EQ(ReadAll(stream), "aBcdEf");
}

TEST(TFileStreamTest, OpeningAMissingFileRaisesWithItsName) {
    TempDir dir;
    const std::string path = dir.Join("missing.bin");
    // Neither mode may create the file. If the first pass did so, the second would find it and not
    // raise.
    for (const auto mode : {TFileStream::Mode::OpenRead, TFileStream::Mode::OpenReadWrite}) {
        // The constructor raises, so there is no finished object and its destructor does not run.
        EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream stream(path, mode); }), "Cannot open file \"" + path + "\"");
    }
}

TEST(TFileStreamTest, CreatingInAMissingFolderRaisesWithItsName) {
    TempDir dir;
    // Create makes the file but not the folder above it, so a missing parent is an error with its
    // own wording: "create" in place of "open".
    const std::string path = (std::filesystem::path(dir.Join("no-such-folder")) / "new.bin").string();
    EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream stream(path, TFileStream::Mode::Create); }),
              "Cannot create file \"" + path + "\"");
}

// A '%' in the name is text, not a directive.
TEST(TFileStreamTest, MessageKeepsPercentSignsOfTheName) {
    TempDir dir;
    // The name holds "%s" and "%d", so a second substitution over the finished message would alter
    // it and fail the comparison.
    const std::string path = dir.Join("100%s %d.bin");
    EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream stream(path, TFileStream::Mode::OpenRead); }),
              "Cannot open file \"" + path + "\"");
}

}  // namespace
}  // namespace wrenfold
