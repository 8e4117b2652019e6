#include "charset/bulk/standard_utf.h"

#include <algorithm>

#include "charset/standard/codec.h"
#include "charset/standard/utf16.h"
#include "charset/standard/utf8.h"

namespace wrenfold::bulk_standard {

namespace {

using standard::IsHighSurrogate;
using standard::IsLowSurrogate;

inline std::uint8_t* PutUnit(std::uint8_t* out, char32_t unit) {
    out[0] = static_cast<std::uint8_t>(unit & 0xFF);
    out[1] = static_cast<std::uint8_t>(unit >> 8);
    return out + 2;
}

}  // namespace

TUtfAdvance Utf8ToUtf16(const bulk_dispatch::TKernels& kernels, const std::uint8_t* in, const std::uint8_t* inEnd,
                        std::uint8_t* out, std::uint8_t* outEnd, bool last) {
    const std::uint8_t* p = in;
    std::uint8_t* o = out;
    while (p < inEnd) {
        const auto room = static_cast<std::size_t>(outEnd - o);
        if (room < kRoomForOne) return {p, o, TStop::OutputFull};
        if (*p < 0x80) {
            const std::size_t count = std::min(static_cast<std::size_t>(inEnd - p), room / 2);
            const std::size_t taken = kernels.AsciiWiden(p, count, o, 0);
            p += taken;
            o += 2 * taken;
            continue;
        }
        // Code points beyond ASCII one after the other, until ASCII again.
        while (p < inEnd && *p >= 0x80 && outEnd - o >= static_cast<std::ptrdiff_t>(kRoomForOne)) {
            const standard::TUtf8PointStep step = standard::DecodeUtf8Point(p, static_cast<std::size_t>(inEnd - p));
            if (step.Failed) {
                if (step.Kind == TMalformedKind::Truncated && !last) return {p, o, TStop::NeedMore};
                return {p, o, TStop::Failed, step.Kind, step.Used};
            }
            const char32_t cp = step.CodePoint;
            if (cp < 0x10000) {
                o = PutUnit(o, cp);
            } else {
                o = PutUnit(o, 0xD800 + ((cp - 0x10000) >> 10));
                o = PutUnit(o, 0xDC00 + ((cp - 0x10000) & 0x3FF));
            }
            p += step.Used;
        }
    }
    return {p, o, TStop::Done};
}

TUtfAdvance Utf16ToUtf8(const bulk_dispatch::TKernels& kernels, const std::uint8_t* in, const std::uint8_t* inEnd,
                        std::uint8_t* out, std::uint8_t* outEnd, bool last) {
    const std::uint8_t* p = in;
    std::uint8_t* o = out;
    while (p < inEnd) {
        const auto room = static_cast<std::size_t>(outEnd - o);
        if (room < kRoomForOne) return {p, o, TStop::OutputFull};
        if (inEnd - p < 2) {
            if (!last) return {p, o, TStop::NeedMore};
            return {p, o, TStop::Failed, TMalformedKind::Truncated, 1};
        }
        const char16_t unit = standard::LoadUnit16(p, standard::TByteOrder::Little);
        if (unit < 0x80) {
            const std::size_t count = std::min(static_cast<std::size_t>(inEnd - p) / 2, room);
            const std::size_t taken = kernels.AsciiNarrow(p, count, o, 0);
            p += 2 * taken;
            o += taken;
            continue;
        }
        char32_t cp = unit;
        std::uint8_t used = 2;
        if (IsLowSurrogate(unit)) return {p, o, TStop::Failed, TMalformedKind::UnpairedSurrogate, 2};
        if (IsHighSurrogate(unit)) {
            if (inEnd - p < 4) {
                // A lone last byte after the half is not its partner either.
                if (!last) return {p, o, TStop::NeedMore};
                return {p, o, TStop::Failed, TMalformedKind::UnpairedSurrogate, 2};
            }
            const char16_t low = standard::LoadUnit16(p + 2, standard::TByteOrder::Little);
            if (!IsLowSurrogate(low)) return {p, o, TStop::Failed, TMalformedKind::UnpairedSurrogate, 2};
            cp = standard::JoinSurrogates(unit, low);
            used = 4;
        }
        std::uint8_t bytes[standard::kUtf8MaxLength];
        const std::size_t n = standard::EncodeUtf8Point(cp, bytes);
        std::copy_n(bytes, n, o);
        o += n;
        p += used;
    }
    return {p, o, TStop::Done};
}

}  // namespace wrenfold::bulk_standard
