#include "mime/message/body.h"

#include "mime/message/charsets.h"

namespace wrenfold::mime {

namespace {

// Bytes gathered before the decoder runs: enough for its block loops, small
// enough to stay in the cache.
constexpr std::size_t kRun = 16 * 1024;

}  // namespace

TBodyPipeline::TBodyPipeline(TMessageEvents& events, TBodyFaultSink onFault)
    : Events_(events), OnFault_(std::move(onFault)) {}

TBodyPipeline::~TBodyPipeline() = default;

void TBodyPipeline::Begin(const TEntity& entity, TBodyWanted wanted, const TFallback& fallback) {
    Entity_ = &entity;
    Wanted_ = wanted;
    Run_.clear();
    MarkCount_ = 0;
    Fed_ = 0;
    DecodedSize_ = 0;
    TextDecoder_.reset();
    Decoder_.reset();
    if (wanted == TBodyWanted::None) return;
    bool known = true;
    const TTransferEncoding encoding = TransferEncodingNamed(entity.Encoding, known);
    Decoder_ = std::make_unique<TTransferDecoder>(
        encoding, [this](std::int64_t offset, const std::string& message) { OnFault_(FedAt(offset), -1, message); });
    if (encoding != TTransferEncoding::Identity &&
        Decoded_.size() < Decoder_->MaxOutput(kRun) + Decoder_->FinishRoom()) {
        Decoded_.resize(Decoder_->MaxOutput(kRun) + Decoder_->FinishRoom());
    }
    if (wanted != TBodyWanted::Text) return;
    // An unknown charset was reported with its header; its text is a guess.
    const TCharsetChoice choice = ChooseCharset(entity.Charset);
    TextDecoder_ = std::make_unique<TTextDecoder>(
        choice, fallback.Key, fallback.Name,
        [this](std::int64_t offset, std::string message) { OnFault_(DecodedAt(offset), offset, std::move(message)); });
}

void TBodyPipeline::Push(std::string_view bytes, std::int64_t offset) {
    if (Wanted_ == TBodyWanted::None || bytes.empty()) return;
    if (!Run_.empty() && offset != RunAt_ + static_cast<std::int64_t>(Run_.size())) Flush();
    while (!bytes.empty()) {
        if (Run_.empty() && bytes.size() >= kRun) {
            Process(bytes.substr(0, kRun), offset);
            bytes.remove_prefix(kRun);
            offset += static_cast<std::int64_t>(kRun);
            continue;
        }
        if (Run_.empty()) RunAt_ = offset;
        const std::size_t take = std::min(bytes.size(), kRun - Run_.size());
        Run_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        offset += static_cast<std::int64_t>(take);
        if (Run_.size() == kRun) Flush();
    }
}

bool TBodyPipeline::NeedsLines() const { return TextDecoder_ && Decoder_->Encoding() != TTransferEncoding::Identity; }

void TBodyPipeline::LineDone() {
    if (NeedsLines()) Flush();
}

void TBodyPipeline::Flush() {
    if (Run_.empty()) return;
    Process(Run_, RunAt_);
    Run_.clear();
}

void TBodyPipeline::Process(std::string_view raw, std::int64_t offset) {
    Marks_[MarkCount_++ % Marks_.size()] = {Fed_, DecodedSize_, offset};
    const auto* in = reinterpret_cast<const std::uint8_t*>(raw.data());
    Fed_ += static_cast<std::int64_t>(raw.size());
    if (Decoder_->Encoding() == TTransferEncoding::Identity) {
        Deliver(in, raw.size(), false);
        return;
    }
    auto* out = reinterpret_cast<std::uint8_t*>(Decoded_.data());
    Deliver(out, Decoder_->Update({in, raw.size()}, out), false);
}

void TBodyPipeline::Deliver(const std::uint8_t* data, std::size_t size, bool last) {
    DecodedSize_ += static_cast<std::int64_t>(size);
    if (!TextDecoder_) {
        if (size > 0) Events_.Body(*Entity_, {data, size});
        return;
    }
    Text_.clear();
    TextDecoder_->Update({data, size}, last, Text_);
    if (!Text_.empty()) Events_.Body(*Entity_, {reinterpret_cast<const std::uint8_t*>(Text_.data()), Text_.size()});
}

std::int64_t TBodyPipeline::End() {
    if (Wanted_ == TBodyWanted::None) return -1;
    Flush();
    auto* out = reinterpret_cast<std::uint8_t*>(Decoded_.data());
    const std::size_t size = Decoder_->Encoding() == TTransferEncoding::Identity ? 0 : Decoder_->Finish(out);
    Deliver(out, size, true);
    Wanted_ = TBodyWanted::None;
    return DecodedSize_;
}

const TBodyPipeline::TMark& TBodyPipeline::MarkFor(std::int64_t position, bool decoded) const {
    const std::size_t kept = std::min(MarkCount_, Marks_.size());
    const TMark* best = &Marks_[(MarkCount_ - kept) % Marks_.size()];
    for (std::size_t i = MarkCount_ - kept; i < MarkCount_; ++i) {
        const TMark& mark = Marks_[i % Marks_.size()];
        if ((decoded ? mark.Decoded : mark.Fed) <= position) best = &mark;
    }
    return *best;
}

std::int64_t TBodyPipeline::FedAt(std::int64_t fed) const {
    if (MarkCount_ == 0) return Entity_->BodyOffset;
    const TMark& mark = MarkFor(fed, false);
    return mark.At + std::max<std::int64_t>(0, fed - mark.Fed);
}

std::int64_t TBodyPipeline::DecodedAt(std::int64_t decoded) const {
    if (MarkCount_ == 0) return Entity_->BodyOffset;
    const TMark& mark = MarkFor(decoded, true);
    if (Decoder_->Encoding() != TTransferEncoding::Identity) return mark.At;
    return mark.At + std::max<std::int64_t>(0, decoded - mark.Decoded);
}

}  // namespace wrenfold::mime
