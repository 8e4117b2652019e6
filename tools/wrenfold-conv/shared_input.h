#pragma once

// One input read by several readers, each at its own place: the bytes from
// the place of the one furthest behind to what has been read so far are
// kept, so that memory stays small whatever the length of the input, as
// long as the readers keep close to one another.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/stream.h"

namespace wrenfold::conv {

class TSharedInput {
public:
    explicit TSharedInput(std::FILE* file) : File_(file) {}

    // Up to `count` bytes from `offset` on, reading on from the file when
    // they have not come yet; fewer at the end. The bytes delivered.
    std::size_t Copy(std::int64_t offset, std::uint8_t* out, std::size_t count);
    // The offset after the last byte read so far.
    std::int64_t End() const { return Start_ + static_cast<std::int64_t>(Bytes_.size()); }
    // The same, the next block read first when `offset` stands there.
    std::int64_t EndFrom(std::int64_t offset);
    // The first byte still kept; bytes before it are gone.
    std::int64_t Start() const { return Start_; }
    // A byte kept, between Start and the end read so far.
    std::uint8_t At(std::int64_t offset) const { return Bytes_[static_cast<std::size_t>(offset - Start_)]; }
    // No reader needs the bytes before `offset` any more.
    void Release(std::int64_t offset);

    bool ReadFailed() const { return Failed_; }
    // The errno of the failed read.
    int ReadError() const { return Error_; }

private:
    // False at the end of the file or after a failed read.
    bool ReadBlock();

    std::FILE* File_;
    std::vector<std::uint8_t> Bytes_;
    std::int64_t Start_ = 0;
    bool Ended_ = false;
    bool Failed_ = false;
    int Error_ = 0;
};

// A reader's view of the shared input: its own position, 32-bit positions
// and sizes counted from a base that moves forward now and then within
// Read, as TBlockInputStream's do, so that input of any length fits them.
class TSharedInputStream : public TStream {
public:
    explicit TSharedInputStream(TSharedInput& input) : Input_(input) {}

    std::int32_t Read(void* buffer, std::int32_t count) override;
    // Nothing is written to an input.
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    // Among the bytes kept only; -1 elsewhere, the position unchanged.
    std::int32_t Seek(std::int32_t offset, TSeekOrigin origin) override;
    std::int32_t Position() override { return static_cast<std::int32_t>(Offset_ - Base_); }
    std::int32_t Size() override;

    // The position counted from the start of the input.
    std::int64_t Offset() const { return Offset_; }

private:
    TSharedInput& Input_;
    std::int64_t Offset_ = 0;
    std::int64_t Base_ = 0;
};

}  // namespace wrenfold::conv
