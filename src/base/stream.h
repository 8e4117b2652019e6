#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/object.h"

namespace wrenfold {

enum class TSeekOrigin { Beginning, Current, End };

// A byte stream with signed 32-bit counts, positions and sizes.
class TStream : public TObject {
public:
    // Number of bytes delivered; fewer than asked at the end.
    virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
    // Number of bytes written.
    virtual std::int32_t Write(const void* buffer, std::int32_t count) = 0;
    // New position.
    virtual std::int32_t Seek(std::int32_t offset, TSeekOrigin origin) = 0;

    // What Seek(0, Current) reports, unless a stream knows it for less.
    virtual std::int32_t Position();
    void SetPosition(std::int32_t position) { Seek(position, TSeekOrigin::Beginning); }
    virtual std::int32_t Size();
};

// Readers and writers call it once per byte or code unit, so the calls of
// one to three bytes take no library call and no resize.
class TMemoryStream : public TStream {
public:
    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    std::int32_t Seek(std::int32_t offset, TSeekOrigin origin) override;
    std::int32_t Position() override { return Position_; }
    std::int32_t Size() override { return static_cast<std::int32_t>(Data_.size()); }

    void SetSize(std::int32_t size);
    const std::vector<std::uint8_t>& Data() const { return Data_; }

private:
    std::vector<std::uint8_t> Data_;
    std::int32_t Position_ = 0;
};

class TFileStream : public TStream {
public:
    enum class Mode { Create, OpenRead, OpenReadWrite };

    // Raises EFOpenError when the file cannot be opened or created.
    TFileStream(const std::string& fileName, Mode mode);
    ~TFileStream() override;

    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    std::int32_t Seek(std::int32_t offset, TSeekOrigin origin) override;

private:
    enum class Direction { None, Reading, Writing };
    // C streams need a positioning call between a read and a write; callers
    // of TStream may switch freely.
    void Turn(Direction next);

    std::FILE* File_ = nullptr;
    Direction Last_ = Direction::None;
};

}  // namespace wrenfold
