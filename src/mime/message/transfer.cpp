#include "mime/message/transfer.h"

#include <cstring>

#include "mime/base64.h"
#include "mime/q_encoding.h"
#include "mime/quoted_printable.h"
#include "text/ascii.h"

namespace wrenfold::mime {

class TTransferDecoder::TImpl {
public:
    TImpl(TTransferEncoding encoding, const TFaultHandler& onFault) {
        if (encoding == TTransferEncoding::Base64)
            Base64_ = std::make_unique<TBase64Decoder>(TBase64Mode::Lenient, onFault);
        if (encoding == TTransferEncoding::QuotedPrintable) Qp_ = std::make_unique<TQPDecoder>(onFault);
    }
    std::unique_ptr<TBase64Decoder> Base64_;
    std::unique_ptr<TQPDecoder> Qp_;
};

TTransferEncoding TransferEncodingNamed(std::string_view name, bool& known) {
    known = true;
    if (text::EqualAsciiNoCase(name, "base64")) return TTransferEncoding::Base64;
    if (text::EqualAsciiNoCase(name, "quoted-printable")) return TTransferEncoding::QuotedPrintable;
    known = text::EqualAsciiNoCase(name, "7bit") || text::EqualAsciiNoCase(name, "8bit") ||
            text::EqualAsciiNoCase(name, "binary");
    return TTransferEncoding::Identity;
}

TTransferDecoder::TTransferDecoder(TTransferEncoding encoding, TTransferFaultSink onFault)
    : Encoding_(encoding),
      Impl_(std::make_unique<TImpl>(encoding, [sink = std::move(onFault)](const TMimeFault& fault) {
          if (sink) sink(fault.Offset, fault.Message);
          return true;
      })) {}

TTransferDecoder::~TTransferDecoder() = default;

std::size_t TTransferDecoder::MaxOutput(std::size_t count) const {
    if (Impl_->Base64_) return TBase64Decoder::MaxOutput(count);
    if (Impl_->Qp_) return TQPDecoder::MaxOutput(count);
    return count;
}

std::size_t TTransferDecoder::FinishRoom() const {
    if (Impl_->Base64_) return TBase64Decoder::kFinishRoom;
    if (Impl_->Qp_) return TQPDecoder::kFinishRoom;
    return 0;
}

std::size_t TTransferDecoder::Update(std::span<const std::uint8_t> input, std::uint8_t* output) {
    if (Impl_->Base64_) return Impl_->Base64_->Update(input, output);
    if (Impl_->Qp_) return Impl_->Qp_->Update(input, output);
    if (!input.empty()) std::memcpy(output, input.data(), input.size());
    return input.size();
}

std::size_t TTransferDecoder::Finish(std::uint8_t* output) {
    if (Impl_->Base64_) return Impl_->Base64_->Finish(output);
    if (Impl_->Qp_) return Impl_->Qp_->Finish(output);
    return 0;
}

std::string DecodeWordText(char encoding, std::string_view text, const TTransferFaultSink& onFault) {
    // A word is short: its first fault tells enough.
    TDecodeResult bytes = encoding == 'Q' ? QDecode(text) : Base64Decode(text, TBase64Mode::Lenient);
    if (bytes.HaveFault && onFault) onFault(bytes.Fault.Offset, bytes.Fault.Message);
    return std::move(bytes.Data);
}

}  // namespace wrenfold::mime
