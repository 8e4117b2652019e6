#include "mime/header_words.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "base/exception.h"
#include "charset/names.h"
#include "encoding/encoding_tables.h"
#include "mime/base64.h"
#include "mime/charset_text.h"
#include "mime/message/charsets.h"
#include "mime/message/field_value.h"
#include "mime/message/transfer.h"
#include "mime/q_encoding.h"
#include "text/ascii.h"
#include "text/utf.h"

namespace wrenfold::mime {

namespace {

constexpr std::size_t kMaxWord = 75;
// A line with a word on it, the fold's white space or the field's name
// before the word.
constexpr std::size_t kMaxLine = 76;

bool IsSpace(char c) { return c == ' ' || c == '\t'; }
bool IsWordChar(char c) { return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F; }
bool IsAllSpace(std::string_view s) {
    for (const char c : s) {
        if (!IsSpace(c)) return false;
    }
    return true;
}

struct TUnfolded {
    std::string Text;
    std::vector<std::int64_t> At;  // the offset in the value of each byte
};

TUnfolded Unfold(std::string_view value) {
    TUnfolded out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\n') continue;
        if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') continue;
        out.Text += value[i];
        out.At.push_back(static_cast<std::int64_t>(i));
    }
    return out;
}

struct TWord {
    std::size_t Begin = 0;
    std::size_t End = 0;  // past "?="
    std::string_view Charset;
    char Encoding = 0;
    std::string_view Encoded;
};

// The word at `begin` (an "=?"), if the text there is one.
std::optional<TWord> ParseWord(std::string_view text, std::size_t begin) {
    TWord word;
    word.Begin = begin;
    std::size_t i = begin + 2;
    const std::size_t charsetAt = i;
    while (i < text.size() && IsWordChar(text[i]) && text[i] != '?') ++i;
    if (i == charsetAt || i + 2 >= text.size() || text[i] != '?') return std::nullopt;
    word.Charset = text.substr(charsetAt, i - charsetAt);
    const char encoding = text[i + 1];
    if (encoding != 'B' && encoding != 'b' && encoding != 'Q' && encoding != 'q') return std::nullopt;
    if (text[i + 2] != '?') return std::nullopt;
    word.Encoding = encoding == 'b' || encoding == 'B' ? 'B' : 'Q';
    i += 3;
    const std::size_t encodedAt = i;
    while (i < text.size() && IsWordChar(text[i]) && text[i] != '?') ++i;
    if (i + 1 >= text.size() || text[i] != '?' || text[i + 1] != '=') return std::nullopt;
    word.Encoded = text.substr(encodedAt, i - encodedAt);
    word.End = i + 2;
    return word;
}

// A UTF-7 word ends its base64 run with "-", which the end of a text may
// leave out: a reader that joins two words' bytes, as adjacent words in one
// charset are read, would take the next word's "+" for base64.
void CloseUtf7Run(std::string& bytes) {
    bool inRun = false;
    for (const char c : bytes) {
        if (!inRun) {
            inRun = c == '+';
        } else if (Base64DecodeTable[static_cast<unsigned char>(c)] >= 64) {
            inRun = false;
        }
    }
    if (inRun) bytes += '-';
}

enum class TKind : std::uint8_t { Text, Decoded, Kept };

struct TPiece {
    TKind Kind = TKind::Text;
    std::string Text;
    // Decoded words before they are read in their charset; an empty key
    // for raw bytes ("unknown-8bit"), read as raw text is.
    std::string Key;
    std::string Bytes;
    std::int64_t Offset = 0;  // in the value as given
    std::size_t Begin = 0;    // in the unfolded value
};

// The key a word's charset label names: the web's meaning of labels for the
// standard codecs, as mail readers take them; none where the label says
// only that the bytes are raw ("unknown-8bit"). False when it names no
// charset of the family.
bool WordKey(std::string_view label, TCharsetFamily family, std::string& key) {
    key.clear();
    if (family == TCharsetFamily::Standard) {
        const TCharsetChoice choice = ChooseCharset(label);
        if (choice.Kind == TCharsetChoice::TKind::Known) key = choice.Key;
        return choice.Kind != TCharsetChoice::TKind::Unknown;
    }
    if (text::EqualAsciiNoCase(label, "unknown-8bit")) return true;
    std::optional<std::string> found = CharsetFor(label, family);
    if (found) key = *found;
    return found.has_value();
}

// Words that may be read as one text, since writers split a character
// across two of them: not raw bytes, nor UTF-16, whose words each carry
// their own byte order mark.
bool JoinsWith(const TPiece& a, const TPiece& b) {
    return a.Key == b.Key && !a.Key.empty() && !a.Key.starts_with("utf-16");
}

void Keep(TPiece& piece, std::string why, std::vector<TMimeFault>& faults) {
    piece.Kind = TKind::Kept;
    faults.push_back({piece.Offset, "encoded word kept as it stands: " + why, TFaultOutcome::Kept});
}

// Reads the decoded words [first, last) of one charset, which only white
// space parts, as one run of bytes; failing that, word by word.
void ReadRun(std::vector<TPiece>& pieces, std::size_t first, std::size_t last, TCharsetFamily family,
             std::vector<TMimeFault>& faults) {
    std::string run;
    for (std::size_t i = first; i < last; ++i) {
        if (pieces[i].Kind == TKind::Decoded) run += pieces[i].Bytes;
    }
    std::string why;
    if (std::optional<std::string> text = MarkedTextToUtf8(pieces[first].Key, run, family, why)) {
        pieces[first].Bytes = std::move(*text);
        for (std::size_t i = first + 1; i < last; ++i) {
            if (pieces[i].Kind == TKind::Decoded) pieces[i].Bytes.clear();
        }
        return;
    }
    for (std::size_t i = first; i < last; ++i) {
        if (pieces[i].Kind != TKind::Decoded) continue;
        if (std::optional<std::string> text = MarkedTextToUtf8(pieces[i].Key, pieces[i].Bytes, family, why)) {
            pieces[i].Bytes = std::move(*text);
        } else {
            Keep(pieces[i], why, faults);
        }
    }
}

class THeaderDecoder {
public:
    THeaderDecoder(std::string_view value, TCharsetFamily family, std::string_view fallback)
        : Unfolded_(Unfold(value)), Family_(family) {
        Fallback_.Name = std::string(fallback);
        Fallback_.Key = MessageCharsetKey(fallback);
    }

