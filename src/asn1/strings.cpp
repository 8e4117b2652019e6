#include "asn1/strings.h"

#include <cstdio>
#include <string_view>

#include "asn1/reader.h"
#include "text/utf.h"

namespace wrenfold::asn1 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsPrintableStringByte(std::uint8_t b) {
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) return true;
    return std::string_view(" '()+,-./:=?").find(static_cast<char>(b)) != std::string_view::npos;
}

bool Allows(std::uint64_t tag, std::uint8_t b) {
    switch (tag) {
    case kNumericString: return (b >= '0' && b <= '9') || b == ' ';
    case kPrintableString: return IsPrintableStringByte(b);
    case kVisibleString: return b >= 0x20 && b <= 0x7E;
    case kIa5String: return b < 0x80;
    default: return true;  // TeletexString, read as Latin-1
    }
}

std::string ByteText(std::uint8_t b) {
    char text[24];
    if (b >= 0x20 && b < 0x7F) {
        std::snprintf(text, sizeof text, "byte 0x%02X ('%c')", static_cast<unsigned>(b), static_cast<char>(b));
    } else {
        std::snprintf(text, sizeof text, "byte 0x%02X", static_cast<unsigned>(b));
    }
    return text;
}

std::optional<TStringFault> DecodeSingleByte(std::uint64_t tag, const char* type, std::span<const std::uint8_t> in,
                                             std::string& out) {
    std::optional<TStringFault> fault;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const std::uint8_t b = in[i];
        if (Allows(tag, b)) {
            AppendUtf8(out, b);
            continue;
        }
        if (!fault) fault = TStringFault{i, std::string(type) + " does not allow " + ByteText(b)};
        // An ASCII character is shown as it is, whatever the type allows.
        AppendUtf8(out, b < 0x80 ? b : kReplacement);
    }
    return fault;
}

const char* Utf8Problem(text::UtfError error) {
    switch (error) {
    case text::UtfError::HeaderBits: return "a byte that begins no UTF-8 sequence";
    case text::UtfError::TooShort: return "a UTF-8 sequence cut short";
    case text::UtfError::TooLong: return "a UTF-8 continuation byte where a character begins";
    case text::UtfError::Overlong: return "an overlong UTF-8 sequence";
    case text::UtfError::TooLarge: return "a UTF-8 sequence past U+10FFFF";
    default: return "an encoded surrogate half";
    }
}

// The length a UTF-8 lead byte announces; 0 for a byte that leads nothing.
std::size_t SequenceLength(std::uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The end cuts the content inside a sequence whose bytes so far are good.
bool CutInsideSequence(std::span<const std::uint8_t> rest) {
    const std::size_t length = SequenceLength(rest[0]);
    if (length <= rest.size()) return false;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        if ((rest[i] & 0xC0) != 0x80) return false;
    }
    return true;
}

std::optional<TStringFault> DecodeUtf8(std::span<const std::uint8_t> in, bool cut, std::string& out) {
    std::optional<TStringFault> fault;
    const std::string_view bytes(reinterpret_cast<const char*>(in.data()), in.size());
    for (std::size_t i = 0; i < in.size();) {
        if (in[i] < 0x80) {
            out += static_cast<char>(in[i++]);
            continue;
        }
        const text::Utf8Step step = text::DecodeUtf8CodePoint(bytes.substr(i));
        if (step.Error == text::UtfError::None) {
            out.append(bytes.substr(i, step.Length));
            i += step.Length;
            continue;
        }
        if (cut && CutInsideSequence(in.subspan(i))) break;
        if (!fault) fault = TStringFault{i, std::string("UTF8String holds ") + Utf8Problem(step.Error)};
        AppendUtf8(out, kReplacement);
        ++i;
    }
    return fault;
}

std::optional<TStringFault> DecodeBmp(std::span<const std::uint8_t> in, bool cut, std::string& out) {
    std::optional<TStringFault> fault;
    std::size_t end = in.size() & ~std::size_t{1};
    const auto unitAt = [&](std::size_t i) { return static_cast<char32_t>((in[i] << 8) | in[i + 1]); };
    if (cut && end >= 2 && unitAt(end - 2) >= 0xD800 && unitAt(end - 2) <= 0xDBFF) end -= 2;
    for (std::size_t i = 0; i < end; i += 2) {
        const char32_t unit = unitAt(i);
        if (unit < 0xD800 || unit > 0xDFFF) {
            AppendUtf8(out, unit);
            continue;
        }
        if (unit <= 0xDBFF && i + 4 <= end && unitAt(i + 2) >= 0xDC00 && unitAt(i + 2) <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00));
            i += 2;
            continue;
        }
        if (!fault) fault = TStringFault{i, "BMPString holds a surrogate half without its partner"};
        AppendUtf8(out, kReplacement);
    }
    if (!cut && in.size() % 2 != 0) {
        if (!fault) fault = TStringFault{in.size() - 1, "BMPString of an odd number of bytes"};
        AppendUtf8(out, kReplacement);
    }
    return fault;
}

std::optional<TStringFault> DecodeUniversal(std::span<const std::uint8_t> in, bool cut, std::string& out) {
    std::optional<TStringFault> fault;
    const std::size_t end = in.size() & ~std::size_t{3};
    for (std::size_t i = 0; i < end; i += 4) {
        const char32_t cp = (static_cast<char32_t>(in[i]) << 24) | (in[i + 1] << 16) | (in[i + 2] << 8) | in[i + 3];
        if (cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
            AppendUtf8(out, cp);
            continue;
        }
        if (!fault) {
            char text[64];
            std::snprintf(text, sizeof text, "UniversalString holds 0x%08X, which is no character",
                          static_cast<unsigned>(cp));
            fault = TStringFault{i, text};
        }
        AppendUtf8(out, kReplacement);
    }
    if (!cut && end != in.size()) {
        if (!fault) fault = TStringFault{end, "UniversalString of a length that is not a multiple of 4"};
        AppendUtf8(out, kReplacement);
    }
    return fault;
}

}  // namespace

bool IsStringTag(std::uint64_t tag) {
    switch (tag) {
    case kUtf8String:
    case kNumericString:
    case kPrintableString:
    case kTeletexString:
    case kIa5String:
    case kVisibleString:
    case kUniversalString:
    case kBmpString: return true;
    default: return false;
    }
}

std::optional<TStringFault> DecodeString(std::uint64_t tag, std::span<const std::uint8_t> content, bool cut,
                                         std::string& out) {
    switch (tag) {
    case kUtf8String: return DecodeUtf8(content, cut, out);
    case kBmpString: return DecodeBmp(content, cut, out);
    case kUniversalString: return DecodeUniversal(content, cut, out);
    case kNumericString: return DecodeSingleByte(tag, "NumericString", content, out);
    case kPrintableString: return DecodeSingleByte(tag, "PrintableString", content, out);
    case kIa5String: return DecodeSingleByte(tag, "IA5String", content, out);
    case kVisibleString: return DecodeSingleByte(tag, "VisibleString", content, out);
    default: return DecodeSingleByte(tag, "TeletexString", content, out);
    }
}

}  // namespace wrenfold::asn1
