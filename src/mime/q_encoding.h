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

#include "mime/coder.h"

namespace wrenfold::mime {

// The byte as a word carries it, appended; one or three characters.
void AppendQEncoded(std::string& out, std::uint8_t byte);
// Its length, without making it.
int QEncodedLength(std::uint8_t byte);

// Each byte as a word carries it, a coder on the interface of coder.h:
// without a state, so pieces give what the whole does.
class TQEncoder {
public:
    TQEncoder();

    static std::size_t MaxOutput(std::size_t count) { return count * 3; }
    static constexpr std::size_t kFinishRoom = 0;

    std::size_t Update(std::span<const std::uint8_t> input, std::uint8_t* output);
    // Nothing is held: an end needs no bytes of its own.
    std::size_t Finish(std::uint8_t*) { return 0; }
    // Encoding meets no faults.
    const TFaults& Faults() const { return Faults_; }

private:
    TFaults Faults_;
};

std::string QEncode(std::string_view data);

// "_" gives a space and "=XX" in either case its byte; every other
// character stands for itself. An "=" without two hexadecimal digits is
// kept as it stands and reported (the handler's false stops decoding after
// it). A coder on the interface of coder.h.
class TQDecoder {
public:
    explicit TQDecoder(TFaultHandler onFault = {});

    static std::size_t MaxOutput(std::size_t count) { return count + kFinishRoom; }
    static constexpr std::size_t kFinishRoom = 2;

    std::size_t Update(std::span<const std::uint8_t> input, std::uint8_t* output);
    // The decoder starts afresh afterwards.
    std::size_t Finish(std::uint8_t* output);

    const TFaults& Faults() const { return Faults_; }

private:
    void BadEscape(std::uint8_t*& out);

    TFaults Faults_;
    int Held_ = 0;  // characters of an escape seen: "=" and perhaps a digit
    std::uint8_t Digit_ = 0;
    std::int64_t EqAt_ = 0;
    std::int64_t Offset_ = 0;
};

TDecodeResult QDecode(std::string_view text);

}  // namespace wrenfold::mime
