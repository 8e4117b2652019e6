#pragma once

// What every codec shares: a named object over a byte stream that reads or
// writes one UTF-16 code unit at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/exception.h"
#include "base/object.h"
#include "base/stream.h"

namespace wrenfold {

// Raised by the single-byte and UTF-8 readers for bytes they cannot decode.
class EIllegalChar : public Exception {
public:
    using Exception::Exception;
};

// What a codec is, for the bulk path: the codecs it knows run through their
// own steps and loops, any other through its objects. A class derived from
// one of these that reads or writes otherwise says Other.
enum class TCharRWKind : std::uint8_t {
    Other,
    SingleByte,  // T8bitReader, T8bitWriter
    Utf8,        // TUTF8Reader, TUTF8Writer
    Widestring,  // TWidestringReader, TWidestringWriter
    Utf7,        // TUTF7Reader, TUTF7Writer
    StandardSingleByte,
    StandardUtf8,
    StandardUtf16,  // every byte order, with a mark or without
    StandardUtf7,
    StandardMultiByte,  // the web's multi-byte encodings and UTF-32: TMultiByteReader, TMultiByteWriter
};

class TCharRWBase : public TObject {
public:
    // Destroys Stream while OwnsStream is set.
    ~TCharRWBase() override;

    // The virtual operations, in their fixed order.

    // A fresh object of the same concrete class (through Create) with the
    // same Name; subclasses add what else they copy.
    virtual std::unique_ptr<TCharRWBase> Clone() const;
    // The virtual constructor: a default instance of the concrete class.
    virtual std::unique_ptr<TCharRWBase> Create() const = 0;
    // Pushes out output that is still held back.
    virtual void Flush();

    // Not one of the framework's operations: what the bulk path asks
    // instead of the class.
    virtual TCharRWKind Kind() const { return TCharRWKind::Other; }

    const std::string& Name() const { return Name_; }
    void SetName(std::string_view name) { Name_.assign(name); }

    TStream* Stream() const { return Stream_; }
    bool OwnsStream() const { return OwnsStream_; }
    void SetOwnsStream(bool ownsStream) { OwnsStream_ = ownsStream; }
    // Replaces the stream. A stream this object owned and that is not the
    // new one is destroyed, so that re-attaching cannot leak it.
    void AttachStream(TStream* stream, bool ownsStream);

protected:
    // Leaves OwnsStream False: only a class that runs BaseCreate sets it.
    TCharRWBase() = default;
    // What the base class's Create does.
    void BaseCreate() { OwnsStream_ = true; }

    // Exactly `count` bytes asked for in one request; the number delivered
    // (0 without a stream).
    std::int32_t ReadBytes(void* buffer, std::int32_t count) {
        return Stream_ == nullptr ? 0 : Stream_->Read(buffer, count);
    }
    // One request; the count the stream reports is not looked at.
    void WriteBytes(const void* buffer, std::int32_t count) {
        if (Stream_ != nullptr) Stream_->Write(buffer, count);
    }

private:
    std::string Name_;
    TStream* Stream_ = nullptr;
    bool OwnsStream_ = false;
};

class TCharReader : public TCharRWBase {
public:
    // Next code unit; raises on input that cannot be decoded.
    virtual char16_t ReadChar() = 0;
    // True when the stream's position is at or past its size (and without
    // a stream).
    virtual bool AtEnd();

    std::unique_ptr<TCharReader> CloneReader() const;
};

class TCharWriter : public TCharRWBase {
public:
    virtual void WriteChar(char16_t unit) = 0;
    // Whether WriteChar can represent the unit; every unit here.
    virtual bool CanEncode(char16_t unit) const;

    std::unique_ptr<TCharWriter> CloneWriter() const;

    // False after construction; Clone does not copy it. Only the single-byte
    // writer reads it.
    bool UseCharRefs() const { return UseCharRefs_; }
    void SetUseCharRefs(bool useCharRefs) { UseCharRefs_ = useCharRefs; }

private:
    bool UseCharRefs_ = false;
};

}  // namespace wrenfold
