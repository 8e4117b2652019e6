#pragma once

// What the web's multi-byte encodings share (Shift_JIS, EUC-JP,
// ISO-2022-JP, GBK, gb18030, Big5, EUC-KR, and UTF-32 on the same frame):
// each codec is a class of static steps over a small state, and from the
// steps come both the reader and writer objects of the standard family and
// the whole-buffer calls (DecodeBuffer, EncodeBuffer) that the bulk path can
// run over memory. A codec TCodec gives:
//
//   kMaxSequence      the most bytes one decoding step reads
//   kMaxEncoded       the most bytes one encoding step writes
//   kAsciiIsItself    bytes and code points below 0x80 are themselves in
//                     every state, so that runs of them need no step
//   TDecoderState, TEncoderState
//   MayGiveNothing(state)                 whether a step in that state may
//                                         change only the state
//   Decode(state, bytes, available, last) -> TMultiByteStep
//   CanEncode(codePoint)                  the same whatever the state
//   CanEncodeHighHalf(high), optional     whether a code point that begins
//                                         with the half may be encodable,
//                                         where U+10000's answer does not
//                                         tell
//   Encode(state, codePoint, out)         bytes written, for a code point
//                                         that CanEncode accepts
//   Finish(state, out)                    the bytes that end the output
//                                         (at most kMaxEncoded)
//   ReferencedPoint(codePoint)            the code point that a character
//                                         reference names for one that
//                                         CanEncode refuses
//
// A refusal follows the decoder's own rule for which bytes it takes: a byte
// that the rule gives back to the input is not among the refused bytes and
// is read again, in the state the refusal leaves.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "charset/standard.h"
#include "charset/standard/codec.h"

namespace wrenfold::standard {

// Which codec a multi-byte object runs, for the bulk path's loops; each
// codec class names its own as kCodec.
enum class TMultiByteCodec : std::uint8_t {
    ShiftJis,
    EucJp,
    Iso2022Jp,
    Gbk,
    Gb18030,
    Big5,
    EucKr,
    Utf32Le,
    Utf32Be,
    Utf32,
};

struct TMultiByteStep {
    enum class TResult : std::uint8_t {
        Point,     // CodePoint (and Second, when not 0) from the first Used bytes
        Nothing,   // the first Used bytes changed the state and give nothing
        Refused,   // the first Used bytes (at least one) are refused, as Kind
        NeedMore,  // the bytes available begin a sequence that they do not finish
    };
    TResult Result = TResult::Point;
    std::uint8_t Used = 0;
    char32_t CodePoint = 0;
    // Big5 writes four of its codes as two code points, both in the BMP.
    char16_t Second = 0;
    TMalformedKind Kind = TMalformedKind::NoCharacter;

    static TMultiByteStep Point(std::size_t used, char32_t codePoint, char16_t second = 0) {
        return {TResult::Point, static_cast<std::uint8_t>(used), codePoint, second, TMalformedKind::NoCharacter};
    }
    static TMultiByteStep Nothing(std::size_t used) {
        return {TResult::Nothing, static_cast<std::uint8_t>(used), 0, 0, TMalformedKind::NoCharacter};
    }
    static TMultiByteStep Refused(std::size_t used, TMalformedKind kind) {
        return {TResult::Refused, static_cast<std::uint8_t>(used), 0, 0, kind};
    }
    static TMultiByteStep NeedMore() { return {TResult::NeedMore, 0, 0, 0, TMalformedKind::Truncated}; }
};

inline constexpr bool IsAsciiByte(std::uint8_t b) { return b < 0x80; }

// A lead byte's refusal when the byte after it completes nothing: an ASCII
// byte is given back and read again, any other is refused with the lead.
inline TMultiByteStep RefuseLead(std::uint8_t next, TMalformedKind kind) {
    return TMultiByteStep::Refused(IsAsciiByte(next) ? 1 : 2, kind);
}

// --- The objects -------------------------------------------------------------------

// The objects of every codec say their kind and codec, so that the bulk
// path runs its loop of the codec's steps instead of them.
class TMultiByteReaderBase : public TStandardReader {
public:
    TCharRWKind Kind() const override { return TCharRWKind::StandardMultiByte; }
    virtual TMultiByteCodec Codec() const = 0;
};

class TMultiByteWriterBase : public TStandardWriter {
public:
    TCharRWKind Kind() const override { return TCharRWKind::StandardMultiByte; }
    virtual TMultiByteCodec Codec() const = 0;
};

template <class TCodec>
class TMultiByteReader : public TMultiByteReaderBase {
public:
    explicit TMultiByteReader(std::string_view name) {
        BaseCreate();
        SetName(name);
    }
    TMultiByteCodec Codec() const override { return TCodec::kCodec; }
    std::unique_ptr<TCharRWBase> Create() const override { return std::make_unique<TMultiByteReader>(Name()); }

protected:
    char32_t DecodePoint() override {
        if (Second_ != 0) {
            const char16_t second = Second_;
            Second_ = 0;
            return second;
        }
        for (;;) {
            const TMultiByteStep step = Step(State_);
            switch (step.Result) {
            case TMultiByteStep::TResult::Point: Second_ = step.Second; return step.CodePoint;
            case TMultiByteStep::TResult::Nothing: continue;
            case TMultiByteStep::TResult::Refused: Refuse(step.Kind);
            case TMultiByteStep::TResult::NeedMore: Refuse(TMalformedKind::Truncated);
            }
        }
    }

