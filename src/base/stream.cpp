#include "base/stream.h"

#include <algorithm>
#include <cstring>

#include "base/exception.h"

namespace wrenfold {

std::int32_t TStream::Size() {
    const std::int32_t here = Seek(0, TSeekOrigin::Current);
    const std::int32_t end = Seek(0, TSeekOrigin::End);
    Seek(here, TSeekOrigin::Beginning);
    return end;
}

std::int32_t TMemoryStream::Read(void* buffer, std::int32_t count) {
    if (count <= 0 || Position_ >= Size()) return 0;
    const std::int32_t n = std::min(count, Size() - Position_);
    std::memcpy(buffer, Data_.data() + Position_, static_cast<std::size_t>(n));
    Position_ += n;
    return n;
}

std::int32_t TMemoryStream::Write(const void* buffer, std::int32_t count) {
    if (count <= 0) return 0;
    const std::int64_t end = static_cast<std::int64_t>(Position_) + count;
    if (end > INT32_MAX) return 0;
    if (end > Size()) Data_.resize(static_cast<std::size_t>(end));
    std::memcpy(Data_.data() + Position_, buffer, static_cast<std::size_t>(count));
    Position_ = static_cast<std::int32_t>(end);
    return count;
}

std::int32_t TMemoryStream::Seek(std::int32_t offset, TSeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == TSeekOrigin::Current) base = Position_;
    if (origin == TSeekOrigin::End) base = Size();
    const std::int64_t target = base + offset;
    // A position past the end is allowed; reads there deliver nothing.
    Position_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(target, 0, INT32_MAX));
    return Position_;
}

void TMemoryStream::SetSize(std::int32_t size) {
    Data_.resize(static_cast<std::size_t>(std::max(size, 0)));
    Position_ = std::min(Position_, Size());
}

TFileStream::TFileStream(const std::string& fileName, Mode mode) {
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
    Last_ = Direction::None;
    if (std::fseek(File_, offset, whence) != 0) return -1;
    return static_cast<std::int32_t>(std::ftell(File_));
}

}  // namespace wrenfold
