#include "mime/message/reader.h"

#include <optional>
#include <vector>

#include "mime/coder.h"
#include "mime/message/body.h"
#include "mime/message/charsets.h"
#include "mime/message/field_value.h"
#include "mime/message/header_block.h"
#include "mime/message/line_scanner.h"
#include "mime/message/mime_fields.h"

namespace wrenfold::mime {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// The number of the `index`th part (from 1) of the multipart `parent`.
std::string ChildNumber(const std::string& parent, int index) {
    const std::string n = std::to_string(index);
    if (parent == "TEXT") return n;
    if (parent.size() > 5 && parent.compare(parent.size() - 5, 5, ".TEXT") == 0) {
        return parent.substr(0, parent.size() - 4) + n;
    }
    return parent + "." + n;
}

// mboxrd's quoting: ">From ", ">>From ", ...
bool IsQuotedFrom(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && line[i] == '>') ++i;
    return i > 0 && line.substr(i).starts_with("From ");
}

std::size_t Capacity(const TEntity& e) {
    std::size_t n = e.Number.capacity() + e.Type.capacity() + e.Charset.capacity() + e.Encoding.capacity() +
                    e.Disposition.capacity() + e.Filename.capacity() + e.Boundary.capacity() + e.Envelope.capacity();
    for (const auto* list : {&e.TypeParameters, &e.DispositionParameters}) {
        n += list->capacity() * sizeof(TParameter);
        for (const TParameter& p : *list) {
            n += p.Name.capacity() + p.Value.capacity() + p.Charset.capacity() + p.Language.capacity();
        }
    }
    return n;
}

// In this file's unnamed namespace, so that nothing of it is exported with
// the reader.
class TReaderCore : public TLineSink, public THeaderSink {
public:
    TReaderCore(TMessageEvents& events, TReaderOptions options);

    void Feed(std::span<const std::uint8_t> bytes) { Scanner_.Feed(bytes); }
    void Finish();
    std::size_t MemoryInUse() const;

    bool WantWholeLine(std::uint8_t first) override;
    void WholeLine(std::string_view content, std::string_view eol, std::int64_t offset) override;
    void Content(std::string_view bytes, std::int64_t offset) override;
    void LineEnd(std::string_view eol, std::int64_t offset) override;
    bool TakesRuns(std::string_view& stops) override;
    void Lines(std::string_view bytes, std::int64_t offset) override;

    void FieldRead(std::string_view name, std::string_view value, std::size_t valueAt,
                   const THeaderBlock& block) override;
    void EnvelopeRead(std::string_view envelope) override { Frames_.back().Entity.Envelope = std::string(envelope); }
    void HeaderFault(std::int64_t offset, std::string message) override { Report(offset, std::move(message)); }

private:
    enum class TState : std::uint8_t { Header, Body, Preamble, Parts, Epilogue, Inner };
    struct TFrame {
        TEntity Entity;
        TState State = TState::Header;
        bool Closed = false;  // a multipart's closing boundary has been read
    };
    struct TBoundary {
        std::size_t Frame;
        bool Close;
    };

    void Report(std::int64_t offset, std::string message, std::int64_t bodyOffset = -1);
    void EnsureMessage(std::int64_t offset);
    void BeginMessage(std::int64_t offset, std::int64_t headerAt, std::string_view envelope);
    void EndMessage(std::int64_t end, bool keepLineBreak);
    void PushChild(std::string number, bool isMessage, std::int64_t offset);
    void HeaderDone(std::int64_t bodyOffset);
    void EndTop(std::int64_t end);
    void EndFrames(std::size_t keep, std::int64_t end);
    void Deliver(std::string_view bytes, std::int64_t offset);
    void FlushLineBreak();
    void Ordinary(std::string_view content, std::string_view eol, std::int64_t offset);
    void CarryToBody(std::int64_t* lineEnd, std::string_view eol);
    std::optional<TBoundary> MatchBoundary(std::string_view line) const;
    void Boundary(const TBoundary& boundary, std::int64_t next, std::int64_t offset);
    void Separator(std::string_view envelope, std::string_view eol, std::int64_t offset);
    bool InOpenPart() const;
    bool DoubleBoundary(std::size_t multipart, std::int64_t offset);

