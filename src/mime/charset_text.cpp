#include "mime/charset_text.h"

#include "charset/bulk.h"
#include "charset/registry.h"
#include "text/utf.h"

namespace wrenfold::mime {

namespace {

// UTF-16LE, which every charset reads into and writes from; its surrogate
// pairs are joined here, since no codec pairs them.
constexpr std::string_view kUnits = "widestring";
// UTF-8 is read and written as the standard has it: the system's reader
// takes sequences of one to three bytes only, and its writer writes each
// half of a pair on its own.
constexpr std::string_view kUtf8 = "utf-8";

}  // namespace

std::optional<std::string> CharsetFor(std::string_view name) {
    std::string key = CharsetKey(name);
    if (NewCharReader(key) == nullptr || NewCharWriter(key) == nullptr) return std::nullopt;
    return key;
}

std::optional<std::string> CharsetToUtf8(const std::string& key, std::string_view bytes, std::string& why) {
    if (key == kUtf8) {
        std::u16string wide;
        const text::UtfResult result = text::Utf8ToUtf16(bytes, wide);
        if (result.Error == text::UtfError::None) return std::string(bytes);
        why = std::string("not UTF-8: ") + text::UtfErrorName(result.Error);
        return std::nullopt;
    }
    TBulkResult units = ConvertBuffer(key, kUnits, bytes);
    if (!units.Known) {
        why = "unknown charset";
        return std::nullopt;
    }
    if (!units.Failures.empty()) {
        why = FailureText(units.Failures.front(), key);
        return std::nullopt;
    }
    std::u16string wide(units.Output.size() / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(units.Output[2 * i]) |
                                        static_cast<unsigned char>(units.Output[2 * i + 1]) << 8);
    }
    std::string utf8;
    const text::UtfResult result = text::Utf16ToUtf8(wide, utf8);
    if (result.Error != text::UtfError::None) {
        why = std::string("the text in ") + key + " holds " + text::UtfErrorName(result.Error);
        return std::nullopt;
    }
    return utf8;
}

std::optional<std::string> Utf8ToCharset(const std::string& key, std::string_view character) {
    std::u16string wide;
    if (text::Utf8ToUtf16(character, wide).Error != text::UtfError::None) return std::nullopt;
    if (key == kUtf8) return std::string(character);
    std::string units;
    for (const char16_t unit : wide) {
        units += static_cast<char>(unit & 0xFF);
        units += static_cast<char>(unit >> 8);
    }
    TBulkResult bytes = ConvertBuffer(kUnits, key, units);
    if (!bytes.Known || !bytes.Failures.empty()) return std::nullopt;
    return std::move(bytes.Output);
}

}  // namespace wrenfold::mime
