#pragma once

// Streams over C files for the tools: input read in blocks, so that a
// pipe knows a size (AtEnd is position >= size), and output gathered in
// blocks. Memory stays at one block each, whatever the length.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "base/stream.h"

namespace wrenfold::tools {

inline constexpr std::size_t kBlockSize = 64 * 1024;

// A block's bytes, not cleared when made: only bytes read or written into
// it are used, and clearing 64 KB per input is much of a short run.
class TByteBlock {
public:
    explicit TByteBlock(std::size_t size) : Bytes_(std::make_unique_for_overwrite<std::uint8_t[]>(size)), Size_(size) {}
    std::uint8_t* Data() const { return Bytes_.get(); }
    std::size_t Size() const { return Size_; }

private:
    std::unique_ptr<std::uint8_t[]> Bytes_;
    std::size_t Size_;
};

// Reads `file` (not owned) a block at a time. Size is the end of what has
// been read so far, and reading the next block happens when Size is asked
// with every byte consumed, so Position < Size exactly while input remains.
// Position and Size count from a base that moves forward now and then
// within Read, so that input of any length fits their 32-bit counts; Offset
// counts from the start.
class TBlockInputStream : public TStream {
public:
    explicit TBlockInputStream(std::FILE* file, std::size_t blockSize = kBlockSize,
                               std::int64_t rebaseAfter = std::int64_t{1} << 30);

    std::int32_t Read(void* buffer, std::int32_t count) override;
    // Nothing is written to an input.
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    // Within the block at hand only; -1 elsewhere, the position unchanged.
    std::int32_t Seek(std::int32_t offset, TSeekOrigin origin) override;
    std::int32_t Size() override;

    std::int64_t Offset() const { return BlockOffset_ + static_cast<std::int64_t>(Next_); }
    bool ReadFailed() const { return Failed_; }
    // The errno of the failed read, 0 when there was none.
    int ReadError() const { return Error_; }

private:
    // Only with every byte of the block consumed.
    void ReadBlock();

    std::FILE* File_;
    TByteBlock Block_;
    std::size_t Next_ = 0;          // the next unread byte in Block_
    std::size_t Filled_ = 0;        // valid bytes in Block_
    std::int64_t BlockOffset_ = 0;  // input offset of Block_[0]
    std::int64_t Base_ = 0;         // input offset where Position is 0
    std::int64_t RebaseAfter_;
    bool Ended_ = false;
    bool Failed_ = false;
    int Error_ = 0;
};

// Gathers what is written and hands it to `file` (not owned) a block at a
// time, and on Flush.
class TBlockOutputStream : public TStream {
public:
    explicit TBlockOutputStream(std::FILE* file, std::size_t blockSize = kBlockSize);
    ~TBlockOutputStream() override;

    std::int32_t Read(void* buffer, std::int32_t count) override;
    // All of `count`, or 0 once the file has refused anything.
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    // Reports the bytes written so far (capped to 32 bits); moves nowhere.
    std::int32_t Seek(std::int32_t offset, TSeekOrigin origin) override;
    // The bytes written so far.
    std::int64_t Written() const { return Written_; }

    // Everything written so far to the file, and the file flushed. False
    // once the file has refused anything.
    bool Flush();
    // The errno of the first refusal, 0 when there was none.
    int WriteError() const { return Error_; }
    // Whether the first refusal came from a pipe whose reader had gone.
    bool ReaderGone() const { return ReaderGone_; }

private:
    void Refused();

    std::FILE* File_;
    TByteBlock Block_;
    std::size_t Filled_ = 0;
    std::int64_t Written_ = 0;
    bool Failed_ = false;
    int Error_ = 0;
    bool ReaderGone_ = false;
};

}  // namespace wrenfold::tools
