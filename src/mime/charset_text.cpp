#include "mime/charset_text.h"

#include "charset/bulk.h"
#include "charset/names.h"
#include "mime/message/charsets.h"
#include "text/utf.h"

namespace wrenfold::mime {

namespace {

// The system's codecs meet in UTF-16LE, one unit at a time: the pairs are
// joined here, since no system codec pairs them. The standard ones write
// UTF-8 themselves.
constexpr std::string_view kUnits = "widestring";
constexpr std::string_view kUtf8 = "utf-8";

TBulkOptions In(TCharsetFamily family) {
    TBulkOptions options;
    options.Family = family;
    return options;
}

}  // namespace

std::optional<std::string> CharsetFor(std::string_view name, TCharsetFamily family) {
    return ResolveCharsetName(name, family);
}

std::optional<std::string> CharsetToUtf8(const std::string& key, std::string_view bytes, TCharsetFamily family,
                                         std::string& why) {
    const bool standard = family == TCharsetFamily::Standard;
    TBulkResult converted = ConvertBuffer(key, standard ? kUtf8 : kUnits, bytes, In(family));
    if (!converted.Known) {
        why = "unknown charset";
        return std::nullopt;
    }
    if (!converted.Failures.empty()) {
        why = FailureText(converted.Failures.front(), key);
        return std::nullopt;
    }
    if (standard) return std::move(converted.Output);
    std::u16string wide(converted.Output.size() / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(converted.Output[2 * i]) |
                                        static_cast<unsigned char>(converted.Output[2 * i + 1]) << 8);
    }
    std::string utf8;
    const text::UtfResult result = text::Utf16ToUtf8(wide, utf8);
    if (result.Error != text::UtfError::None) {
        why = std::string("the text in ") + key + " holds " + text::UtfErrorName(result.Error);
        return std::nullopt;
    }
    return utf8;
}

std::optional<std::string> MarkedTextToUtf8(const std::string& key, std::string_view bytes, TCharsetFamily family,
                                            std::string& why) {
    if (family != TCharsetFamily::Standard) return CharsetToUtf8(key, bytes, family, why);
    std::string marked = key;
    const std::size_t mark = TakeByteOrderMark(marked, bytes);
    return CharsetToUtf8(marked, bytes.substr(mark), family, why);
}

std::optional<std::string> Utf8ToCharset(const std::string& key, std::string_view character, TCharsetFamily family) {
    std::u16string wide;
    if (text::Utf8ToUtf16(character, wide).Error != text::UtfError::None) return std::nullopt;
    std::string input;
    if (family == TCharsetFamily::Standard) {
        input = std::string(character);
    } else {
        for (const char16_t unit : wide) {
            input += static_cast<char>(unit & 0xFF);
            input += static_cast<char>(unit >> 8);
        }
    }
    TBulkResult bytes = ConvertBuffer(family == TCharsetFamily::Standard ? kUtf8 : kUnits, key, input, In(family));
    if (!bytes.Known || !bytes.Failures.empty()) return std::nullopt;
    return std::move(bytes.Output);
}

}  // namespace wrenfold::mime
