#pragma once

// The "Q" encoding of header words (RFC 2047, section 4.2) on the load-time
// QEncodeTable and the hexadecimal tables: "_" for a space, "=XX" for every
// byte that a word in any place of a header may not carry as it is (only
// letters, digits and ! * + - / stand for themselves there).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "mime/fault.h"

namespace wrenfold::mime {

// The byte as a word carries it, appended; one or three characters.
void AppendQEncoded(std::string& out, std::uint8_t byte);
// Its length, without making it.
int QEncodedLength(std::uint8_t byte);

std::string QEncode(std::string_view data);

// "_" gives a space and "=XX" in either case its byte; every other
// character stands for itself. An "=" without two hexadecimal digits is
// kept as it stands and reported. Streaming over blocks, as in base64.h.
class TQDecoder {
public:
    explicit TQDecoder(TFaultHandler onFault = {});

    static std::size_t MaxOutput(std::size_t count) { return count + kFinishRoom; }
    static constexpr std::size_t kFinishRoom = 2;

    std::size_t Update(std::span<const std::uint8_t> input, std::uint8_t* output);
    // The decoder starts afresh afterwards.
    std::size_t Finish(std::uint8_t* output);

    std::int64_t Faults() const { return Faults_; }
    // Stopped by the handler: the rest of that call's input is not read.
    bool Stopped() const { return Stopped_; }
    const TMimeFault& FirstFault() const { return First_; }

private:
    void BadEscape(std::uint8_t*& out);

    TFaultHandler OnFault_;
    int Held_ = 0;  // characters of an escape seen: "=" and perhaps a digit
    std::uint8_t Digit_ = 0;
    std::int64_t EqAt_ = 0;
    std::int64_t Offset_ = 0;
    std::int64_t Faults_ = 0;
    bool Stopped_ = false;
    TMimeFault First_;
};

TDecodeResult QDecode(std::string_view text);

}  // namespace wrenfold::mime
