#pragma once

// The web's Japanese encodings, as the WHATWG Encoding Standard defines
// them over index jis0208 (JIS X 0208 with IBM's and NEC's extensions):
// Shift_JIS (Windows' code page 932: the user-defined area as Private Use,
// 0x80 as U+0080), EUC-JP (JIS X 0212 too, for reading only) and
// ISO-2022-JP (ASCII, JIS X 0201 Roman and katakana, JIS X 0208, switched
// by escape sequences; halfwidth katakana are written fullwidth).

#include <cstddef>
#include <cstdint>

#include "charset/standard/multi_byte.h"

namespace wrenfold::standard {

struct TShiftJis : TNoStateOnlySteps, TStatelessEncoder {
    static constexpr TMultiByteCodec kCodec = TMultiByteCodec::ShiftJis;
    static constexpr std::size_t kMaxSequence = 2;
    static constexpr std::size_t kMaxEncoded = 2;
    static constexpr bool kAsciiIsItself = true;
    struct TDecoderState {};

    static TMultiByteStep Decode(TDecoderState& state, const std::uint8_t* bytes, std::size_t available, bool last);
    static bool CanEncode(char32_t codePoint);
    static std::size_t Encode(TEncoderState& state, char32_t codePoint, std::uint8_t* out);
};

struct TEucJp : TNoStateOnlySteps, TStatelessEncoder {
    static constexpr TMultiByteCodec kCodec = TMultiByteCodec::EucJp;
    static constexpr std::size_t kMaxSequence = 3;
    static constexpr std::size_t kMaxEncoded = 2;
    static constexpr bool kAsciiIsItself = true;
    struct TDecoderState {};

    static TMultiByteStep Decode(TDecoderState& state, const std::uint8_t* bytes, std::size_t available, bool last);
    static bool CanEncode(char32_t codePoint);
    static std::size_t Encode(TEncoderState& state, char32_t codePoint, std::uint8_t* out);
};

struct TIso2022Jp {
    static constexpr TMultiByteCodec kCodec = TMultiByteCodec::Iso2022Jp;
    static constexpr std::size_t kMaxSequence = 3;
    // An escape sequence and a two-byte code.
    static constexpr std::size_t kMaxEncoded = 5;
    static constexpr bool kAsciiIsItself = false;

    enum class TMode : std::uint8_t { Ascii, Roman, Katakana, TwoByte };
    struct TDecoderState {
        TMode Mode = TMode::Ascii;
        // Nothing has been written since the last escape sequence.
        bool AfterEscape = false;
    };
    struct TEncoderState {
        TMode Mode = TMode::Ascii;
    };

    static bool MayGiveNothing(const TDecoderState&) { return true; }
    static TMultiByteStep Decode(TDecoderState& state, const std::uint8_t* bytes, std::size_t available, bool last);
    // Not SO, SI and ESC, which would shift the reader's state.
    static bool CanEncode(char32_t codePoint);
    static std::size_t Encode(TEncoderState& state, char32_t codePoint, std::uint8_t* out);
    // Back to ASCII.
    static std::size_t Finish(TEncoderState& state, std::uint8_t* out);
    // SO, SI and ESC are named as U+FFFD, so that no reference carries them.
    static char32_t ReferencedPoint(char32_t codePoint);
};

}  // namespace wrenfold::standard