    TMessageEvents& Events_;
    TReaderOptions Options_;
    TFallback Fallback_;
    TLineScanner Scanner_;
    THeaderBlock Header_;
    TMimeFields Fields_;
    TBodyPipeline Body_;
    std::vector<TFrame> Frames_;
    int OpenMultiparts_ = 0;
    bool InMessage_ = false;
    std::int64_t MessageIndex_ = 0;
    // The line break of the last line, held until the next line shows that
    // it is no boundary's: the break before a boundary is the boundary's.
    char LineBreak_[2] = {};
    std::size_t LineBreakSize_ = 0;
    std::int64_t LineBreakAt_ = 0;
    bool LineBreakEndsEmpty_ = false;  // the held break ends an empty line
    bool LineHasContent_ = false;
};

TReaderCore::TReaderCore(TMessageEvents& events, TReaderOptions options)
    : Events_(events),
      Options_(std::move(options)),
      Scanner_(*this, TMessageReader::kMaxWholeLine),
      Header_(*this, Options_.MaxFieldBytes),
      Body_(events, [this](std::int64_t offset, std::int64_t bodyOffset, std::string message) {
          Report(offset, std::move(message), bodyOffset);
      }) {
    RequireEncodingTables();
    Fallback_.Key = MessageCharsetKey(Options_.Fallback);
    Fallback_.Name = Options_.Fallback;
    if (Options_.MaxDepth < 0) Options_.MaxDepth = 0;
    Frames_.reserve(static_cast<std::size_t>(Options_.MaxDepth) + 2);
}

void TReaderCore::Report(std::int64_t offset, std::string message, std::int64_t bodyOffset) {
    TMessageFault fault;
    fault.Offset = offset;
    fault.BodyOffset = bodyOffset;
    fault.Message = std::move(message);
    if (!Frames_.empty()) {
        fault.Number = Frames_.back().Entity.Number;
        ++Frames_.back().Entity.Faults;
    }
    Events_.Fault(fault);
}

void TReaderCore::EnsureMessage(std::int64_t offset) {
    if (InMessage_) return;
    BeginMessage(offset, offset, {});
    if (Options_.Mbox) Report(offset, "the mailbox does not begin with a \"From \" line");
}

void TReaderCore::BeginMessage(std::int64_t offset, std::int64_t headerAt, std::string_view envelope) {
    InMessage_ = true;
    ++MessageIndex_;
    Events_.MessageBegin(MessageIndex_, offset, envelope);
    PushChild("HEADER", true, headerAt);
}

void TReaderCore::PushChild(std::string number, bool isMessage, std::int64_t offset) {
    TFrame frame;
    frame.Entity.Number = std::move(number);
    frame.Entity.Depth = Frames_.empty() ? 0 : Frames_.back().Entity.Depth + 1;
    frame.Entity.MessageIndex = MessageIndex_;
    frame.Entity.IsMessage = isMessage;
    frame.Entity.HeaderOffset = offset;
    Frames_.push_back(std::move(frame));
    Header_.Begin(offset);
    Fields_.Begin();
}

void TReaderCore::EndMessage(std::int64_t end, bool keepLineBreak) {
    if (keepLineBreak) {
        FlushLineBreak();
    } else if (LineBreakSize_ > 0) {
        end = LineBreakAt_;
        LineBreakSize_ = 0;
    }
    EndFrames(0, end);
    Events_.MessageEnd(MessageIndex_, end);
    InMessage_ = false;
}

void TReaderCore::Finish() {
    const std::int64_t end = Scanner_.Offset();
    Scanner_.Finish();
    // Any input, the empty one too, is a message; an mbox holds none.
    if (!Options_.Mbox) EnsureMessage(0);
    // As Python reads it: the last line break of a part whose multipart
    // never closes belongs to the boundary that is missing.
    if (InMessage_) EndMessage(end, !InOpenPart() && !(Options_.Mbox && LineBreakEndsEmpty_));
    MessageIndex_ = 0;
    LineHasContent_ = false;
}

bool TReaderCore::InOpenPart() const {
    for (std::size_t i = Frames_.size(); i-- > 0;) {
        const TFrame& frame = Frames_[i];
        if (frame.Entity.Kind == TEntityKind::Multipart && frame.State != TState::Header && !frame.Closed) {
            return frame.Entity.Children > 0;
        }
    }
    return false;
}