    // Takes what changes the state and gives nothing (ISO-2022-JP's escape
    // sequences), so that a read begins where its code point or refusal
    // begins, and AtEnd is True after a last escape sequence.
    bool InputAtEnd() override {
        if (Second_ != 0) return false;
        while (TCodec::MayGiveNothing(State_)) {
            typename TCodec::TDecoderState trial = State_;
            if (Step(trial, true).Result != TMultiByteStep::TResult::Nothing) break;
            State_ = trial;
        }
        return TStandardReader::InputAtEnd();
    }

private:
    // One step from the stream in `state`: the bytes it does not take are
    // given back. With `onlyNothing`, a step that gives anything else takes
    // nothing at all.
    TMultiByteStep Step(typename TCodec::TDecoderState& state, bool onlyNothing = false) {
        std::uint8_t bytes[TCodec::kMaxSequence];
        const auto got = static_cast<std::size_t>(std::clamp(ReadBytes(bytes, static_cast<std::int32_t>(sizeof bytes)),
                                                             0, static_cast<std::int32_t>(sizeof bytes)));
        if (got == 0) return TMultiByteStep::Refused(0, TMalformedKind::Truncated);
        // A stream delivers fewer bytes than asked for only at its end.
        const TMultiByteStep step = TCodec::Decode(state, bytes, got, got < sizeof bytes);
        const bool keep = !onlyNothing || step.Result == TMultiByteStep::TResult::Nothing;
        Unread(static_cast<std::int32_t>(keep ? got - step.Used : got));
        return step;
    }

    typename TCodec::TDecoderState State_{};
    char16_t Second_ = 0;
};

template <class TCodec>
class TMultiByteWriter : public TMultiByteWriterBase {
public:
    explicit TMultiByteWriter(std::string_view name) { SetName(name); }
    TMultiByteCodec Codec() const override { return TCodec::kCodec; }
    std::unique_ptr<TCharRWBase> Create() const override { return std::make_unique<TMultiByteWriter>(Name()); }
    bool CanEncodePoint(char32_t codePoint) const override { return TCodec::CanEncode(codePoint); }
    bool CanEncodeHighHalf(char16_t high) const override {
        if constexpr (requires { TCodec::CanEncodeHighHalf(high); }) {
            return TCodec::CanEncodeHighHalf(high);
        } else {
            return TCodec::CanEncode(0x10000);
        }
    }

    // Also ends the output in the state it must end in (ISO-2022-JP's
    // ASCII); writing may go on after it.
    void Flush() override {
        TStandardWriter::Flush();
        std::uint8_t bytes[TCodec::kMaxEncoded];
        Put(bytes, TCodec::Finish(State_, bytes));
    }

protected:
    void EncodePoint(char32_t codePoint) override {
        std::uint8_t bytes[TCodec::kMaxEncoded];
        Put(bytes, TCodec::Encode(State_, codePoint, bytes));
    }

    // A reference is text like any other: in a shifted state or in wide
    // units its ASCII bytes as they stand would read otherwise.
    void WriteReference(char32_t codePoint) override {
        for (const char c : CharRef(TCodec::ReferencedPoint(codePoint))) EncodePoint(static_cast<unsigned char>(c));
    }

private:
    void Put(const std::uint8_t* bytes, std::size_t count) {
        if (count != 0) WriteBytes(bytes, static_cast<std::int32_t>(count));
    }

