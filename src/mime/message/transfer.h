#pragma once

// A body's transfer decoding (RFC 2045 section 6), the one place where the
// message reader meets the mail decoders: base64 and quoted-printable as
// lenient as mail needs, every fault reported with its offset and passed
// over; 7bit, 8bit and binary as they stand.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "mime/coder.h"

namespace wrenfold::mime {

enum class TTransferEncoding : std::uint8_t { Identity, Base64, QuotedPrintable };

// The encoding a Content-Transfer-Encoding value names (its case aside);
// `known` false for a name that is none of the five, read as it stands.
TTransferEncoding TransferEncodingNamed(std::string_view name, bool& known);

// A fault at `offset`, counted from 0 in the bytes fed.
using TTransferFaultSink = std::function<void(std::int64_t offset, const std::string& message)>;

class TTransferDecoder {
public:
    TTransferDecoder(TTransferEncoding encoding, TTransferFaultSink onFault);
    ~TTransferDecoder();
    TTransferDecoder(const TTransferDecoder&) = delete;
    TTransferDecoder& operator=(const TTransferDecoder&) = delete;

    TTransferEncoding Encoding() const { return Encoding_; }
    // Room that Update needs for `count` bytes, and Finish always.
    std::size_t MaxOutput(std::size_t count) const;
    std::size_t FinishRoom() const;

    // The decoded bytes of `input`, into `output`; the bytes written.
    std::size_t Update(std::span<const std::uint8_t> input, std::uint8_t* output);
    // The end of the body: what the decoder holds.
    std::size_t Finish(std::uint8_t* output);

private:
    TTransferEncoding Encoding_;
    std::unique_ptr<TCoder> Coder_;
};

// The bytes of an encoded word's text (RFC 2047 section 4): `encoding` 'B'
// (base64, its padding optional) or 'Q'; decoded as far as it goes.
std::string DecodeWordText(char encoding, std::string_view text, const TTransferFaultSink& onFault);

}  // namespace wrenfold::mime
