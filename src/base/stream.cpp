/*
 * Moves bytes to and from a growing memory block or a C file behind one stream interface. The base
 * class works out size and position from the virtual Seek alone. Memory reads, writes and seeks
 * share one position, which may lie past the end until a write fills the gap. The file stream
 * remembers the direction of its last transfer, so that it can reposition between a read and a
 * write.
 */
#include "base/stream.h"

#include <algorithm>
#include <cstring>

#include "base/exception.h"

namespace wrenfold {

std::int32_t TStream::Size() {
    // The position is taken before the seek to the end, as nothing else remembers where to return.
    const std::int32_t here = Seek(0, TSeekOrigin::Current);
    const std::int32_t end = Seek(0, TSeekOrigin::End);
    Seek(here, TSeekOrigin::Beginning);
    return end;
}

std::int32_t TStream::Position() { return Seek(0, TSeekOrigin::Current); }

namespace {

// memcpy of a count known only at run time is a library call; the short
// copies that codecs make are spelled out.
void CopyBytes(std::uint8_t* to, const std::uint8_t* from, std::int32_t count) {
    switch (count) {
    case 1: to[0] = from[0]; break;
    case 2: std::memcpy(to, from, 2); break;
    case 3: std::memcpy(to, from, 3); break;
    default: std::memcpy(to, from, static_cast<std::size_t>(count)); break;
    }
}

}  // namespace

std::int32_t TMemoryStream::Read(void* buffer, std::int32_t count) {
    const auto size = static_cast<std::int32_t>(Data_.size());
    // Ruling out a position at or past the end keeps the subtraction below positive: with size 10,
    // position 8 and count 5, two bytes are read.
    if (count <= 0 || Position_ >= size) return 0;
    const std::int32_t n = std::min(count, size - Position_);
    CopyBytes(static_cast<std::uint8_t*>(buffer), Data_.data() + Position_, n);
    Position_ += n;
    return n;
}

std::int32_t TMemoryStream::Write(const void* buffer, std::int32_t count) {
    if (count <= 0) return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    const auto size = static_cast<std::int32_t>(Data_.size());
    // Summed in 64 bits so that it cannot overflow. A write that would end past INT32_MAX is
    // refused whole, not shortened.
    const std::int64_t end = static_cast<std::int64_t>(Position_) + count;
    if (end > INT32_MAX) return 0;
    if (Position_ == size && count <= 3) {
        // Appending, as a writer does: push_back grows the storage by
        // doubling and needs no zero fill.
        for (std::int32_t i = 0; i < count; ++i) Data_.push_back(bytes[i]);
    } else {
        // resize fills any gap with zeros: with size 4, position 6 and count 2, the size becomes 8
        // and bytes 4 and 5 are zero.
        if (end > size) Data_.resize(static_cast<std::size_t>(end));
        CopyBytes(Data_.data() + Position_, bytes, count);
    }
    Position_ = static_cast<std::int32_t>(end);
    return count;
}

std::int32_t TMemoryStream::Seek(std::int32_t offset, TSeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == TSeekOrigin::Current) base = Position_;
    if (origin == TSeekOrigin::End) base = static_cast<std::int64_t>(Data_.size());
    // Computed in 64 bits and then clamped, so -5 from position 3 lands on 0 instead of failing.
    const std::int64_t target = base + offset;
    // A position past the end is allowed; reads there deliver nothing.
    Position_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(target, 0, INT32_MAX));
    return Position_;
}

void TMemoryStream::SetSize(std::int32_t size) {
    Data_.resize(static_cast<std::size_t>(std::max(size, 0)));
    // Shrinking pulls the position back to the new end; growing leaves it where it was.
    Position_ = std::min(Position_, static_cast<std::int32_t>(Data_.size()));
}

TFileStream::TFileStream(const std::string& fileName, Mode mode) {
    // "w+b" empties a file that exists, while the other two modes need one to be there already.
    const char* how = mode == Mode::Create ? "w+b" : mode == Mode::OpenRead ? "rb" : "r+b";
    File_ = std::fopen(fileName.c_str(), how);
    if (File_ == nullptr) {
        throw EFOpenError(
            SubstituteArg(mode == Mode::Create ? "Cannot create file \"%s\"" : "Cannot open file \"%s\"", fileName));
    }
}

TFileStream::~TFileStream() {
    if (File_ != nullptr) std::fclose(File_);
}

void TFileStream::Turn(Direction next) {
    // A seek by 0 keeps the position and meets the C rule for changing direction. None means that
    // no transfer has happened since opening or the last Seek.
    if (Last_ != Direction::None && Last_ != next) std::fseek(File_, 0, SEEK_CUR);
    Last_ = next;
}

std::int32_t TFileStream::Read(void* buffer, std::int32_t count) {
    if (count <= 0) return 0;
    Turn(Direction::Reading);
    return static_cast<std::int32_t>(std::fread(buffer, 1, static_cast<std::size_t>(count), File_));
}

std::int32_t TFileStream::Write(const void* buffer, std::int32_t count) {
    if (count <= 0) return 0;
    Turn(Direction::Writing);
    return static_cast<std::int32_t>(std::fwrite(buffer, 1, static_cast<std::size_t>(count), File_));
}

std::int32_t TFileStream::Seek(std::int32_t offset, TSeekOrigin origin) {
    const int whence = origin == TSeekOrigin::Beginning ? SEEK_SET
                       : origin == TSeekOrigin::Current ? SEEK_CUR
                                                        : SEEK_END;
    // A successful seek is itself the positioning call, so a transfer in either direction may
    // follow it.
    Last_ = Direction::None;
    if (std::fseek(File_, offset, whence) != 0) return -1;
    return static_cast<std::int32_t>(std::ftell(File_));
}

}  // namespace wrenfold