std::size_t TReaderCore::MemoryInUse() const {
    std::size_t n = Scanner_.MemoryInUse() + Header_.MemoryInUse() + Body_.MemoryInUse();
    n += Frames_.capacity() * sizeof(TFrame);
    for (const TFrame& frame : Frames_) n += Capacity(frame.Entity);
    return n;
}

void TReaderCore::HeaderDone(std::int64_t bodyOffset) {
    TFrame& top = Frames_.back();
    TEntity& entity = top.Entity;
    const bool inDigest = Frames_.size() > 1 && Frames_[Frames_.size() - 2].Entity.Type == "multipart/digest";
    std::vector<TMimeFields::TFault> faults;
    Fields_.Settle(entity, inDigest ? "message/rfc822" : "text/plain", faults);
    for (TMimeFields::TFault& fault : faults) Report(fault.Offset, std::move(fault.Message));
    if (entity.Kind != TEntityKind::Leaf && entity.Depth >= Options_.MaxDepth) {
        Report(entity.HeaderOffset,
               "nested more than " + std::to_string(Options_.MaxDepth) + " deep: the body is read as one part");
        entity.Kind = TEntityKind::Leaf;
    }
    if (entity.IsMessage) {
        // A message's body is its TEXT when it holds parts, else its part 1.
        const std::string base = entity.Number == "HEADER" ? "" : entity.Number.substr(0, entity.Number.size() - 7);
        const std::string text = entity.Kind == TEntityKind::Multipart ? "TEXT" : "1";
        entity.Number = base.empty() ? text : base + "." + text;
    }
    entity.BodyOffset = bodyOffset;
    const TBodyWanted wanted = Events_.HeaderEnd(entity);
    switch (entity.Kind) {
    case TEntityKind::Leaf:
        top.State = TState::Body;
        Body_.Begin(entity, wanted, Fallback_);
        break;
    case TEntityKind::Multipart:
        top.State = TState::Preamble;
        ++OpenMultiparts_;
        break;
    case TEntityKind::Message:
        top.State = TState::Inner;
        PushChild(entity.Number + ".HEADER", true, bodyOffset);
        break;
    }
}

void TReaderCore::EndTop(std::int64_t end) {
    TFrame& top = Frames_.back();
    switch (top.State) {
    case TState::Header:
        // A header that a boundary or the end cuts short: the entity has no
        // body, or only the line that was no field.
        if (Header_.Finish() == THeaderBlock::TLineEnd::NotAField) {
            CarryToBody(nullptr, {});
        } else {
            HeaderDone(end);
        }
        return;
    case TState::Body: top.Entity.DecodedSize = Body_.End(); break;
    case TState::Preamble:
    case TState::Parts:
    case TState::Epilogue:
        if (!top.Closed) {
            Report(end, top.Entity.Children == 0 ? "a multipart without any part: no boundary line was found"
                                                 : "a multipart that ends without its closing boundary");
            --OpenMultiparts_;
        }
        break;
    case TState::Inner: break;
    }
    top.Entity.EndOffset = end;
    Events_.EntityEnd(top.Entity);
    Frames_.pop_back();
}

void TReaderCore::EndFrames(std::size_t keep, std::int64_t end) {
    while (Frames_.size() > keep) EndTop(end);
}

// The header ended before a line that is no field: that line, and its line
// break when there is one, are the body's.
void TReaderCore::CarryToBody(std::int64_t* lineEnd, std::string_view eol) {
    const std::string carried(Header_.Carried());
    const std::int64_t at = Header_.CarriedAt();
    HeaderDone(at);
    if (!carried.empty()) Content(carried, at);
    if (lineEnd != nullptr) LineEnd(eol, *lineEnd);
}

void TReaderCore::Deliver(std::string_view bytes, std::int64_t offset) {
    if (bytes.empty()) return;
    TFrame& top = Frames_.back();
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    switch (top.State) {
    case TState::Body: Body_.Push(bytes, offset); break;
    case TState::Preamble: Events_.Preamble(top.Entity, data); break;
    case TState::Epilogue: Events_.Epilogue(top.Entity, data); break;
    case TState::Header: Content(bytes, offset); break;
    case TState::Parts:
    case TState::Inner: break;
    }
}

