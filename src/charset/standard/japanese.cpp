#include "charset/standard/japanese.h"

#include "charset/standard/indexes/indexes.h"

namespace wrenfold::standard {

namespace {

using indexes::kJis0208;
using indexes::kJis0208Reverse;
using TStep = TMultiByteStep;

constexpr bool In(std::uint8_t b, std::uint8_t low, std::uint8_t high) { return b >= low && b <= high; }

// Index jis0208's pointer for a code point the three encoders write alike,
// MINUS SIGN as the fullwidth HYPHEN-MINUS.
bool Jis0208Pointer(char32_t codePoint, std::uint16_t& pointer) {
    return kJis0208Reverse.Find(codePoint == 0x2212 ? 0xFF0D : codePoint, pointer);
}

bool ShiftJisPointer(char32_t codePoint, std::uint16_t& pointer) {
    if (!Jis0208Pointer(codePoint, pointer)) return false;
    if (pointer < 8272 || pointer > 8835) return true;
    return indexes::FindException(indexes::kShiftJisExceptions, static_cast<std::uint16_t>(codePoint), pointer);
}

constexpr bool IsHalfwidthKatakana(char32_t codePoint) { return codePoint >= 0xFF61 && codePoint <= 0xFF9F; }

}  // namespace

// --- Shift_JIS ---------------------------------------------------------------------

TStep TShiftJis::Decode(TDecoderState&, const std::uint8_t* bytes, std::size_t available, bool last) {
    const std::uint8_t lead = bytes[0];
    if (lead <= 0x80) return TStep::Point(1, lead);
    if (In(lead, 0xA1, 0xDF)) return TStep::Point(1, 0xFF61 - 0xA1 + lead);
    if (!In(lead, 0x81, 0x9F) && !In(lead, 0xE0, 0xFC)) return TStep::Refused(1, TMalformedKind::NoCharacter);
    if (available < 2) return last ? TStep::Refused(1, TMalformedKind::Truncated) : TStep::NeedMore();
    const std::uint8_t trail = bytes[1];
    if (!In(trail, 0x40, 0x7E) && !In(trail, 0x80, 0xFC)) return RefuseLead(trail, TMalformedKind::BadTrail);
    const std::size_t pointer =
        static_cast<std::size_t>(lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 188 + trail - (trail < 0x7F ? 0x40 : 0x41);
    // Windows' user-defined characters.
    if (pointer >= 8836 && pointer <= 10715) return TStep::Point(2, 0xE000 - 8836 + pointer);
    const char16_t codePoint = kJis0208.At(pointer);
    if (codePoint != 0) return TStep::Point(2, codePoint);
    return RefuseLead(trail, TMalformedKind::Unmapped);
}

bool TShiftJis::CanEncode(char32_t codePoint) {
    std::uint16_t pointer = 0;
    return codePoint <= 0x80 || codePoint == 0xA5 || codePoint == 0x203E || IsHalfwidthKatakana(codePoint) ||
           ShiftJisPointer(codePoint, pointer);
}

std::size_t TShiftJis::Encode(TEncoderState&, char32_t codePoint, std::uint8_t* out) {
    if (codePoint <= 0x80) {
        out[0] = static_cast<std::uint8_t>(codePoint);
        return 1;
    }
    if (codePoint == 0xA5 || codePoint == 0x203E) {
        out[0] = codePoint == 0xA5 ? 0x5C : 0x7E;
        return 1;
    }
    if (IsHalfwidthKatakana(codePoint)) {
        out[0] = static_cast<std::uint8_t>(codePoint - 0xFF61 + 0xA1);
        return 1;
    }
    std::uint16_t pointer = 0;
    ShiftJisPointer(codePoint, pointer);
    const unsigned lead = pointer / 188;
    const unsigned trail = pointer % 188;
    out[0] = static_cast<std::uint8_t>(lead + (lead < 0x1F ? 0x81 : 0xC1));
    out[1] = static_cast<std::uint8_t>(trail + (trail < 0x3F ? 0x40 : 0x41));
    return 2;
}

// --- EUC-JP ------------------------------------------------------------------------

TStep TEucJp::Decode(TDecoderState&, const std::uint8_t* bytes, std::size_t available, bool last) {
    const std::uint8_t lead = bytes[0];
    if (IsAsciiByte(lead)) return TStep::Point(1, lead);
    if (lead != 0x8E && lead != 0x8F && !In(lead, 0xA1, 0xFE)) return TStep::Refused(1, TMalformedKind::NoCharacter);
    if (available < 2) return last ? TStep::Refused(1, TMalformedKind::Truncated) : TStep::NeedMore();
    const std::uint8_t second = bytes[1];
    if (lead == 0x8E) {
        if (In(second, 0xA1, 0xDF)) return TStep::Point(2, 0xFF61 - 0xA1 + second);
        return RefuseLead(second, TMalformedKind::BadTrail);
    }
    if (!In(second, 0xA1, 0xFE)) return RefuseLead(second, TMalformedKind::BadTrail);
    if (lead != 0x8F) {
        const char16_t codePoint = kJis0208.At(static_cast<std::size_t>(lead - 0xA1) * 94 + second - 0xA1);
        return codePoint != 0 ? TStep::Point(2, codePoint) : RefuseLead(second, TMalformedKind::Unmapped);
    }
    // JIS X 0212: 0x8F and two bytes; a third byte that ends nothing is
    // given back as a second one is.
    if (available < 3) return last ? TStep::Refused(2, TMalformedKind::Truncated) : TStep::NeedMore();
    const std::uint8_t third = bytes[2];
    const std::size_t kept = IsAsciiByte(third) ? 2 : 3;
    if (!In(third, 0xA1, 0xFE)) return TStep::Refused(kept, TMalformedKind::BadTrail);
    const char16_t codePoint = indexes::kJis0212.At(static_cast<std::size_t>(second - 0xA1) * 94 + third - 0xA1);
    return codePoint != 0 ? TStep::Point(3, codePoint) : TStep::Refused(kept, TMalformedKind::Unmapped);
}

bool TEucJp::CanEncode(char32_t codePoint) {
    std::uint16_t pointer = 0;
    return codePoint < 0x80 || codePoint == 0xA5 || codePoint == 0x203E || IsHalfwidthKatakana(codePoint) ||
           Jis0208Pointer(codePoint, pointer);
}

std::size_t TEucJp::Encode(TEncoderState&, char32_t codePoint, std::uint8_t* out) {
    if (codePoint < 0x80 || codePoint == 0xA5 || codePoint == 0x203E) {
        out[0] = static_cast<std::uint8_t>(codePoint == 0xA5 ? 0x5C : codePoint == 0x203E ? 0x7E : codePoint);
        return 1;
    }
    if (IsHalfwidthKatakana(codePoint)) {
        out[0] = 0x8E;
        out[1] = static_cast<std::uint8_t>(codePoint - 0xFF61 + 0xA1);
        return 2;
    }
    std::uint16_t pointer = 0;
    Jis0208Pointer(codePoint, pointer);
    out[0] = static_cast<std::uint8_t>(pointer / 94 + 0xA1);
    out[1] = static_cast<std::uint8_t>(pointer % 94 + 0xA1);
    return 2;
}

// --- ISO-2022-JP -------------------------------------------------------------------

namespace {

// A step that begins with ESC: an escape sequence that switches the mode
// (refused when nothing was written since the last one, the switch made
// all the same), or ESC alone refused, the bytes after it read again.
TStep DecodeEscape(TIso2022Jp::TDecoderState& state, const std::uint8_t* bytes, std::size_t available, bool last) {
    using TMode = TIso2022Jp::TMode;
    auto refuseEscape = [&]() {
        state.AfterEscape = false;
        return TStep::Refused(1, TMalformedKind::BadEscape);
    };
    if (available < 2) return last ? refuseEscape() : TStep::NeedMore();
    const std::uint8_t intro = bytes[1];
    if (intro != 0x24 && intro != 0x28) return refuseEscape();
    if (available < 3) return last ? refuseEscape() : TStep::NeedMore();
    const std::uint8_t final = bytes[2];
    TMode mode = TMode::Ascii;
    if (intro == 0x28 && final == 0x42) {
        mode = TMode::Ascii;
    } else if (intro == 0x28 && final == 0x4A) {
        mode = TMode::Roman;
    } else if (intro == 0x28 && final == 0x49) {
        mode = TMode::Katakana;
    } else if (intro == 0x24 && (final == 0x40 || final == 0x42)) {
        mode = TMode::TwoByte;
    } else {
        return refuseEscape();
    }
    state.Mode = mode;
    const bool twice = state.AfterEscape;
    state.AfterEscape = true;
    return twice ? TStep::Refused(3, TMalformedKind::EscapeAfterEscape) : TStep::Nothing(3);
}

TStep DecodeTwoByte(const std::uint8_t* bytes, std::size_t available, bool last) {
    if (available < 2) return last ? TStep::Refused(1, TMalformedKind::Truncated) : TStep::NeedMore();
    const std::uint8_t trail = bytes[1];
    // ESC begins the next step.
    if (trail == 0x1B) return TStep::Refused(1, TMalformedKind::BadTrail);
    if (!In(trail, 0x21, 0x7E)) return TStep::Refused(2, TMalformedKind::BadTrail);
    const char16_t codePoint = kJis0208.At(static_cast<std::size_t>(bytes[0] - 0x21) * 94 + trail - 0x21);
    return codePoint != 0 ? TStep::Point(2, codePoint) : TStep::Refused(2, TMalformedKind::Unmapped);
}

}  // namespace

TStep TIso2022Jp::Decode(TDecoderState& state, const std::uint8_t* bytes, std::size_t available, bool last) {
    const std::uint8_t b = bytes[0];
    if (b == 0x1B) return DecodeEscape(state, bytes, available, last);
    TStep step = TStep::Refused(1, TMalformedKind::NoCharacter);
    switch (state.Mode) {
    case TMode::Ascii:
        if (b <= 0x7F && b != 0x0E && b != 0x0F) step = TStep::Point(1, b);
        break;
    case TMode::Roman:
        if (b <= 0x7F && b != 0x0E && b != 0x0F) step = TStep::Point(1, b == 0x5C ? 0xA5 : b == 0x7E ? 0x203E : b);
        break;
    case TMode::Katakana:
        if (In(b, 0x21, 0x5F)) step = TStep::Point(1, 0xFF61 - 0x21 + b);
        break;
    case TMode::TwoByte:
        if (In(b, 0x21, 0x7E)) step = DecodeTwoByte(bytes, available, last);
        break;
    }
    if (step.Result != TStep::TResult::NeedMore) state.AfterEscape = false;
    return step;
}

bool TIso2022Jp::CanEncode(char32_t codePoint) {
    if (codePoint == 0x0E || codePoint == 0x0F || codePoint == 0x1B) return false;
    std::uint16_t pointer = 0;
    return codePoint < 0x80 || codePoint == 0xA5 || codePoint == 0x203E || IsHalfwidthKatakana(codePoint) ||
           Jis0208Pointer(codePoint, pointer);
}

namespace {

std::size_t SwitchTo(TIso2022Jp::TEncoderState& state, TIso2022Jp::TMode mode, std::uint8_t* out) {
    if (state.Mode == mode) return 0;
    state.Mode = mode;
    out[0] = 0x1B;
    out[1] = mode == TIso2022Jp::TMode::TwoByte ? 0x24 : 0x28;
    out[2] = mode == TIso2022Jp::TMode::Roman ? 0x4A : 0x42;
    return 3;
}

}  // namespace

std::size_t TIso2022Jp::Encode(TEncoderState& state, char32_t codePoint, std::uint8_t* out) {
    // Roman has ASCII but for its two places.
    const bool roman = state.Mode == TMode::Roman && codePoint != 0x5C && codePoint != 0x7E;
    if (codePoint < 0x80) {
        const std::size_t n = roman ? 0 : SwitchTo(state, TMode::Ascii, out);
        out[n] = static_cast<std::uint8_t>(codePoint);
        return n + 1;
    }
    if (codePoint == 0xA5 || codePoint == 0x203E) {
        const std::size_t n = SwitchTo(state, TMode::Roman, out);
        out[n] = codePoint == 0xA5 ? 0x5C : 0x7E;
        return n + 1;
    }
    if (IsHalfwidthKatakana(codePoint)) codePoint = indexes::kIso2022JpKatakana[codePoint - 0xFF61];
    std::uint16_t pointer = 0;
    Jis0208Pointer(codePoint, pointer);
    const std::size_t n = SwitchTo(state, TMode::TwoByte, out);
    out[n] = static_cast<std::uint8_t>(pointer / 94 + 0x21);
    out[n + 1] = static_cast<std::uint8_t>(pointer % 94 + 0x21);
    return n + 2;
}

std::size_t TIso2022Jp::Finish(TEncoderState& state, std::uint8_t* out) { return SwitchTo(state, TMode::Ascii, out); }

char32_t TIso2022Jp::ReferencedPoint(char32_t codePoint) {
    return codePoint == 0x0E || codePoint == 0x0F || codePoint == 0x1B ? 0xFFFD : codePoint;
}

}  // namespace wrenfold::standard
