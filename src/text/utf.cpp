/*
 * Converts between UTF-8 and UTF-16 one code point at a time. The two decoders look only at the
 * front of their view and report a value with its length. The converters loop over them, advance
 * by that length and stop at the first error, while the replacing variant carries on. Because the
 * decoders reject surrogate halves and values that are too large, the encoding code needs no
 * checks of its own.
 */
#include "text/utf.h"

namespace wrenfold::text {

namespace {

constexpr bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
constexpr bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

const char* UtfErrorName(UtfError error) {
    switch (error) {
    case UtfError::None: return "none";
    case UtfError::HeaderBits: return "header bits";
    case UtfError::TooShort: return "too short";
    case UtfError::TooLong: return "too long";
    case UtfError::Overlong: return "overlong";
    case UtfError::TooLarge: return "too large";
    case UtfError::Surrogate: return "surrogate";
    }
    return "?";
}

// The view must not be empty, since the lead byte is read without a check; the loops here call it
// only while input remains.
Utf8Step DecodeUtf8CodePoint(std::string_view bytes) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) return {UtfError::None, lead, 1};
    if (IsContinuation(lead)) return {UtfError::TooLong, 0, 0};
    std::size_t length = 0;
    char32_t cp = 0;
    // 0xC0 and 0xC1 pass here as two-byte leads and fail below: 0xC0 0x80 decodes to 0, which is
    // under 0x80 and so overlong.
    if (lead < 0xE0) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead < 0xF0) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead < 0xF8) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return {UtfError::HeaderBits, 0, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        // The size test has to come first, as it keeps at(i) inside the view. 0xE2 0x82 at the end
        // of the input stops here at i = 2.
        if (i >= bytes.size() || !IsContinuation(at(i))) return {UtfError::TooShort, 0, 0};
        cp = (cp << 6) | (at(i) & 0x3F);
    }
    // Indexed by sequence length; entries 0 and 1 only fill the places below 2.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length]) return {UtfError::Overlong, 0, 0};
    // Four bytes can carry more than Unicode allows: 0xF4 0x90 0x80 0x80 gives 0x110000.
    if (cp > 0x10FFFF) return {UtfError::TooLarge, 0, 0};
    if (cp >= 0xD800 && cp <= 0xDFFF) return {UtfError::Surrogate, 0, 0};
    return {UtfError::None, cp, length};
}

Utf16Step DecodeUtf16CodePoint(std::u16string_view units) {
    const char32_t unit = units[0];
    if (IsHighSurrogate(unit) && units.size() > 1 && IsLowSurrogate(units[1])) {
        // Each half carries ten bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        return {UtfError::None, 0x10000 + ((unit - 0xD800) << 10) + (units[1] - 0xDC00), 2};
    }
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) return {UtfError::Surrogate, unit, 1};
    return {UtfError::None, unit, 1};
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
        return;
    }
    // Leaves a value of 20 bits to split: 0x1F600 becomes 0xF600, hence 0xD83D and 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

UtfResult Utf8ToUtf16(std::string_view in, std::u16string& out) {
    out.clear();
    // Enough for any input, as a sequence never yields more units than it has bytes.
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        const Utf8Step step = DecodeUtf8CodePoint(in.substr(i));
        if (step.Error != UtfError::None) return {step.Error, i};
        AppendUtf16(out, step.CodePoint);
        i += step.Length;
    }
    return {UtfError::None, out.size()};
}

UtfResult Utf16ToUtf8(std::u16string_view in, std::string& out) {
    out.clear();
    // Only a starting size: one unit can become three bytes, and the string then grows.
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        const Utf16Step step = DecodeUtf16CodePoint(in.substr(i));
        if (step.Error != UtfError::None) return {step.Error, i};
        const char32_t cp = step.CodePoint;
        i += step.Length;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return {UtfError::None, out.size()};
}

std::u16string Utf8ToUtf16Replacing(std::string_view in) {
    std::u16string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        const Utf8Step step = DecodeUtf8CodePoint(in.substr(i));
        if (step.Error != UtfError::None) {
            out.push_back(u'\uFFFD');
            // One byte, not a whole sequence: a cut-off 0xE2 0x82 gives two U+FFFD, and a valid
            // character right after a bad lead byte is kept.
            ++i;
            continue;
        }
        AppendUtf16(out, step.CodePoint);
        i += step.Length;
    }
    return out;
}

}  // namespace wrenfold::text
