#include "asn1/reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "asn1/header.h"
#include "asn1/values.h"
#include "base/exception.h"
#include "oid/oid_names.h"

namespace wrenfold::asn1 {

namespace {

constexpr std::uint64_t kNoLimit = UINT64_MAX;

struct TOpen {
    std::uint64_t Offset;  // of its header
    std::uint64_t End;     // of its content, for a definite length
    bool Indefinite;
    std::uint64_t Limit;  // where the nearest definite length around it, its own included, ends
};

// Takes faults and forgets elements: a content is tried as a DER encoding
// with it before its elements are told.
class TTrialSink : public TAsn1Sink {
public:
    void Element(const TAsn1Element&) override {}
    void Fault(const TAsn1Fault&) override { Failed = true; }
    bool Failed = false;
};

}  // namespace

// The reading itself, apart from the public class, so that nothing of it
// is exported from the shared library.
class TReaderCore {
public:
    TReaderCore(TAsn1Sink& sink, const TAsn1Options& options, std::uint64_t base, std::uint32_t depthBase)
        : Sink_(sink), Options_(options), Base_(base), DepthBase_(depthBase) {}

    bool Update(std::span<const std::uint8_t> bytes);
    bool Finish();
    bool Stopped() const { return Stopped_; }
    std::uint64_t Offset() const { return Read_; }

private:
    std::size_t ReadHeader(std::span<const std::uint8_t> bytes);
    std::size_t BeginElement(const THeader& header, std::span<const std::uint8_t> rest);
    bool CheckPlace(const THeader& header);
    void EndOfContents(const THeader& header);
    std::size_t TakeContent(std::span<const std::uint8_t> bytes);
    void FinishPrimitive(std::span<const std::uint8_t> content, std::uint64_t cut);
    bool HoldsEncoding(std::span<const std::uint8_t> content, bool bitString);
    void ReadEncapsulated(std::span<const std::uint8_t> inner, std::uint64_t offset);
    void CloseFinished();
    void StartElement(const THeader& header, std::uint64_t offset);
    void Fatal(std::uint64_t offset, std::string message);
    std::uint32_t Depth() const { return static_cast<std::uint32_t>(Stack_.size()); }
    std::uint64_t LimitHere() const { return Stack_.empty() ? kNoLimit : Stack_.back().Limit; }
    std::string At(std::uint64_t offset) const { return "byte " + std::to_string(Base_ + offset); }
    static std::string Short(std::uint64_t missing) {
        return "the input ends " + std::to_string(missing) + (missing == 1 ? " byte" : " bytes") +
               " before the end of the element";
    }

    TAsn1Sink& Sink_;
    TAsn1Options Options_;
    std::uint64_t Base_;
    std::uint32_t DepthBase_;
    bool Stopped_ = false;
    bool Finished_ = false;
    std::uint64_t Read_ = 0;

    // Where the next header begins (or, in a content, where the element's began).
    std::uint64_t Offset_ = 0;
    std::vector<TOpen> Stack_;
    std::uint8_t Pending_[kMaxHeaderLength] = {};
    std::size_t PendingCount_ = 0;

    // The primitive whose content is arriving.
    bool InContent_ = false;
    THeader Current_;
    std::uint64_t CurrentOffset_ = 0;
    std::uint64_t Remaining_ = 0;
    std::vector<std::uint8_t> Kept_;
    std::uint64_t Cut_ = 0;

    TAsn1Element Element_;
    TDecodedValue Value_;
};

void TReaderCore::Fatal(std::uint64_t offset, std::string message) {
    Stopped_ = true;
    Sink_.Fault({Base_ + offset, std::move(message), true});
}

bool TReaderCore::Update(std::span<const std::uint8_t> bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size() && !Stopped_) {
        pos += InContent_ ? TakeContent(bytes.subspan(pos)) : ReadHeader(bytes.subspan(pos));
    }
    if (!Stopped_) Read_ += bytes.size();
    return !Stopped_;
}

