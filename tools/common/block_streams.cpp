#include "block_streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/files.h"

namespace wrenfold::tools {

TBlockInputStream::TBlockInputStream(std::FILE* file, std::size_t blockSize, std::int64_t rebaseAfter)
    : File_(file), Block_(std::max<std::size_t>(blockSize, 1)), RebaseAfter_(rebaseAfter) {}

void TBlockInputStream::ReadBlock() {
    BlockOffset_ += static_cast<std::int64_t>(Filled_);
    Next_ = 0;
    Filled_ = 0;
    if (Ended_) return;
    Filled_ = std::fread(Block_.Data(), 1, Block_.Size(), File_);
    // fread delivers less than asked only at the end or on an error.
    if (Filled_ < Block_.Size()) {
        Ended_ = true;
        Failed_ = std::ferror(File_) != 0;
        if (Failed_) Error_ = errno;
    }
}

std::int32_t TBlockInputStream::Read(void* buffer, std::int32_t count) {
    if (count <= 0) return 0;
    if (Offset() - Base_ >= RebaseAfter_) Base_ = Offset();
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t wanted = static_cast<std::size_t>(count);
    std::size_t delivered = 0;
    while (wanted > 0) {
        if (Next_ == Filled_) {
            ReadBlock();
            if (Filled_ == 0) break;
        }
        const std::size_t n = std::min(wanted, Filled_ - Next_);
        std::memcpy(out + delivered, Block_.Data() + Next_, n);
        Next_ += n;
        delivered += n;
        wanted -= n;
    }
    return static_cast<std::int32_t>(delivered);
}

std::int32_t TBlockInputStream::Write(const void* /*buffer*/, std::int32_t /*count*/) { return 0; }

std::int32_t TBlockInputStream::Seek(std::int32_t offset, TSeekOrigin origin) {
    const std::int64_t position = Offset() - Base_;
    std::int64_t target = 0;
    switch (origin) {
    case TSeekOrigin::Beginning: target = offset; break;
    case TSeekOrigin::Current: target = position + offset; break;
    case TSeekOrigin::End: return -1;
    }
    const std::int64_t first = BlockOffset_ - Base_;
    const std::int64_t last = first + static_cast<std::int64_t>(Filled_);
    if (target < first || target > last) return -1;
    Next_ = static_cast<std::size_t>(target - first);
    return static_cast<std::int32_t>(target);
}

std::int32_t TBlockInputStream::Size() {
    if (Next_ == Filled_) ReadBlock();
    return static_cast<std::int32_t>(BlockOffset_ + static_cast<std::int64_t>(Filled_) - Base_);
}

TBlockOutputStream::TBlockOutputStream(std::FILE* file, std::size_t blockSize)
    : File_(file), Block_(std::max<std::size_t>(blockSize, 1)) {}

TBlockOutputStream::~TBlockOutputStream() { Flush(); }

std::int32_t TBlockOutputStream::Read(void* /*buffer*/, std::int32_t /*count*/) { return 0; }

std::int32_t TBlockOutputStream::Write(const void* buffer, std::int32_t count) {
    if (count <= 0) return 0;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    std::size_t left = static_cast<std::size_t>(count);
    while (left > 0) {
        if (Filled_ == Block_.Size() && !Flush()) break;
        const std::size_t n = std::min(left, Block_.Size() - Filled_);
        std::memcpy(Block_.Data() + Filled_, in, n);
        Filled_ += n;
        in += n;
        left -= n;
    }
    Written_ += count;
    // Nothing goes out once the file has refused something.
    return Failed_ ? 0 : count;
}

std::int32_t TBlockOutputStream::Seek(std::int32_t /*offset*/, TSeekOrigin /*origin*/) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(Written_, std::numeric_limits<std::int32_t>::max()));
}

bool TBlockOutputStream::Flush() {
    if (Filled_ > 0 && !Failed_) {
        if (std::fwrite(Block_.Data(), 1, Filled_, File_) != Filled_) Refused();
    }
    Filled_ = 0;
    if (std::fflush(File_) != 0) Refused();
    return !Failed_;
}

void TBlockOutputStream::Refused() {
    if (!Failed_) {
        Error_ = errno;
        ReaderGone_ = wrenfold::platform::ReaderHasGone(Error_);
    }
    Failed_ = true;
}

}  // namespace wrenfold::tools
