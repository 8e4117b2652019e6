#pragma once

// What the standard codecs share: readers that decode whole code points and
// hand them out as UTF-16 code units, and writers that take code units,
// join a surrogate pair into one code point and encode code points.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "charset/charrw.h"
#include "charset/standard.h"

namespace wrenfold::standard {

inline constexpr bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline constexpr bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
inline constexpr bool IsSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDFFF; }
inline constexpr char32_t JoinSurrogates(char32_t high, char32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// "&#x" + at least four upper-case hexadecimal digits + ";": one reference
// for a code point above U+FFFF.
std::string CharRef(char32_t codePoint);

[[noreturn]] void Refuse(TMalformedKind kind);

class TStandardReader : public TCharReader {
public:
    // The low half of a pair waits for the next call.
    char16_t ReadChar() final;
    // False while a low half waits.
    bool AtEnd() override;

    // The next code point whole; the low half of a pair that ReadChar left
    // comes first, alone. Raises EMalformed where the input is refused, at
    // the offset where the refused bytes begin, having consumed them.
    char32_t ReadPoint();

protected:
    TStandardReader() = default;
    virtual char32_t DecodePoint() = 0;
    // Whether the input has nothing more to give; the stream's end by
    // default.
    virtual bool InputAtEnd() { return TCharReader::AtEnd(); }

    // One byte; false at the end of the input.
    bool NextByte(std::uint8_t& byte);
    // Gives back the last `count` bytes read, so that the next read starts
    // where a refused sequence ends.
    void Unread(std::int32_t count);

private:
    char16_t PendingLow_ = 0;
};

class TStandardWriter : public TCharWriter {
public:
    // A high half is held until its low half comes.
    void WriteChar(char16_t unit) final;
    // A low half without a high half before it cannot be encoded, and with
    // one it can when their code point can; a high half can when
    // CanEncodeHighHalf says so.
    bool CanEncode(char16_t unit) const final;
    // A high half still held is lone: written as a reference with
    // UseCharRefs, otherwise as U+FFFD where the charset has it.
    void Flush() override;

    virtual bool CanEncodePoint(char32_t codePoint) const = 0;
    // Whether some code point that begins with this high half can be
    // encoded: by default, whether the charset has any above U+FFFF.
    virtual bool CanEncodeHighHalf(char16_t high) const;
    // A code point that CanEncodePoint refuses is written as a reference
    // with UseCharRefs and dropped without it (the caller asks first).
    void WritePoint(char32_t codePoint);

protected:
    TStandardWriter() { BaseCreate(); }
    // Only called for a code point that CanEncodePoint accepts.
    virtual void EncodePoint(char32_t codePoint) = 0;
    // The reference's ASCII bytes as they stand; a charset in which they
    // would read otherwise (a shifted state, wide units) writes them its
    // own way.
    virtual void WriteReference(char32_t codePoint);

private:
    void WriteLone(char16_t half);
    char16_t HeldHigh_ = 0;
};

}  // namespace wrenfold::standard
