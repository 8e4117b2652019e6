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

// What the reader carries from one read to the next.
struct TUtf7ReadPosition {
    bool InRun = false;
    std::uint32_t Bits = 0;
    int BitCount = 0;
    // A unit that followed a lone high half, decoded already.
    bool HasPending = false;
    char16_t Pending = 0;

    bool LeftOverIsClean() const { return BitCount < 6 && (Bits & ((1u << BitCount) - 1)) == 0; }
};

// One read: a code point, or the kind of its refusal.
struct TUtf7Point {
    char32_t CodePoint = 0;
    bool Failed = false;
    TMalformedKind Kind = TMalformedKind::Truncated;
};

// The reader's steps over any source of bytes (`Next(byte)`, false at its
// end, and `Unread(count)`): the reader's stream, or memory in the bulk
// path, which thus reads exactly as the reader does.
template <class TSource>
class TUtf7Steps {
public:
    TUtf7Steps(TUtf7ReadPosition& position, TSource& source) : At_(position), Source_(source) {}

    // Before a read: the end of a run that gives no more units taken (a
    // "-" that ends it, or the end of the bytes), so that the reader is at
    // its end after the last unit; false where the next read must be made
    // whatever follows.
    bool RunMayEnd() {
        if (At_.HasPending) return false;
        // Bits that cannot end the run are refused by the next read.
        if (At_.InRun && !At_.LeftOverIsClean()) return false;
        if (At_.InRun) {
            std::uint8_t c = 0;
            if (!Source_.Next(c) || c == '-') {
                At_.InRun = false;
            } else {
                Source_.Unread(1);
            }
        }
        return true;
    }

    TUtf7Point Read() {
        char16_t unit = 0;
        for (;;) {
            if (At_.HasPending) {
                At_.HasPending = false;
                unit = At_.Pending;
                break;
            }
            if (At_.InRun) {
                const TRunStep step = NextRunUnit(unit);
                if (step == TRunStep::Unit) break;
                if (step == TRunStep::Refused) return Refused(TMalformedKind::BitsLeftOver);
                continue;
            }
            std::uint8_t b = 0;
            if (!Source_.Next(b)) return Refused(TMalformedKind::Truncated);
            if (b >= 0x80) return Refused(TMalformedKind::EightBitByte);
            if (b != '+') return {b};
            std::uint8_t next = 0;
            if (!Source_.Next(next)) return Refused(TMalformedKind::EmptyRun);
            if (next == '-') return {'+'};
            Source_.Unread(1);
            if (Base64Value(next) < 0) return Refused(TMalformedKind::EmptyRun);
            At_.InRun = true;
            At_.Bits = 0;
            At_.BitCount = 0;
        }
        if (IsLowSurrogate(unit)) return Refused(TMalformedKind::UnpairedSurrogate);
        if (!IsHighSurrogate(unit)) return {unit};
        char16_t low = 0;
        const TRunStep step = At_.InRun ? NextRunUnit(low) : TRunStep::End;
        if (step == TRunStep::Refused) return Refused(TMalformedKind::BitsLeftOver);
        if (step == TRunStep::Unit) {
            if (IsLowSurrogate(low)) return {JoinSurrogates(unit, low)};
            // Read on its own next time.
            At_.HasPending = true;
            At_.Pending = low;
        }
        return Refused(TMalformedKind::UnpairedSurrogate);
    }

private:
    enum class TRunStep : std::uint8_t { Unit, End, Refused };

    static TUtf7Point Refused(TMalformedKind kind) { return {0, true, kind}; }

    // The next unit of the run, or its end (a "-" that ends it taken, any
    // other byte left for the next read), refused where bits are left over.
    TRunStep NextRunUnit(char16_t& unit) {
        while (At_.BitCount < 16) {
            std::uint8_t c = 0;
            const bool got = Source_.Next(c);
            const int value = got ? Base64Value(c) : -1;
            if (value < 0) {
                if (got && c != '-') Source_.Unread(1);
                At_.InRun = false;
                return At_.LeftOverIsClean() ? TRunStep::End : TRunStep::Refused;
            }
            At_.Bits = At_.Bits << 6 | static_cast<std::uint32_t>(value);
            At_.BitCount += 6;
        }
        At_.BitCount -= 16;
        unit = static_cast<char16_t>(At_.Bits >> At_.BitCount);
        At_.Bits &= (1u << At_.BitCount) - 1;
        return TRunStep::Unit;
    }

    TUtf7ReadPosition& At_;
    TSource& Source_;
};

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
    // The reader's stream as the steps' source.
    struct TStreamBytes {
        TStandardUtf7Reader& Reader;
        bool Next(std::uint8_t& byte) { return Reader.NextByte(byte); }
        void Unread(std::int32_t count) { Reader.Unread(count); }
    };

    TUtf7ReadPosition Position_;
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
