#pragma once

// UTF-7 as RFC 2152 defines it. The reader refuses 8-bit bytes, a "+" that
// opens no run, a run that ends with six or more bits or with bits that are
// not zero, and unpaired surrogate halves; it keeps U+0000. The writer
// writes the characters of Set D and space, tab, CR and LF directly and
// everything else in base64 (the optional direct characters too, which
// glibc writes so as well), ends a run with the fewest characters and
// writes "-" only before a base64 character or "-", and at the end of the
// text, so that text appended to it is not read into the run.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "charset/standard.h"
#include "charset/codec_factory.h"
#include "charset/standard/codec.h"
#include "charset/utf7.h"

namespace wrenfold::standard {

// The value of a base64 character, or -1.
inline constexpr int Base64Value(std::uint8_t c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Set D of RFC 2152 and the four white-space characters.
inline constexpr bool IsUtf7Direct(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '\'':
    case '(':
    case ')':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case '?':
    case ' ':
    case '\t':
    case '\r':
    case '\n': return true;
    default: return false;
    }
}

class TStandardUtf7Reader : public TStandardReader {
public:
    TStandardUtf7Reader();
    std::unique_ptr<TCharRWBase> Create() const override { return std::make_unique<TStandardUtf7Reader>(); }
    TCharRWKind Kind() const override { return TCharRWKind::StandardUtf7; }

protected:
    char32_t DecodePoint() override;
    // Takes the end of a run that gives no more units, so that AtEnd is
    // True after the last unit.
    bool InputAtEnd() override;

private:
    enum class TRunStep : std::uint8_t { Unit, End };
    // The next unit of the run, or its end (a "-" that ends it taken, any
    // other byte left for the next read). Refuses bits left over.
    TRunStep NextRunUnit(char16_t& unit);
    bool LeftOverIsClean() const { return BitCount_ < 6 && (Bits_ & ((1u << BitCount_) - 1)) == 0; }

    bool InRun_ = false;
    std::uint32_t Bits_ = 0;
    int BitCount_ = 0;
    // A unit that followed a lone high half, decoded already.
    bool HasPending_ = false;
    char16_t Pending_ = 0;
};

class TStandardUtf7Writer : public TStandardWriter {
public:
    TStandardUtf7Writer();
    // Ends an open run as Flush does.
    ~TStandardUtf7Writer() override;
    std::unique_ptr<TCharRWBase> Create() const override { return std::make_unique<TStandardUtf7Writer>(); }
    TCharRWKind Kind() const override { return TCharRWKind::StandardUtf7; }
    bool CanEncodePoint(char32_t codePoint) const override { return codePoint <= 0x10FFFF && !IsSurrogate(codePoint); }
    // Ends an open run with "-", as iconv, uconv and Python end their text:
    // whatever is appended after it is then read as it stands.
    void Flush() override;

    // The writer's steps into memory, for the bulk path: the bytes of one
    // code point, or of the end of the text (at most kMaxStep each), with
    // the run state carried as WriteChar and Flush carry it.
    static constexpr std::size_t kMaxStep = 10;
    std::size_t EncodeInto(char32_t codePoint, std::uint8_t* out);
    std::size_t CloseInto(std::uint8_t* out);

    // The run state as whole bytes, as the bulk path's block writer keeps
    // it (charset/utf7.h): taken only where no bits are held, and given
    // back with the characters that its held bytes complete, written to
    // `out` (their number, two at most).
    bool HoldsBits() const { return BitCount_ != 0; }
    TUtf7WriteState BlockState() const;
    std::size_t SetBlockState(const TUtf7WriteState& state, std::uint8_t* out);

protected:
    void EncodePoint(char32_t codePoint) override;

private:
    void PutByte(char c) { *Out_++ = static_cast<std::uint8_t>(c); }
    void AddUnit(char16_t unit);
    // With `dash`, the run ends with "-" (the end of the text).
    void CloseRun(bool dash = false);

    std::uint8_t* Out_ = nullptr;

    bool InRun_ = false;
    // A run ended without "-" just before.
    bool RunEnded_ = false;
    std::uint32_t Bits_ = 0;
    int BitCount_ = 0;
};

// The codec of the registration list's UTF-7 row.
extern const TCodecFactory Utf7Codec;

}  // namespace wrenfold::standard