// Elements whose definite length ends here are closed; one of indefinite
// length that its holder's end reaches has lost its end-of-contents.
void TReaderCore::CloseFinished() {
    while (!Stack_.empty()) {
        const TOpen& top = Stack_.back();
        if (!top.Indefinite) {
            if (Offset_ != top.End) return;
            Stack_.pop_back();
            continue;
        }
        if (Offset_ == top.Limit) {
            Fatal(top.Offset,
                  "an element of indefinite length without end-of-contents before the end of the "
                  "element that holds it");
        }
        return;
    }
}

std::size_t TReaderCore::ReadHeader(std::span<const std::uint8_t> bytes) {
    if (PendingCount_ == 0) {
        CloseFinished();
        if (Stopped_) return bytes.size();
    }
    // A header that began in an earlier piece is completed in Pending_.
    const bool pending = PendingCount_ > 0;
    std::size_t taken = 0;
    std::span<const std::uint8_t> view = bytes;
    if (pending) {
        taken = std::min(kMaxHeaderLength - PendingCount_, bytes.size());
        std::memcpy(Pending_ + PendingCount_, bytes.data(), taken);
        view = std::span<const std::uint8_t>(Pending_, PendingCount_ + taken);
    }
    THeader header;
    const THeaderResult result = ParseHeader(view, header);
    if (result.Status == THeaderStatus::Fault) {
        Fatal(Offset_, result.Fault);
        return bytes.size();
    }
    if (result.Status == THeaderStatus::NeedMore) {
        if (!pending) {
            // Fewer bytes than the longest header, or it would be whole.
            PendingCount_ = std::min(bytes.size(), kMaxHeaderLength);
            std::memcpy(Pending_, bytes.data(), PendingCount_);
        } else {
            PendingCount_ += taken;
        }
        return bytes.size();
    }
    const std::size_t used = header.HeaderLength - PendingCount_;
    PendingCount_ = 0;
    return used + BeginElement(header, bytes.subspan(used));
}

// The header fits in the elements around it, and so does the content.
bool TReaderCore::CheckPlace(const THeader& header) {
    const std::uint64_t limit = LimitHere();
    const std::uint64_t headerEnd = Offset_ + header.HeaderLength;
    const std::string holder = Stack_.empty() ? std::string() : At(Stack_.back().Offset);
    if (headerEnd > limit) {
        Fatal(Offset_, "a header that runs past the end of the element at " + holder + " that holds it");
        return false;
    }
    if (header.Indefinite && !header.Constructed) {
        Fatal(Offset_, "an indefinite length on a primitive element");
        return false;
    }
    if (!header.Indefinite && header.Length > kNoLimit - 1 - headerEnd) {
        Fatal(Offset_, "a length of " + std::to_string(header.Length) + ", past the end of any input");
        return false;
    }
    if (!header.Indefinite && headerEnd + header.Length > limit) {
        Fatal(Offset_, "a length of " + std::to_string(header.Length) + ", past the end of the element at " + holder +
                           " that holds it");
        return false;
    }
    if (Depth() >= Options_.MaxDepth - std::min(Options_.MaxDepth, DepthBase_)) {
        Fatal(Offset_, "nesting deeper than " + std::to_string(Options_.MaxDepth) + " levels");
        return false;
    }
    return true;
}

void TReaderCore::EndOfContents(const THeader& header) {
    if (header.Constructed || header.Indefinite || header.Length != 0) {
        Fatal(Offset_, "tag 0, which is for end-of-contents, with content or in the constructed form");
        return;
    }
    if (Stack_.empty() || !Stack_.back().Indefinite) {
        Fatal(Offset_, "end-of-contents outside an element of indefinite length");
        return;
    }
    StartElement(header, Offset_);
    Element_.EndOfContents = true;
    Sink_.Element(Element_);
    Stack_.pop_back();
    Offset_ += header.HeaderLength;
}