    TDecodedHeader Decode();

private:
    void Split();
    TPiece WordPiece(const TWord& word);
    void Read();
    std::string Joined();
    void Fault(std::size_t at, std::string message) {
        Result_.Faults.push_back({Unfolded_.At[at], std::move(message), TFaultOutcome::Partial});
    }

    const TUnfolded Unfolded_;
    const TCharsetFamily Family_;
    TFallback Fallback_;
    std::vector<TPiece> Pieces_;
    TDecodedHeader Result_;
};

TPiece THeaderDecoder::WordPiece(const TWord& word) {
    const std::string_view text = Unfolded_.Text;
    TPiece piece;
    piece.Kind = TKind::Decoded;
    piece.Text = std::string(text.substr(word.Begin, word.End - word.Begin));
    piece.Offset = Unfolded_.At[word.Begin];
    // RFC 2231's language follows the charset after "*".
    const std::string_view charset = word.Charset.substr(0, word.Charset.find('*'));
    if (!WordKey(charset, Family_, piece.Key)) {
        Keep(piece, "unknown charset '" + std::string(charset) + "'", Result_.Faults);
        return piece;
    }
    // Decoded as far as it goes, as mail readers do: a bad escape stays as
    // it stands, a character that does not belong is passed over.
    const std::size_t encodedAt = static_cast<std::size_t>(word.Encoded.data() - text.data());
    piece.Bytes = DecodeWordText(word.Encoding, word.Encoded, [&](std::int64_t offset, const std::string& message) {
        Fault(encodedAt + static_cast<std::size_t>(offset), message);
    });
    return piece;
}

void THeaderDecoder::Split() {
    const std::string_view text = Unfolded_.Text;
    std::size_t plainAt = 0;
    auto addText = [&](std::size_t end) {
        if (end > plainAt) {
            Pieces_.push_back({TKind::Text,
                               std::string(text.substr(plainAt, end - plainAt)),
                               {},
                               {},
                               Unfolded_.At[plainAt],
                               plainAt});
        }
    };
    for (std::size_t i = text.find("=?"); i != std::string_view::npos; i = text.find("=?", i)) {
        const std::optional<TWord> word = ParseWord(text, i);
        if (!word) {
            ++i;
            continue;
        }
        addText(i);
        Pieces_.push_back(WordPiece(*word));
        i = plainAt = word->End;
    }
    addText(text.size());
}

void THeaderDecoder::Read() {
    // Runs of decoded words in one charset with only white space between.
    for (std::size_t i = 0; i < Pieces_.size();) {
        TPiece& piece = Pieces_[i];
        if (piece.Kind != TKind::Decoded) {
            ++i;
            continue;
        }
        if (piece.Key.empty()) {
            std::vector<TFieldFault> faults;
            piece.Bytes = DecodeRawBytes(piece.Bytes, Fallback_, 0, faults);
            // The decoded bytes have no place in the input but the word's: its
            // first fault stands for all.
            if (!faults.empty()) {
                Result_.Faults.push_back({piece.Offset, std::move(faults.front().Message), TFaultOutcome::Partial});
            }
            ++i;
            continue;
        }
        std::size_t last = i + 1;
        for (std::size_t j = i + 1; j < Pieces_.size(); ++j) {
            if (Pieces_[j].Kind == TKind::Text && IsAllSpace(Pieces_[j].Text)) continue;
            if (Pieces_[j].Kind != TKind::Decoded || !JoinsWith(piece, Pieces_[j])) break;
            last = j + 1;
        }
        ReadRun(Pieces_, i, last, Family_, Result_.Faults);
        i = last;
    }
}

std::string THeaderDecoder::Joined() {
    std::string out;
    for (std::size_t i = 0; i < Pieces_.size(); ++i) {
        const TPiece& piece = Pieces_[i];
        if (piece.Kind == TKind::Decoded) {
            out += piece.Bytes;
        } else if (piece.Kind == TKind::Kept) {
            out += piece.Text;
        } else {
            const bool between = i > 0 && i + 1 < Pieces_.size() && Pieces_[i - 1].Kind == TKind::Decoded &&
                                 Pieces_[i + 1].Kind == TKind::Decoded;
            if (between && IsAllSpace(piece.Text)) continue;
            // Raw 8-bit text: UTF-8 where it is, else the fallback charset.
            std::vector<TFieldFault> faults;
            out += DecodeRawBytes(piece.Text, Fallback_, 0, faults);
            for (TFieldFault& fault : faults) Fault(piece.Begin + fault.At, std::move(fault.Message));
        }
    }
    return out;
}

TDecodedHeader THeaderDecoder::Decode() {
    Split();
    Read();
    Result_.Text = Joined();
    // In the order of the input, whatever order the runs were read in.
    std::stable_sort(Result_.Faults.begin(), Result_.Faults.end(),
                     [](const TMimeFault& a, const TMimeFault& b) { return a.Offset < b.Offset; });
    return std::move(Result_);
}

}  // namespace