    typename TCodec::TEncoderState State_{};
};

// --- Whole buffers -----------------------------------------------------------------

struct TBufferAdvance {
    enum class TStop : std::uint8_t {
        Done,         // all the input taken (and, with `last`, the output ended)
        NeedMore,     // the input ends inside a sequence: call again with it and more
        OutputFull,   // call again with the rest and more room
        Refused,      // decoding: FailureLength bytes ending at Read are refused
        Unencodable,  // encoding: the FailureLength units ending at Read are CodePoint
    };
    TStop Stop = TStop::Done;
    std::size_t Read = 0;     // bytes (decoding) or UTF-16 units (encoding) taken
    std::size_t Written = 0;  // UTF-16 units (decoding) or bytes (encoding) written
    std::size_t FailureLength = 0;
    TMalformedKind Kind = TMalformedKind::NoCharacter;
    char32_t CodePoint = 0;
};

// Decodes from the front of `in` into UTF-16 units, the same steps as the
// reader objects take; a call needs room for two units to make progress.
// A refusal stops the call, and the next call goes on after it.
template <class TCodec>
TBufferAdvance DecodeBuffer(typename TCodec::TDecoderState& state, std::span<const std::uint8_t> in,
                            std::span<char16_t> out, bool last) {
    TBufferAdvance a;
    const std::uint8_t* p = in.data();
    const std::uint8_t* const end = p + in.size();
    char16_t* o = out.data();
    char16_t* const oEnd = o + out.size();
    auto stop = [&](TBufferAdvance::TStop why) {
        a.Stop = why;
        a.Read = static_cast<std::size_t>(p - in.data());
        a.Written = static_cast<std::size_t>(o - out.data());
        return a;
    };
    while (p < end) {
        if (TCodec::kAsciiIsItself && IsAsciiByte(*p)) {
            if (o == oEnd) return stop(TBufferAdvance::TStop::OutputFull);
            *o++ = *p++;
            continue;
        }
        if (oEnd - o < 2) return stop(TBufferAdvance::TStop::OutputFull);
        const TMultiByteStep step = TCodec::Decode(state, p, static_cast<std::size_t>(end - p), last);
        if (step.Result == TMultiByteStep::TResult::NeedMore) return stop(TBufferAdvance::TStop::NeedMore);
        p += step.Used;
        if (step.Result == TMultiByteStep::TResult::Refused) {
            a.FailureLength = step.Used;
            a.Kind = step.Kind;
            return stop(TBufferAdvance::TStop::Refused);
        }
        if (step.Result == TMultiByteStep::TResult::Nothing) continue;
        if (step.CodePoint > 0xFFFF) {
            *o++ = static_cast<char16_t>(0xD800 + ((step.CodePoint - 0x10000) >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + ((step.CodePoint - 0x10000) & 0x3FF));
        } else {
            *o++ = static_cast<char16_t>(step.CodePoint);
            if (step.Second != 0) *o++ = step.Second;
        }
    }
    return stop(TBufferAdvance::TStop::Done);
}

// Encodes UTF-16 units from the front of `in`, the same steps as the writer
// objects take; with `last`, the output is ended as Flush ends it. A call
// needs room for kMaxEncoded bytes to make progress. A unit or pair that
// the encoding cannot hold, and a lone surrogate half, stop the call.
template <class TCodec>
TBufferAdvance EncodeBuffer(typename TCodec::TEncoderState& state, std::span<const char16_t> in,
                            std::span<std::uint8_t> out, bool last) {
    TBufferAdvance a;
    const char16_t* p = in.data();
    const char16_t* const end = p + in.size();
    std::uint8_t* o = out.data();
    std::uint8_t* const oEnd = o + out.size();
    auto stop = [&](TBufferAdvance::TStop why) {
        a.Stop = why;
        a.Read = static_cast<std::size_t>(p - in.data());
        a.Written = static_cast<std::size_t>(o - out.data());
        return a;
    };
    while (p < end) {
        if (TCodec::kAsciiIsItself && *p < 0x80) {
            if (o == oEnd) return stop(TBufferAdvance::TStop::OutputFull);
            *o++ = static_cast<std::uint8_t>(*p++);
            continue;
        }
        char32_t codePoint = *p;
        std::size_t units = 1;
        if (IsHighSurrogate(codePoint) && end - p < 2 && !last) return stop(TBufferAdvance::TStop::NeedMore);
        if (IsHighSurrogate(codePoint) && end - p >= 2 && IsLowSurrogate(p[1])) {
            codePoint = JoinSurrogates(codePoint, p[1]);
            units = 2;
        }
        if (IsSurrogate(codePoint) || !TCodec::CanEncode(codePoint)) {
            p += units;
            a.FailureLength = units;
            a.CodePoint = codePoint;
            return stop(TBufferAdvance::TStop::Unencodable);
        }
        if (static_cast<std::size_t>(oEnd - o) < TCodec::kMaxEncoded) return stop(TBufferAdvance::TStop::OutputFull);
        o += TCodec::Encode(state, codePoint, o);
        p += units;
    }
    if (last) {
        if (static_cast<std::size_t>(oEnd - o) < TCodec::kMaxEncoded) return stop(TBufferAdvance::TStop::OutputFull);
        o += TCodec::Finish(state, o);
    }
    return stop(TBufferAdvance::TStop::Done);
}

// The defaults of a codec without state-only steps.
struct TNoStateOnlySteps {
    template <class TState>
    static bool MayGiveNothing(const TState&) {
        return false;
    }
};

// The defaults of a codec whose every state writes ASCII as itself.
struct TStatelessEncoder {
    struct TEncoderState {};
    static std::size_t Finish(TEncoderState&, std::uint8_t*) { return 0; }
    static char32_t ReferencedPoint(char32_t codePoint) { return codePoint; }
};

}  // namespace wrenfold::standard
