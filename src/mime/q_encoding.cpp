#include "mime/q_encoding.h"

#include <cstring>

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

// The byte as a word carries it, at `out`; gives the end of it.
std::uint8_t* PutQEncoded(std::uint8_t* out, std::uint8_t byte) {
    if (byte == ' ') {
        *out = '_';
        return out + 1;
    }
    const TEncodedByte& entry = QEncodeTable[byte];
    if (entry.Len == 3 || StandsForItself(byte)) {
        std::memcpy(out, entry.Text, static_cast<std::size_t>(entry.Len));
        return out + entry.Len;
    }
    // The table lets CR, LF and the punctuation of a header's structure
    // stand for themselves, which a word in a phrase may not.
    out[0] = '=';
    out[1] = static_cast<std::uint8_t>(kUpperHex[byte >> 4]);
    out[2] = static_cast<std::uint8_t>(kUpperHex[byte & 15]);
    return out + 3;
}

}  // namespace

int QEncodedLength(std::uint8_t byte) { return byte == ' ' || StandsForItself(byte) ? 1 : 3; }

void AppendQEncoded(std::string& out, std::uint8_t byte) {
    std::uint8_t text[3];
    const std::uint8_t* end = PutQEncoded(text, byte);
    out.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(end - text));
}

TQEncoder::TQEncoder() { RequireEncodingTables(); }

std::size_t TQEncoder::Update(std::span<const std::uint8_t> input, std::uint8_t* output) {
    std::uint8_t* out = output;
    for (const std::uint8_t byte : input) out = PutQEncoded(out, byte);
    return static_cast<std::size_t>(out - output);
}

std::string QEncode(std::string_view data) {
    TQEncoder encoder;
    return RunWhole(encoder, data);
}

TQDecoder::TQDecoder(TFaultHandler onFault) : Faults_(std::move(onFault)) { RequireEncodingTables(); }

void TQDecoder::BadEscape(std::uint8_t*& out) {
    Faults_.Report({EqAt_, "\"=\" is not followed by two hexadecimal digits", TFaultOutcome::Kept});
    *out++ = '=';
    if (Held_ == 2) *out++ = Digit_;
    Held_ = 0;
}

std::size_t TQDecoder::Update(std::span<const std::uint8_t> input, std::uint8_t* output) {
    std::uint8_t* out = output;
    std::int64_t offset = Offset_;
    Faults_.Begin();
    for (const std::uint8_t c : input) {
        if (Faults_.Stopped()) break;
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
            if (Faults_.Stopped()) break;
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
    Faults_.Begin();
    if (Held_ > 0 && !Faults_.Stopped()) BadEscape(out);
    Held_ = 0;
    Offset_ = 0;
    Faults_.End();
    return static_cast<std::size_t>(out - output);
}

TDecodeResult QDecode(std::string_view text) {
    TQDecoder decoder;
    return DecodeWhole(decoder, text);
}

}  // namespace wrenfold::mime