TDecodedHeader DecodeHeader(std::string_view value, TCharsetFamily family, std::string_view fallback) {
    RequireEncodingTables();
    return THeaderDecoder(value, family, fallback).Decode();
}

namespace {

// Text that a header carries as it is: printable ASCII, spaces and TABs,
// and nothing that a reader could take for an encoded word.
bool CarriedAsItIs(std::string_view utf8) {
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte >= 0x7F) return false;
    }
    return utf8.find("=?") == std::string_view::npos;
}

class THeaderEncoder {
public:
    THeaderEncoder(std::string_view utf8, const THeaderEncoding& how);
    std::string Encode();

private:
    void ReadCharacters();
    std::string BytesOf(std::size_t first, std::size_t last) const;
    std::size_t EncodedLength(const std::string& bytes) const;
    std::size_t WordEnd(std::size_t first, std::size_t room, std::string& word) const;

    std::string_view Utf8_;
    const THeaderEncoding& How_;
    std::string Key_;
    std::string Label_;
    std::vector<std::size_t> Starts_;
    std::vector<std::string> Characters_;
    bool Stateless_ = true;
    bool UseB_ = false;
};

THeaderEncoder::THeaderEncoder(std::string_view utf8, const THeaderEncoding& how) : Utf8_(utf8), How_(how) {
    const std::optional<std::string> key = CharsetFor(how.Charset, how.Family);
    if (!key) throw Exception("unknown charset '" + std::string(how.Charset) + "'");
    // UTF-16 with its byte order mark would put a mark into every word,
    // which readers that join words take for text: the words are written
    // big-endian without one, as UTF-16 without a mark is (RFC 2781).
    Key_ = *key == "utf-16" && how.Family == TCharsetFamily::Standard ? "utf-16be" : *key;
    // The label that readers know, not the user's spelling.
    Label_ = text::AsciiLowered(MimeNameOf(Key_, how.Family).value_or(Key_));
    if (Label_.empty()) Label_ = Key_;
}

