#include "mime/q_encoding.h"

#include "encoding/encoding_tables.h"
#include "text/ascii.h"

namespace wrenfold::mime {

namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";

// What RFC 2047 lets a word carry as it is in a phrase, the narrowest place.
bool StandsForItself(std::uint8_t byte) {
    const char c = static_cast<char>(byte);
    return text::IsAsciiLetter(c) || text::IsAsciiDigit(c) || c == '!' || c == '*' || c == '+' || c == '-' || c == '/';
}

}  // namespace

int QEncodedLength(std::uint8_t byte) { return byte == ' ' || StandsForItself(byte) ? 1 : 3; }

void AppendQEncoded(std::string& out, std::uint8_t byte) {
    if (byte == ' ') {
        out += '_';
        return;
    }
    const TEncodedByte& entry = QEncodeTable[byte];
    if (entry.Len == 3 || StandsForItself(byte)) {
        out.append(entry.Text, static_cast<std::size_t>(entry.Len));
        return;
    }
    // The table lets CR, LF and the punctuation of a header's structure
    // stand for themselves, which a word in a phrase may not.
    const char text[3] = {'=', kUpperHex[byte >> 4], kUpperHex[byte & 15]};
    out.append(text, 3);
}

std::string QEncode(std::string_view data) {
    RequireEncodingTables();
    std::string out;
    out.reserve(data.size() * 3);
    for (const char c : data) AppendQEncoded(out, static_cast<std::uint8_t>(c));
    return out;
}

TQDecoder::TQDecoder(TFaultHandler onFault) : OnFault_(std::move(onFault)) { RequireEncodingTables(); }

void TQDecoder::BadEscape(std::uint8_t*& out) {
    TMimeFault fault{EqAt_, "\"=\" is not followed by two hexadecimal digits"};
    if (Faults_++ == 0) First_ = fault;
    if (OnFault_ && !OnFault_(fault)) Stopped_ = true;
    *out++ = '=';
    if (Held_ == 2) *out++ = Digit_;
    Held_ = 0;
}

std::size_t TQDecoder::Update(std::span<const std::uint8_t> input, std::uint8_t* output) {
    std::uint8_t* out = output;
    std::int64_t offset = Offset_;
    for (const std::uint8_t c : input) {
        if (Stopped_) break;
        if (Held_ > 0) {
            if (HexValueTable[c] != NoTableValue) {
                if (Held_ == 1) {
                    Digit_ = c;
                    Held_ = 2;
                } else {
                    *out++ = static_cast<std::uint8_t>(HexHighNibbleTable[Digit_] | HexValueTable[c]);
                    Held_ = 0;
                }
                ++offset;
                continue;
            }
            BadEscape(out);
            if (Stopped_) break;
        }
        if (c == '=') {
            EqAt_ = offset;
            Held_ = 1;
        } else {
            *out++ = c == '_' ? ' ' : c;
        }
        ++offset;
    }
    Offset_ = offset;
    return static_cast<std::size_t>(out - output);
}

std::size_t TQDecoder::Finish(std::uint8_t* output) {
    std::uint8_t* out = output;
    if (Held_ > 0 && !Stopped_) BadEscape(out);
    Held_ = 0;
    Offset_ = 0;
    Stopped_ = false;
    return static_cast<std::size_t>(out - output);
}

TDecodeResult QDecode(std::string_view text) {
    TQDecoder decoder;
    return DecodeWhole(decoder, text);
}

}  // namespace wrenfold::mime
