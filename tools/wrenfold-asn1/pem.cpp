#include "pem.h"

#include <algorithm>
#include <cstring>

namespace wrenfold::asn1tool {

namespace {

// Longer lines are no boundary of any sensible label.
constexpr std::size_t kMaxBoundary = 128;
constexpr std::string_view kBegin = "-----BEGIN ";
constexpr std::string_view kEnd = "-----END ";
constexpr std::string_view kDashes = "-----";

// White space around a boundary is no part of it.
std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}

bool Framed(std::string_view line, std::string_view start, std::string& label) {
    line = Trimmed(line);
    if (line.size() < start.size() + kDashes.size() || line.substr(0, start.size()) != start ||
        line.substr(line.size() - kDashes.size()) != kDashes) {
        return false;
    }
    label = std::string(line.substr(start.size(), line.size() - start.size() - kDashes.size()));
    return true;
}

}  // namespace

TPemScanner::TPemScanner(TPemHandler& handler) : Handler_(handler) {}

bool TPemScanner::BeginsBlock(std::string_view line, std::string& label) const { return Framed(line, kBegin, label); }

void TPemScanner::Update(std::span<const std::uint8_t> bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (State_ == TState::LineStart) {
            LineOffset_ = Offset_;
            Line_.clear();
            // In a block a line that starts with "-" can only be its END.
            const bool boundary = !InBlock_ || bytes[pos] == '-';
            State_ = boundary ? TState::BoundaryLine : DecodeFailed_ ? TState::SkipBody : TState::Body;
        }
        const void* found = std::memchr(bytes.data() + pos, '\n', bytes.size() - pos);
        const std::size_t lineEnd =
            found == nullptr ? bytes.size()
                             : static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes.data());
        const bool ended = found != nullptr;
        if (State_ == TState::BoundaryLine) {
            const std::size_t room = kMaxBoundary + 1 - std::min(kMaxBoundary + 1, Line_.size());
            Line_.append(reinterpret_cast<const char*>(bytes.data() + pos), std::min(room, lineEnd - pos));
        }
        // A body line goes to the decoder with its line break.
        const std::size_t next = ended ? lineEnd + 1 : lineEnd;
        if (State_ == TState::Body) Decode(bytes.subspan(pos, next - pos));
        Offset_ += next - pos;
        pos = next;
        if (!ended) return;
        if (State_ == TState::BoundaryLine) {
            EndLine();
        } else {
            State_ = TState::LineStart;
        }
    }
}

void TPemScanner::EndLine() {
    State_ = TState::LineStart;
    if (Line_.size() > kMaxBoundary) Line_.clear();
    std::string label;
    if (!InBlock_) {
        if (!BeginsBlock(Line_, label)) return;
        InBlock_ = true;
        ++Blocks_;
        Label_ = label;
        BlockOffset_ = LineOffset_;
        BodyOffset_ = Offset_;
        DecodeFailed_ = false;
        // The fault is told after the bytes decoded before it.
        Decoder_ =
            std::make_unique<mime::TBase64Decoder>(mime::TBase64Mode::Lenient, [this](const mime::TMimeFault& f) {
                PendingFault_ = f;
                HavePendingFault_ = true;
                return false;
            });
        Handler_.BeginBlock(Label_);
        return;
    }
    if (!Framed(Line_, kEnd, label)) {
        BlockFault(LineOffset_, "a line in a PEM block that is neither base64 nor its END line");
        return;
    }
    if (!DecodeFailed_) {
        // The body's lines were all handed on; the END line is not base64.
        Decoded_.resize(mime::TBase64Decoder::kFinishRoom);
        const std::size_t made = Decoder_->Finish(Decoded_.data());
        if (made > 0) Handler_.Data({Decoded_.data(), made});
        TellPendingFault();
    }
    InBlock_ = false;
    Handler_.EndBlock();
}

void TPemScanner::Decode(std::span<const std::uint8_t> bytes) {
    Decoded_.resize(mime::TBase64Decoder::MaxOutput(bytes.size()));
    const std::size_t made = Decoder_->Update(bytes, Decoded_.data());
    if (made > 0) Handler_.Data({Decoded_.data(), made});
    TellPendingFault();
}

void TPemScanner::TellPendingFault() {
    if (!HavePendingFault_) return;
    HavePendingFault_ = false;
    BlockFault(BodyOffset_ + static_cast<std::uint64_t>(PendingFault_.Offset), PendingFault_.Message);
}

void TPemScanner::BlockFault(std::uint64_t offset, const std::string& message) {
    if (DecodeFailed_) return;
    DecodeFailed_ = true;
    if (State_ == TState::Body) State_ = TState::SkipBody;
    Handler_.Fault(offset, message);
}

void TPemScanner::Finish() {
    if (State_ == TState::BoundaryLine) EndLine();
    if (InBlock_) {
        BlockFault(BlockOffset_, "the input ends inside the PEM block that begins here, before its END line");
        InBlock_ = false;
        Handler_.EndBlock();
    }
}

}  // namespace wrenfold::asn1tool