// Each character's place in the text, checked one by one, so that a
// refusal names the character.
void THeaderEncoder::ReadCharacters() {
    for (std::size_t i = 0; i < Utf8_.size();) {
        const text::Utf8Step step = text::DecodeUtf8CodePoint(Utf8_.substr(i));
        if (step.Error != text::UtfError::None) {
            throw Exception("the text is not UTF-8 at byte " + std::to_string(i) + ": " +
                            text::UtfErrorName(step.Error));
        }
        std::optional<std::string> bytes = Utf8ToCharset(Key_, Utf8_.substr(i, step.Length), How_.Family);
        if (!bytes) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(step.CodePoint));
            throw Exception(std::string(code) + " cannot be written in " + std::string(How_.Charset));
        }
        Starts_.push_back(i);
        Characters_.push_back(std::move(*bytes));
        i += step.Length;
    }
    Starts_.push_back(Utf8_.size());
    // In a charset with a state (UTF-7's runs) the characters' bytes one by
    // one do not join into the text's: there a word's bytes come from its
    // whole text.
    if (!Characters_.empty()) Stateless_ = *Utf8ToCharset(Key_, Utf8_, How_.Family) == BytesOf(0, Characters_.size());
}

std::string THeaderEncoder::BytesOf(std::size_t first, std::size_t last) const {
    if (Stateless_) {
        std::string bytes;
        for (std::size_t c = first; c < last; ++c) bytes += Characters_[c];
        return bytes;
    }
    std::string bytes = *Utf8ToCharset(Key_, Utf8_.substr(Starts_[first], Starts_[last] - Starts_[first]), How_.Family);
    if (Key_ == "utf-7") CloseUtf7Run(bytes);
    return bytes;
}

std::size_t THeaderEncoder::EncodedLength(const std::string& bytes) const {
    if (UseB_) return (bytes.size() + 2) / 3 * 4;
    std::size_t n = 0;
    for (const char c : bytes) n += static_cast<std::size_t>(QEncodedLength(static_cast<std::uint8_t>(c)));
    return n;
}

// The end of the longest word from `first` whose text fits `room`, its
// bytes in `word`; `first` when not even one character fits.
std::size_t THeaderEncoder::WordEnd(std::size_t first, std::size_t room, std::string& word) const {
    std::size_t last = first;
    for (; last < Characters_.size(); ++last) {
        std::string longer = BytesOf(first, last + 1);
        if (EncodedLength(longer) > room) break;
        word = std::move(longer);
    }
    return last;
}

std::string THeaderEncoder::Encode() {
    if (How_.AsciiAsItIs && CarriedAsItIs(Utf8_)) return std::string(Utf8_);
    ReadCharacters();
    const std::size_t count = Characters_.size();
    UseB_ = false;
    const std::string all = BytesOf(0, count);
    // Ties go to Q, which a person can still read.
    const std::size_t qLength = EncodedLength(all);
    UseB_ = (all.size() + 2) / 3 * 4 < qLength;
    const std::string prefix = "=?" + Label_ + (UseB_ ? "?B?" : "?Q?");
    const std::size_t framing = prefix.size() + 2;
    if (framing >= kMaxWord) throw Exception("the charset's name leaves no room for a character in a word");
    // The first word shares its line with what comes before it.
    const std::size_t firstWord = std::min(kMaxWord, kMaxLine - std::min(How_.FirstColumn, kMaxLine));
    std::size_t room = firstWord > framing ? firstWord - framing : 0;
    std::string out;
    for (std::size_t first = 0; first < count;) {
        std::string word;
        std::size_t last = WordEnd(first, room, word);
        if (last == first) {
            if (!out.empty() || room == kMaxWord - framing) {
                throw Exception("the charset's name leaves no room for a character in a word of " +
                                std::to_string(kMaxWord) + " characters");
            }
            // Not even one character fits after what precedes it.
            out += How_.Fold;
            room = kMaxWord - framing;
            continue;
        }
        if (!out.empty() && !out.ends_with(How_.Fold)) out += How_.Fold;
        out += prefix;
        out += UseB_ ? Base64Encode(word, TBase64Lines::None) : QEncode(word);
        out += "?=";
        first = last;
        room = kMaxWord - framing;
    }
    return out;
}

}  // namespace

std::string EncodeHeader(std::string_view utf8, const THeaderEncoding& how) {
    RequireEncodingTables();
    return THeaderEncoder(utf8, how).Encode();
}

std::string EncodeHeader(std::string_view utf8, std::string_view charset, std::string_view fold,
                         TCharsetFamily family) {
    THeaderEncoding how;
    how.Charset = charset;
    how.Fold = fold;
    how.Family = family;
    return EncodeHeader(utf8, how);
}

}  // namespace wrenfold::mime