void TReaderCore::StartElement(const THeader& header, std::uint64_t offset) {
    Element_ = TAsn1Element{};
    Element_.Offset = Base_ + offset;
    Element_.Depth = DepthBase_ + Depth();
    Element_.HeaderLength = header.HeaderLength;
    Element_.Length = header.Indefinite ? 0 : header.Length;
    Element_.Indefinite = header.Indefinite;
    Element_.Class = header.Class;
    Element_.Tag = header.Tag;
    Element_.Constructed = header.Constructed;
}

std::size_t TReaderCore::BeginElement(const THeader& header, std::span<const std::uint8_t> rest) {
    if (header.Class == TAsn1Class::Universal && header.Tag == kEndOfContents) {
        EndOfContents(header);
        return 0;
    }
    if (!CheckPlace(header)) return rest.size();
    const std::uint64_t offset = Offset_;
    Offset_ += header.HeaderLength;
    const char* formFault = header.Class == TAsn1Class::Universal ? FormFault(header.Tag, header.Constructed) : nullptr;
    if (header.Constructed) {
        StartElement(header, offset);
        const std::uint64_t end = header.Indefinite ? 0 : Offset_ + header.Length;
        Stack_.push_back({offset, end, header.Indefinite, header.Indefinite ? LimitHere() : end});
        Sink_.Element(Element_);
        if (formFault != nullptr) Sink_.Fault({Base_ + offset, formFault, false});
        return 0;
    }
    Current_ = header;
    CurrentOffset_ = offset;
    if (formFault != nullptr) Value_.Fault = TValueFault{Base_ + offset, formFault};
    if (header.Length <= rest.size()) {
        // The whole content is here: read in place.
        const auto length = static_cast<std::size_t>(header.Length);
        FinishPrimitive(rest.subspan(0, length), 0);
        Offset_ += length;
        return length;
    }
    InContent_ = true;
    Remaining_ = header.Length;
    Kept_.clear();
    Cut_ = 0;
    return TakeContent(rest);
}

std::size_t TReaderCore::TakeContent(std::span<const std::uint8_t> bytes) {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(Remaining_, bytes.size()));
    const std::size_t room = Options_.ValueLimit - std::min(Options_.ValueLimit, Kept_.size());
    const std::size_t keep = std::min(room, take);
    Kept_.insert(Kept_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
    Cut_ += take - keep;
    Remaining_ -= take;
    if (Remaining_ == 0) {
        InContent_ = false;
        FinishPrimitive(Kept_, Cut_);
        Offset_ += Current_.Length;
        // A long value's room is not kept for the rest of the input.
        if (Kept_.capacity() > 4096) std::vector<std::uint8_t>().swap(Kept_);
    }
    return take;
}

void TReaderCore::FinishPrimitive(std::span<const std::uint8_t> content, std::uint64_t cut) {
    if (cut == 0 && content.size() > Options_.ValueLimit) {
        cut = content.size() - Options_.ValueLimit;
        content = content.subspan(0, Options_.ValueLimit);
    }
    const std::uint64_t contentOffset = Base_ + CurrentOffset_ + Current_.HeaderLength;
    std::optional<TValueFault> formFault = std::move(Value_.Fault);
    DecodeValue(Current_.Class, Current_.Tag, content, contentOffset, cut != 0, Value_);
    if (formFault) Value_.Fault = std::move(formFault);
    StartElement(Current_, CurrentOffset_);
    Element_.ValueCut = cut;
    const bool bitString = Current_.Tag == kBitString;
    const bool encapsulates = Options_.ReadEncapsulated && cut == 0 && !Value_.Fault &&
                              Current_.Class == TAsn1Class::Universal && (bitString || Current_.Tag == kOctetString) &&
                              HoldsEncoding(content, bitString);
    Element_.Encapsulates = encapsulates;
    Element_.Kind = encapsulates ? TAsn1ValueKind::None : Value_.Kind;
    if (!encapsulates) Element_.Value = Value_.Text;
    Element_.Name = Value_.Name;
    Element_.UnusedBits = Value_.UnusedBits;
    Sink_.Element(Element_);
    if (Value_.Fault) Sink_.Fault({Value_.Fault->Offset, std::move(Value_.Fault->Message), false});
    Value_.Fault.reset();
    if (encapsulates) ReadEncapsulated(bitString ? content.subspan(1) : content, contentOffset + (bitString ? 1 : 0));
}