void TReaderCore::FlushLineBreak() {
    if (LineBreakSize_ == 0) return;
    const std::size_t size = LineBreakSize_;
    LineBreakSize_ = 0;
    Deliver({LineBreak_, size}, LineBreakAt_);
    if (Frames_.back().State == TState::Body) Body_.LineDone();
}

void TReaderCore::Content(std::string_view bytes, std::int64_t offset) {
    if (bytes.empty()) return;
    EnsureMessage(offset);
    LineHasContent_ = true;
    if (Frames_.back().State != TState::Header) {
        FlushLineBreak();
        Deliver(bytes, offset);
        return;
    }
    const std::size_t taken = Header_.Content(bytes, offset);
    if (taken == bytes.size()) return;
    CarryToBody(nullptr, {});
    Content(bytes.substr(taken), offset + static_cast<std::int64_t>(taken));
}

void TReaderCore::LineEnd(std::string_view eol, std::int64_t offset) {
    EnsureMessage(offset);
    const bool empty = !LineHasContent_;
    LineHasContent_ = false;
    if (Frames_.back().State == TState::Header) {
        switch (Header_.LineEnd()) {
        case THeaderBlock::TLineEnd::InHeader: return;
        case THeaderBlock::TLineEnd::EmptyLine: HeaderDone(offset + static_cast<std::int64_t>(eol.size())); return;
        case THeaderBlock::TLineEnd::NotAField: CarryToBody(&offset, eol); return;
        }
    }
    FlushLineBreak();
    eol.copy(LineBreak_, sizeof LineBreak_);
    LineBreakSize_ = eol.size();
    LineBreakAt_ = offset;
    LineBreakEndsEmpty_ = empty;
}

// A leaf's body, unless its lines are told apart: a run of its lines is its
// bytes, the lines that may be boundaries or "From " lines aside.
bool TReaderCore::TakesRuns(std::string_view& stops) {
    if (!InMessage_ || Frames_.back().State != TState::Body || Body_.NeedsLines()) return false;
    static constexpr std::string_view kStops[] = {"", "-", "F>", "-F>"};
    stops = kStops[(OpenMultiparts_ > 0 ? 1 : 0) + (Options_.Mbox ? 2 : 0)];
    return true;
}

void TReaderCore::Lines(std::string_view bytes, std::int64_t offset) {
    FlushLineBreak();
    Deliver(bytes, offset);
    LineHasContent_ = false;
}

bool TReaderCore::WantWholeLine(std::uint8_t first) {
    if (Options_.Mbox && (first == 'F' || first == '>')) return true;
    return first == '-' && OpenMultiparts_ > 0;
}

void TReaderCore::Ordinary(std::string_view content, std::string_view eol, std::int64_t offset) {
    Content(content, offset);
    if (!eol.empty()) LineEnd(eol, offset + static_cast<std::int64_t>(content.size()));
}

void TReaderCore::WholeLine(std::string_view content, std::string_view eol, std::int64_t offset) {
    if (Options_.Mbox && content.starts_with("From ")) {
        Separator(content.substr(5), eol, offset);
        return;
    }
    EnsureMessage(offset);
    if (Options_.Mbox && IsQuotedFrom(content)) {
        Ordinary(content.substr(1), eol, offset + 1);
        return;
    }
    if (content.starts_with("--")) {
        if (const std::optional<TBoundary> boundary = MatchBoundary(content)) {
            Boundary(*boundary, offset + static_cast<std::int64_t>(content.size() + eol.size()), offset);
            return;
        }
    }
    Ordinary(content, eol, offset);
}

