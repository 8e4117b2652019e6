#include "shared_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace wrenfold::conv {

namespace {

constexpr std::size_t kBlock = 64 * 1024;
// Positions are 32-bit: the base moves on well before they would overflow.
constexpr std::int64_t kRebaseAfter = std::int64_t{1} << 30;

}  // namespace

bool TSharedInput::ReadBlock() {
    if (Ended_) return false;
    const std::size_t kept = Bytes_.size();
    Bytes_.resize(kept + kBlock);
    const std::size_t got = std::fread(Bytes_.data() + kept, 1, kBlock, File_);
    Bytes_.resize(kept + got);
    // fread delivers less than asked only at the end or on an error.
    if (got < kBlock) {
        Ended_ = true;
        Failed_ = std::ferror(File_) != 0;
        if (Failed_) Error_ = errno;
    }
    return got > 0;
}

std::size_t TSharedInput::Copy(std::int64_t offset, std::uint8_t* out, std::size_t count) {
    while (offset + static_cast<std::int64_t>(count) > End() && ReadBlock()) {}
    const std::int64_t end = End();
    if (offset < Start_ || offset >= end) return 0;
    const std::size_t n = std::min(count, static_cast<std::size_t>(end - offset));
    std::memcpy(out, Bytes_.data() + (offset - Start_), n);
    return n;
}

std::int64_t TSharedInput::EndFrom(std::int64_t offset) {
    if (offset == End()) ReadBlock();
    return End();
}

void TSharedInput::Release(std::int64_t offset) {
    // A block at a time, so that the bytes kept move seldom.
    const std::int64_t unused = std::min(offset, End()) - Start_;
    if (unused < static_cast<std::int64_t>(kBlock)) return;
    Bytes_.erase(Bytes_.begin(), Bytes_.begin() + unused);
    Start_ += unused;
}

std::int32_t TSharedInputStream::Read(void* buffer, std::int32_t count) {
    if (count <= 0) return 0;
    if (Offset_ - Base_ >= kRebaseAfter) Base_ = Offset_;
    const std::size_t n = Input_.Copy(Offset_, static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(count));
    Offset_ += static_cast<std::int64_t>(n);
    return static_cast<std::int32_t>(n);
}

std::int32_t TSharedInputStream::Write(const void* /*buffer*/, std::int32_t /*count*/) { return 0; }

std::int32_t TSharedInputStream::Seek(std::int32_t offset, TSeekOrigin origin) {
    std::int64_t target = 0;
    switch (origin) {
    case TSeekOrigin::Beginning: target = Base_ + offset; break;
    case TSeekOrigin::Current: target = Offset_ + offset; break;
    case TSeekOrigin::End: return -1;
    }
    if (target < Input_.Start() || target > Input_.End()) return -1;
    Offset_ = target;
    return Position();
}

std::int32_t TSharedInputStream::Size() { return static_cast<std::int32_t>(Input_.EndFrom(Offset_) - Base_); }

}  // namespace wrenfold::conv
