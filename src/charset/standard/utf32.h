#pragma once

// UTF-32 as Unicode defines its encoding schemes: "utf-32le" and "utf-32be"
// carry no byte-order mark (a leading FEFF is U+FEFF); "utf-32" reads a
// leading mark and drops it, and reads big-endian without one, as the
// family's "utf-16" does and as Unicode and ICU read the scheme (iconv and
// Python here take the machine's order instead); it writes FF FE 00 00 and
// little-endian, as iconv, ICU and Python write it. A value above U+10FFFF
// or a surrogate half is refused, four bytes at a time.

#include <cstddef>
#include <cstdint>

#include "charset/standard/multi_byte.h"

namespace wrenfold::standard {

enum class TUtf32Form : std::uint8_t { Little, Big, Marked };

template <TUtf32Form Form>
struct TUtf32 {
    static constexpr TMultiByteCodec kCodec = Form == TUtf32Form::Little ? TMultiByteCodec::Utf32Le
                                              : Form == TUtf32Form::Big  ? TMultiByteCodec::Utf32Be
                                                                         : TMultiByteCodec::Utf32;
    static constexpr std::size_t kMaxSequence = 4;
    // The mark and a code point.
    static constexpr std::size_t kMaxEncoded = 8;
    static constexpr bool kAsciiIsItself = false;

    struct TDecoderState {
        bool Big = Form == TUtf32Form::Big || Form == TUtf32Form::Marked;
        // Past the place where a mark may stand.
        bool Started = Form != TUtf32Form::Marked;
    };
    struct TEncoderState {
        bool Started = Form != TUtf32Form::Marked;
    };

    static bool MayGiveNothing(const TDecoderState& state) { return !state.Started; }

    static TMultiByteStep Decode(TDecoderState& state, const std::uint8_t* bytes, std::size_t available, bool last) {
        if (available < 4)
            return last ? TMultiByteStep::Refused(available, TMalformedKind::Truncated) : TMultiByteStep::NeedMore();
        const std::uint32_t little =
            bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
        const std::uint32_t big =
            bytes[3] | bytes[2] << 8 | bytes[1] << 16 | static_cast<std::uint32_t>(bytes[0]) << 24;
        if (!state.Started) {
            state.Started = true;
            if (little == 0xFEFF || big == 0xFEFF) {
                state.Big = big == 0xFEFF;
                return TMultiByteStep::Nothing(4);
            }
        }
        const std::uint32_t value = state.Big ? big : little;
        if (value > 0x10FFFF) return TMultiByteStep::Refused(4, TMalformedKind::TooLarge);
        if (IsSurrogate(value)) return TMultiByteStep::Refused(4, TMalformedKind::Surrogate);
        return TMultiByteStep::Point(4, value);
    }

    static bool CanEncode(char32_t codePoint) { return codePoint <= 0x10FFFF && !IsSurrogate(codePoint); }

    static std::size_t Encode(TEncoderState& state, char32_t codePoint, std::uint8_t* out) {
        std::size_t n = 0;
        if (!state.Started) {
            state.Started = true;
            n = Put(0xFEFF, false, out);
        }
        return n + Put(codePoint, Form == TUtf32Form::Big, out + n);
    }

    static std::size_t Finish(TEncoderState&, std::uint8_t*) { return 0; }
    static char32_t ReferencedPoint(char32_t codePoint) { return codePoint; }

private:
    static std::size_t Put(char32_t value, bool big, std::uint8_t* out) {
        for (std::size_t i = 0; i < 4; ++i) {
            out[big ? 3 - i : i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
        return 4;
    }
};

}  // namespace wrenfold::standard