// One element that fills the content and reads without any fault: for a
// BIT STRING, whose bits are often a key or a signature, a constructed one;
// for an OCTET STRING a universal one or a constructed one.
bool TReaderCore::HoldsEncoding(std::span<const std::uint8_t> content, bool bitString) {
    if (bitString) {
        if (content.empty() || content[0] != 0) return false;
        content = content.subspan(1);
    }
    THeader inner;
    if (ParseHeader(content, inner).Status != THeaderStatus::Complete || inner.Indefinite) return false;
    if (inner.HeaderLength + inner.Length != content.size()) return false;
    if (!inner.Constructed && (bitString || inner.Class != TAsn1Class::Universal)) return false;
    if (DepthBase_ + Depth() + 1 >= Options_.MaxDepth) return false;
    TTrialSink trial;
    TAsn1Options options = Options_;
    options.ReadEncapsulated = false;
    TReaderCore reader(trial, options, 0, DepthBase_ + Depth() + 1);
    reader.Update(content);
    reader.Finish();
    return !trial.Failed;
}

void TReaderCore::ReadEncapsulated(std::span<const std::uint8_t> inner, std::uint64_t offset) {
    TReaderCore reader(Sink_, Options_, offset, DepthBase_ + Depth() + 1);
    reader.Update(inner);
    reader.Finish();
}

bool TReaderCore::Finish() {
    if (Stopped_ || Finished_) return !Stopped_;
    Finished_ = true;
    if (PendingCount_ > 0) {
        Fatal(Offset_, "the input ends inside the header of an element");
        return false;
    }
    if (InContent_) {
        Fatal(CurrentOffset_, Short(Remaining_));
        return false;
    }
    CloseFinished();
    if (Stopped_) return false;
    if (!Stack_.empty()) {
        const TOpen& top = Stack_.back();
        Fatal(top.Offset, top.Indefinite ? std::string("the input ends before the end-of-contents of the element")
                                         : Short(top.End - Offset_));
        return false;
    }
    return true;
}

class TAsn1Reader::TImpl {
public:
    TImpl(TAsn1Sink& sink, const TAsn1Options& options) : Core(sink, options, 0, 0) {}
    TReaderCore Core;
};

TAsn1Reader::TAsn1Reader(TAsn1Sink& sink, const TAsn1Options& options) {
    // An OID that the catalog does not name is looked up in the system's
    // table; before Initialize that would say "no name" of every one.
    if (OidToName == nullptr) {
        throw Exception(
            "wrenfold::asn1::TAsn1Reader: the library is not initialized; call wrenfold::Initialize() first");
    }
    Impl_ = std::make_unique<TImpl>(sink, options);
}

TAsn1Reader::~TAsn1Reader() = default;

bool TAsn1Reader::Update(std::span<const std::uint8_t> bytes) { return Impl_->Core.Update(bytes); }
bool TAsn1Reader::Finish() { return Impl_->Core.Finish(); }
bool TAsn1Reader::Stopped() const { return Impl_->Core.Stopped(); }
std::uint64_t TAsn1Reader::Offset() const { return Impl_->Core.Offset(); }

bool ReadAsn1(std::span<const std::uint8_t> bytes, TAsn1Sink& sink, const TAsn1Options& options) {
    TAsn1Reader reader(sink, options);
    reader.Update(bytes);
    return reader.Finish();
}

}  // namespace wrenfold::asn1
