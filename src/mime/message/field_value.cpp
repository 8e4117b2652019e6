#include "mime/message/field_value.h"

#include <optional>

#include "mime/message/charsets.h"
#include "mime/message/text_decoder.h"
#include "mime/message/transfer.h"
#include "text/ascii.h"

namespace wrenfold::mime {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }
bool IsWordByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7F && c != '?';
}
bool IsAllSpace(std::string_view s) {
    for (const char c : s) {
        if (!IsSpace(c)) return false;
    }
    return true;
}

// A piece of the value: text as it stands, or an encoded word.
struct TPiece {
    bool IsWord = false;
    std::size_t At = 0;
    std::string_view Text;  // the piece as written
    std::string Label;      // a word's charset, without its language
    char Encoding = 0;
    std::size_t EncodedAt = 0;  // where the word's encoded text begins
    std::string_view Encoded;
};

// The encoded word "=?charset?B|Q?text?=" that begins at `at`, if one does.
std::optional<TPiece> WordAt(std::string_view value, std::size_t at) {
    std::size_t i = at + 2;
    while (i < value.size() && IsWordByte(value[i])) ++i;
    const std::size_t labelEnd = i;
    if (labelEnd == at + 2 || i + 2 >= value.size() || value[i] != '?' || value[i + 2] != '?') return std::nullopt;
    const char encoding = text::AsciiUpper(value[i + 1]);
    if (encoding != 'B' && encoding != 'Q') return std::nullopt;
    i += 3;
    const std::size_t encodedAt = i;
    while (i < value.size() && IsWordByte(value[i])) ++i;
    if (i + 1 >= value.size() || value[i] != '?' || value[i + 1] != '=') return std::nullopt;
    TPiece word;
    word.IsWord = true;
    word.At = at;
    word.Text = value.substr(at, i + 2 - at);
    const std::string_view label = value.substr(at + 2, labelEnd - at - 2);
    word.Label = std::string(label.substr(0, label.find('*')));
    word.Encoding = encoding;
    word.EncodedAt = encodedAt;
    word.Encoded = value.substr(encodedAt, i - encodedAt);
    return word;
}

std::vector<TPiece> Pieces(std::string_view value) {
    std::vector<TPiece> pieces;
    std::size_t textAt = 0;
    for (std::size_t i = value.find("=?"); i != std::string_view::npos; i = value.find("=?", i)) {
        std::optional<TPiece> word = WordAt(value, i);
        if (!word) {
            ++i;
            continue;
        }
        if (i > textAt) pieces.push_back({false, textAt, value.substr(textAt, i - textAt), {}, 0, 0, {}});
        i = textAt = word->At + word->Text.size();
        pieces.push_back(std::move(*word));
    }
    if (textAt < value.size()) pieces.push_back({false, textAt, value.substr(textAt), {}, 0, 0, {}});
    return pieces;
}

// Words whose bytes may be read as one text: writers split a character
// across two words. Not in a charset with a state, where each word starts
// afresh (UTF-7's runs, UTF-16's byte order mark).
std::string RunKey(const TCharsetChoice& choice, const std::string& label) {
    if (choice.Kind != TCharsetChoice::TKind::Known) return "?" + text::AsciiLowered(label);
    if (choice.Key == "utf-7" || choice.Key.starts_with("utf-16")) return {};
    return choice.Key;
}

class TValueDecoder {
public:
    TValueDecoder(const TFallback& fallback, std::vector<TFieldFault>& faults) : Fallback_(fallback), Faults_(faults) {}

    std::string Decode(std::string_view value);

private:
    std::size_t Run(const std::vector<TPiece>& pieces, std::size_t first, std::string& out);

    const TFallback& Fallback_;
    std::vector<TFieldFault>& Faults_;
};

// Reads the words from `first` on that only white space parts and that one
// text may hold; the index after the last.
std::size_t TValueDecoder::Run(const std::vector<TPiece>& pieces, std::size_t first, std::string& out) {
    const TCharsetChoice choice = ChooseCharset(pieces[first].Label);
    const std::string key = RunKey(choice, pieces[first].Label);
    if (choice.Kind == TCharsetChoice::TKind::Unknown || pieces[first].Label.empty()) {
        Faults_.push_back({pieces[first].At, "unknown charset '" + pieces[first].Label + "': read as raw bytes"});
    }
    std::string bytes;
    std::vector<std::pair<std::size_t, std::size_t>> starts;  // (byte in `bytes`, word's offset)
    std::size_t last = first;
    for (std::size_t i = first; i < pieces.size(); i += 2) {
        const TPiece& word = pieces[i];
        if (i > first && (key.empty() || RunKey(ChooseCharset(word.Label), word.Label) != key)) break;
        starts.emplace_back(bytes.size(), word.At);
        bytes += DecodeWordText(word.Encoding, word.Encoded, [&](std::int64_t offset, const std::string& message) {
            Faults_.push_back({word.EncodedAt + static_cast<std::size_t>(offset), message});
        });
        last = i;
        const bool spaceThenWord =
            i + 2 < pieces.size() && !pieces[i + 1].IsWord && IsAllSpace(pieces[i + 1].Text) && pieces[i + 2].IsWord;
        if (!spaceThenWord) break;
    }
    const auto wordOf = [&](std::int64_t offset) {
        std::size_t at = starts.front().second;
        for (const auto& [start, wordAt] : starts) {
            if (static_cast<std::int64_t>(start) <= offset) at = wordAt;
        }
        return at;
    };
    TTextDecoder decoder(choice, Fallback_.Key, Fallback_.Name, [&](std::int64_t offset, std::string message) {
        Faults_.push_back({wordOf(offset), std::move(message)});
    });
    decoder.Update({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, true, out);
    return last + 1;
}

std::string TValueDecoder::Decode(std::string_view value) {
    const std::vector<TPiece> pieces = Pieces(value);
    std::string out;
    for (std::size_t i = 0; i < pieces.size();) {
        const TPiece& piece = pieces[i];
        if (piece.IsWord) {
            i = Run(pieces, i, out);
            // The white space between two words is not part of the text.
            if (i + 1 < pieces.size() && IsAllSpace(pieces[i].Text) && pieces[i + 1].IsWord) ++i;
            continue;
        }
        out += DecodeRawBytes(piece.Text, Fallback_, piece.At, Faults_);
        ++i;
    }
    return out;
}

}  // namespace

// Word by word, as GMime reads them: a word of UTF-8 stays so whatever the
// words around it are.
std::string DecodeRawBytes(std::string_view bytes, const TFallback& fallback, std::size_t at,
                           std::vector<TFieldFault>& faults) {
    if (text::IsAsciiText(bytes)) return std::string(bytes);
    std::string out;
    for (std::size_t begin = 0; begin < bytes.size();) {
        std::size_t end = begin;
        while (end < bytes.size() && IsSpace(bytes[end])) ++end;
        while (end < bytes.size() && !IsSpace(bytes[end])) ++end;
        const std::string_view word = bytes.substr(begin, end - begin);
        const std::size_t wordAt = at + begin;
        out += DecodeText({reinterpret_cast<const std::uint8_t*>(word.data()), word.size()}, TCharsetChoice{},
                          fallback.Key, fallback.Name, [&](std::int64_t offset, std::string message) {
                              faults.push_back({wordAt + static_cast<std::size_t>(offset), std::move(message)});
                          });
        begin = end;
    }
    return out;
}

std::string DecodeFieldValue(std::string_view value, const TFallback& fallback, std::vector<TFieldFault>& faults) {
    return TValueDecoder(fallback, faults).Decode(value);
}

}  // namespace wrenfold::mime
