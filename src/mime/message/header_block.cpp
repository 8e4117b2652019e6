#include "mime/message/header_block.h"

#include <algorithm>

namespace wrenfold::mime {

namespace {

// A folded line keeps no more places than this for its faults' offsets;
// a fault in a later line is placed at the last line kept.
constexpr std::size_t kMaxLineStarts = 256;

bool IsSpace(char c) { return c == ' ' || c == '\t'; }
bool IsNameByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7F && c != ':';
}

}  // namespace

THeaderBlock::THeaderBlock(THeaderSink& sink, std::size_t maxFieldBytes) : Sink_(sink), MaxFieldBytes_(maxFieldBytes) {}

void THeaderBlock::Begin(std::int64_t offset) {
    Line_ = TLine::Start;
    FirstLine_ = true;
    HaveField_ = false;
    Field_.clear();
    Carried_.clear();
    LineStarts_.clear();
    LineAt_ = offset;
}

std::int64_t THeaderBlock::InputOffset(std::size_t at) const {
    std::int64_t offset = FieldAt_ + static_cast<std::int64_t>(at);
    for (const auto& [start, input] : LineStarts_) {
        if (start > at) break;
        offset = input + static_cast<std::int64_t>(at - start);
    }
    return offset;
}

void THeaderBlock::Append(std::string_view bytes) {
    const std::size_t room = MaxFieldBytes_ - std::min(MaxFieldBytes_, Field_.size());
    if (bytes.size() > room) {
        Truncated_ = true;
        bytes = bytes.substr(0, room);
    }
    Field_.append(bytes);
}

void THeaderBlock::StartLine(char first, std::int64_t offset) {
    LineAt_ = offset;
    if (IsSpace(first)) {
        if (!HaveField_) {
            Sink_.HeaderFault(offset, "a folded line with no field before it, passed over");
            Line_ = TLine::Skip;
            return;
        }
        Line_ = TLine::Value;
        if (LineStarts_.size() < kMaxLineStarts) LineStarts_.emplace_back(Field_.size(), offset);
        return;
    }
    EndField();
    Field_.clear();
    Truncated_ = false;
    FieldAt_ = offset;
    LineStarts_.assign(1, {0, offset});
    Line_ = TLine::Name;
}

void THeaderBlock::NotAField() {
    Carried_ = std::move(Field_);
    Field_.clear();
    Line_ = TLine::Ended;
    Sink_.HeaderFault(LineAt_, "the header ends without an empty line: this line begins the body");
}

// "From " before the first field is the envelope's line (mbox's, or a
// forwarded message's); anywhere else in the header it is passed over.
bool THeaderBlock::IsFromLine() const { return NameEnd_ == 4 && Field_.compare(0, 5, "From ") == 0; }

void THeaderBlock::FromLine() {
    if (FirstLine_) {
        Field_.erase(0, 5);
        Line_ = TLine::Envelope;
    } else {
        Sink_.HeaderFault(LineAt_, "a \"From \" line inside the header, passed over");
        Line_ = TLine::Skip;
    }
}

std::size_t THeaderBlock::ScanName(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == ':' && !Field_.empty()) {
            if (Line_ == TLine::Name) NameEnd_ = Field_.size();
            Field_ += ':';
            Colon_ = Field_.size();
            Line_ = TLine::Value;
            HaveField_ = true;
            Append(bytes.substr(i + 1));
            return bytes.size();
        }
        const bool name = Line_ == TLine::Name && IsNameByte(c) && Field_.size() < MaxFieldBytes_;
        const bool space = IsSpace(c) && !Field_.empty() && Field_.size() < MaxFieldBytes_;
        if (name || space) {
            if (space && Line_ == TLine::Name) {
                NameEnd_ = Field_.size();
                Line_ = TLine::NameSpace;
            }
            Field_ += c;
            continue;
        }
        if (Line_ == TLine::NameSpace && IsFromLine()) {
            FromLine();
            if (Line_ == TLine::Envelope) Append(bytes.substr(i));
            return bytes.size();
        }
        NotAField();
        return i;
    }
    return bytes.size();
}

std::size_t THeaderBlock::Content(std::string_view bytes, std::int64_t offset) {
    if (bytes.empty()) return 0;
    if (Line_ == TLine::Start) StartLine(bytes.front(), offset);
    switch (Line_) {
    case TLine::Name:
    case TLine::NameSpace: return ScanName(bytes);
    case TLine::Value:
    case TLine::Envelope: Append(bytes); return bytes.size();
    case TLine::Start:
    case TLine::Skip: return bytes.size();
    case TLine::Ended: return 0;
    }
    return bytes.size();
}

THeaderBlock::TLineEnd THeaderBlock::LineEnd() {
    const TLine line = Line_;
    if (line == TLine::NameSpace && IsFromLine()) FromLine();
    if (Line_ == TLine::Envelope) {
        Sink_.EnvelopeRead(Field_);
        Field_.clear();
    }
    FirstLine_ = false;
    if (Line_ == TLine::Start) {
        EndField();
        Line_ = TLine::Ended;
        return TLineEnd::EmptyLine;
    }
    if (Line_ == TLine::Name || Line_ == TLine::NameSpace) {
        NotAField();
        return TLineEnd::NotAField;
    }
    Line_ = TLine::Start;
    return TLineEnd::InHeader;
}

THeaderBlock::TLineEnd THeaderBlock::Finish() {
    if (Line_ == TLine::Start || Line_ == TLine::Ended) {
        EndField();
        Line_ = TLine::Ended;
        return TLineEnd::EmptyLine;
    }
    const TLineEnd end = LineEnd();
    if (end != TLineEnd::NotAField) EndField();
    Line_ = TLine::Ended;
    return end;
}

void THeaderBlock::EndField() {
    if (!HaveField_) return;
    HaveField_ = false;
    std::string_view name(Field_.data(), NameEnd_);
    std::size_t valueAt = Colon_;
    while (valueAt < Field_.size() && IsSpace(Field_[valueAt])) ++valueAt;
    if (Truncated_) {
        Sink_.HeaderFault(FieldAt_, "a header field longer than " + std::to_string(MaxFieldBytes_) +
                                        " bytes: the rest of it is left out");
    }
    Sink_.FieldRead(name, std::string_view(Field_).substr(valueAt), valueAt, *this);
}

}  // namespace wrenfold::mime