// "--" and the boundary of an open multipart, "--" after it for the last,
// and white space (RFC 2046 section 5.1.1); the innermost multipart first,
// so that an outer boundary also ends the parts inside that never closed.
std::optional<TReaderCore::TBoundary> TReaderCore::MatchBoundary(std::string_view line) const {
    for (std::size_t i = Frames_.size(); i-- > 0;) {
        const TFrame& frame = Frames_[i];
        if (frame.Entity.Kind != TEntityKind::Multipart || frame.Closed || frame.State == TState::Header) continue;
        const std::string& boundary = frame.Entity.Boundary;
        if (line.size() < 2 + boundary.size() || line.compare(2, boundary.size(), boundary) != 0) continue;
        std::string_view rest = line.substr(2 + boundary.size());
        const bool close = rest.starts_with("--");
        if (close) rest.remove_prefix(2);
        bool space = true;
        for (const char c : rest) space = space && IsSpace(c);
        if (space) return TBoundary{i, close};
    }
    return std::nullopt;
}

// A boundary line right after the one that began a part, before any line
// of it: the part between them is passed over, as Python reads it (RFC
// 2046's grammar makes no part of it). Its frame is still the top one.
bool TReaderCore::DoubleBoundary(std::size_t multipart, std::int64_t offset) {
    if (Frames_.size() != multipart + 2) return false;
    const TFrame& part = Frames_.back();
    if (part.State != TState::Header || part.Entity.HeaderOffset != offset) return false;
    Report(offset, "a boundary line again right after one: the empty part between them is passed over");
    Frames_.pop_back();
    --Frames_[multipart].Entity.Children;
    return true;
}

void TReaderCore::Boundary(const TBoundary& boundary, std::int64_t next, std::int64_t offset) {
    const std::int64_t end = LineBreakSize_ > 0 ? LineBreakAt_ : offset;
    LineBreakSize_ = 0;
    if (!boundary.Close && DoubleBoundary(boundary.Frame, offset)) {
        TFrame& multipart = Frames_[boundary.Frame];
        PushChild(ChildNumber(multipart.Entity.Number, ++multipart.Entity.Children), false, next);
        return;
    }
    EndFrames(boundary.Frame + 1, end);
    TFrame& multipart = Frames_[boundary.Frame];
    if (boundary.Close) {
        multipart.Closed = true;
        multipart.State = TState::Epilogue;
        --OpenMultiparts_;
        return;
    }
    multipart.State = TState::Parts;
    ++multipart.Entity.Children;
    PushChild(ChildNumber(multipart.Entity.Number, multipart.Entity.Children), false, next);
}

// An mbox's "From " line ends the message before it, without the empty
// line that writers put before it.
void TReaderCore::Separator(std::string_view envelope, std::string_view eol, std::int64_t offset) {
    if (InMessage_) EndMessage(offset, !LineBreakEndsEmpty_ && !InOpenPart());
    LineHasContent_ = false;
    BeginMessage(offset, offset + 5 + static_cast<std::int64_t>(envelope.size() + eol.size()), envelope);
}

void TReaderCore::FieldRead(std::string_view name, std::string_view value, std::size_t valueAt,
                            const THeaderBlock& block) {
    TEntity& entity = Frames_.back().Entity;
    THeaderField field;
    field.Name = std::string(name);
    field.Offset = block.InputOffset(0);
    std::vector<TFieldFault> faults;
    field.Value = DecodeFieldValue(value, Fallback_, faults);
    // A MIME field's faults are its parameters', read from the value as
    // written; the text shown needs no second report.
    std::vector<TFieldFault> mimeFaults;
    if (Fields_.Take(entity, name, value, field.Offset, Fallback_, mimeFaults)) faults = std::move(mimeFaults);
    for (TFieldFault& fault : faults) Report(block.InputOffset(valueAt + fault.At), std::move(fault.Message));
    Events_.Field(entity, field);
}

}  // namespace

class TMessageReader::TImpl final : public TReaderCore {
public:
    using TReaderCore::TReaderCore;
};

TMessageReader::TMessageReader(TMessageEvents& events, TReaderOptions options)
    : Impl_(std::make_unique<TImpl>(events, std::move(options))) {}

TMessageReader::~TMessageReader() = default;

void TMessageReader::Feed(std::span<const std::uint8_t> bytes) { Impl_->Feed(bytes); }

void TMessageReader::Feed(std::string_view bytes) {
    Impl_->Feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

void TMessageReader::Finish() { Impl_->Finish(); }

std::size_t TMessageReader::MemoryInUse() const { return Impl_->MemoryInUse(); }

}  // namespace wrenfold::mime
