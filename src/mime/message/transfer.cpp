#include "mime/message/transfer.h"

#include <cstring>

#include "encoding/encoding_tables.h"
#include "mime/base64.h"
#include "mime/q_encoding.h"
#include "mime/quoted_printable.h"
#include "text/ascii.h"

namespace wrenfold::mime {

namespace {

// 7bit, 8bit and binary: the bytes as they stand.
class TIdentityCoder {
public:
    static std::size_t MaxOutput(std::size_t count) { return count; }
    static constexpr std::size_t kFinishRoom = 0;
    std::size_t Update(std::span<const std::uint8_t> input, std::uint8_t* output) {
        if (!input.empty()) std::memcpy(output, input.data(), input.size());
        return input.size();
    }
    std::size_t Finish(std::uint8_t*) { return 0; }
    const TFaults& Faults() const { return Faults_; }

private:
    TFaults Faults_;
};

std::unique_ptr<TCoder> NewTransferCoder(TTransferEncoding encoding, TFaultHandler onFault) {
    switch (encoding) {
    case TTransferEncoding::Base64:
        return std::make_unique<TCoderOf<TBase64Decoder>>(TBase64Mode::Lenient, std::move(onFault));
    case TTransferEncoding::QuotedPrintable: return std::make_unique<TCoderOf<TQPDecoder>>(std::move(onFault));
    case TTransferEncoding::Identity: break;
    }
    return std::make_unique<TCoderOf<TIdentityCoder>>();
}

}  // namespace

TTransferEncoding TransferEncodingNamed(std::string_view name, bool& known) {
    known = true;
    if (text::EqualAsciiNoCase(name, "base64")) return TTransferEncoding::Base64;
    if (text::EqualAsciiNoCase(name, "quoted-printable")) return TTransferEncoding::QuotedPrintable;
    known = text::EqualAsciiNoCase(name, "7bit") || text::EqualAsciiNoCase(name, "8bit") ||
            text::EqualAsciiNoCase(name, "binary");
    return TTransferEncoding::Identity;
}

TTransferDecoder::TTransferDecoder(TTransferEncoding encoding, TTransferFaultSink onFault)
    : Encoding_(encoding), Coder_(NewTransferCoder(encoding, [sink = std::move(onFault)](const TMimeFault& fault) {
          if (sink) sink(fault.Offset, fault.Message);
          return true;
      })) {}

TTransferDecoder::~TTransferDecoder() = default;

std::size_t TTransferDecoder::MaxOutput(std::size_t count) const { return Coder_->MaxOutput(count); }

std::size_t TTransferDecoder::FinishRoom() const { return Coder_->FinishRoom(); }

std::size_t TTransferDecoder::Update(std::span<const std::uint8_t> input, std::uint8_t* output) {
    return Coder_->Update(input, output);
}

std::size_t TTransferDecoder::Finish(std::uint8_t* output) { return Coder_->Finish(output); }

std::string DecodeWordText(char encoding, std::string_view text, const TTransferFaultSink& onFault) {
    // Writers leave a B word's padding out often enough, as readers allow.
    std::string padded;
    if (encoding != 'Q' && text.find('=') == std::string_view::npos) {
        std::size_t characters = 0;
        for (const char c : text) characters += Base64DecodeTable[static_cast<unsigned char>(c)] < 64;
        if (characters % 4 >= 2) {
            padded.assign(text).append(4 - characters % 4, '=');
            text = padded;
        }
    }
    // A word is short: its first fault tells enough.
    TDecodeResult bytes = encoding == 'Q' ? QDecode(text) : Base64Decode(text, TBase64Mode::Lenient);
    if (bytes.HaveFault && onFault) onFault(bytes.Fault.Offset, bytes.Fault.Message);
    return std::move(bytes.Data);
}

}  // namespace wrenfold::mime
