#pragma once

// UTF-8 as RFC 3629 defines it. A sequence that is not well-formed is
// refused as its maximal subpart (Unicode's recommendation, which iconv, ICU
// and Python follow): the longest start of a well-formed sequence, or the
// first byte alone, so that decoding resumes where they resume.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "charset/standard.h"
#include "charset/codec_factory.h"
#include "charset/standard/codec.h"

namespace wrenfold::standard {

struct TUtf8PointStep {
    char32_t CodePoint = 0;
    // Bytes taken: the sequence, or the refused maximal subpart.
    std::uint8_t Used = 0;
    bool Failed = false;
    TMalformedKind Kind = TMalformedKind::Truncated;
};

// One code point from the front of `available` (at least one) bytes; a
// sequence cut short by the end of them is Truncated.
[[gnu::always_inline]] inline TUtf8PointStep DecodeUtf8Point(const std::uint8_t* bytes, std::size_t available) {
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80) return {lead, 1, false, TMalformedKind::Truncated};
    auto refuse = [](std::size_t used, TMalformedKind kind) {
        return TUtf8PointStep{0, static_cast<std::uint8_t>(used), true, kind};
    };
    if (lead < 0xC0) return refuse(1, TMalformedKind::StrayContinuation);
    if (lead < 0xC2) return refuse(1, TMalformedKind::Overlong);
    if (lead >= 0xF8) return refuse(1, TMalformedKind::InvalidLead);
    if (lead >= 0xF5) return refuse(1, TMalformedKind::TooLarge);
    const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The second byte's range is narrower after four leads; a continuation
    // byte outside it names what the sequence would have been.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    TMalformedKind outside = TMalformedKind::BadContinuation;
    switch (lead) {
    case 0xE0: low = 0xA0, outside = TMalformedKind::Overlong; break;
    case 0xED: high = 0x9F, outside = TMalformedKind::Surrogate; break;
    case 0xF0: low = 0x90, outside = TMalformedKind::Overlong; break;
    case 0xF4: high = 0x8F, outside = TMalformedKind::TooLarge; break;
    default: break;
    }
    if (available < 2) return refuse(1, TMalformedKind::Truncated);
    const std::uint8_t second = bytes[1];
    if (second < 0x80 || second > 0xBF) return refuse(1, TMalformedKind::BadContinuation);
    if (second < low || second > high) return refuse(1, outside);
    char32_t codePoint = (lead & (0x7F >> length)) << 6 | (second & 0x3F);
    for (std::size_t i = 2; i < length; ++i) {
        if (available <= i) return refuse(i, TMalformedKind::Truncated);
        if ((bytes[i] & 0xC0) != 0x80) return refuse(i, TMalformedKind::BadContinuation);
        codePoint = codePoint << 6 | (bytes[i] & 0x3F);
    }
    return {codePoint, static_cast<std::uint8_t>(length), false, TMalformedKind::Truncated};
}

inline constexpr std::size_t kUtf8MaxLength = 4;

// Bytes written to `out` for a code point that is not a surrogate half.
inline std::size_t EncodeUtf8Point(char32_t codePoint, std::uint8_t (&out)[kUtf8MaxLength]) {
    if (codePoint < 0x80) {
        out[0] = static_cast<std::uint8_t>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<std::uint8_t>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<std::uint8_t>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        out[0] = static_cast<std::uint8_t>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<std::uint8_t>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<std::uint8_t>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = static_cast<std::uint8_t>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<std::uint8_t>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<std::uint8_t>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<std::uint8_t>(0x80 | (codePoint & 0x3F));
    return 4;
}

class TStandardUtf8Reader : public TStandardReader {
public:
    TStandardUtf8Reader() { SetName("utf-8"); }
    std::unique_ptr<TCharRWBase> Create() const override { return std::make_unique<TStandardUtf8Reader>(); }
    TCharRWKind Kind() const override { return TCharRWKind::StandardUtf8; }

protected:
    char32_t DecodePoint() override;
};

// Every code point but the surrogate halves; a pair is one four-byte
// sequence.
class TStandardUtf8Writer : public TStandardWriter {
public:
    TStandardUtf8Writer() { SetName("utf-8"); }
    std::unique_ptr<TCharRWBase> Create() const override { return std::make_unique<TStandardUtf8Writer>(); }
    TCharRWKind Kind() const override { return TCharRWKind::StandardUtf8; }
    bool CanEncodePoint(char32_t codePoint) const override { return codePoint <= 0x10FFFF && !IsSurrogate(codePoint); }

protected:
    void EncodePoint(char32_t codePoint) override;
};

// The codec of the registration list's UTF-8 row.
extern const TCodecFactory Utf8Codec;

}  // namespace wrenfold::standard
