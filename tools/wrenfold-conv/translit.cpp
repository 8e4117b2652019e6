#include "translit.h"

#include <algorithm>
#include <iterator>

#include "charset/standard.h"
#include "charset/standard/codec.h"
#include "charset/standard/utf8.h"
#include "text/utf.h"

namespace wrenfold::conv {

namespace {

#include "translit_table.inc"

constexpr std::size_t kOutBlock = 64 * 1024;

void AppendUtf8(std::string& out, char32_t codePoint) {
    std::uint8_t bytes[standard::kUtf8MaxLength];
    const std::size_t n = standard::EncodeUtf8Point(codePoint, bytes);
    out.append(reinterpret_cast<const char*>(bytes), n);
}

}  // namespace

std::u32string Transliterate(char32_t codePoint, const std::function<bool(char32_t)>& holds) {
    const auto* entry = std::lower_bound(std::begin(kTranslitEntries), std::end(kTranslitEntries), codePoint,
                                         [](const TTranslitEntry& e, char32_t cp) { return e.CodePoint < cp; });
    if (entry != std::end(kTranslitEntries) && entry->CodePoint == codePoint) {
        for (std::size_t i = entry->First; i < std::size_t{entry->First} + entry->Count; ++i) {
            const TTranslitAlternative& a = kTranslitAlternatives[i];
            const std::u32string_view replacement(kTranslitPool + a.Offset, a.Length);
            if (std::all_of(replacement.begin(), replacement.end(), holds)) return std::u32string(replacement);
        }
    }
    return holds(U'?') ? std::u32string(U"?") : std::u32string();
}

std::string_view TranslitSource() { return kTranslitGlibc; }

TTranslitStream::TTranslitStream(TStream& output, const std::string& to)
    : Output_(output),
      ToTarget_(TBulkConverter::Create("utf-8", to, TCharsetFamily::Standard)),
      Probe_(NewStandardWriter(to)),
      Writer_(dynamic_cast<const standard::TStandardWriter*>(Probe_.get())),
      Out_(kOutBlock) {}

TTranslitStream::~TTranslitStream() = default;

bool TTranslitStream::Holds(char32_t codePoint) { return Writer_ == nullptr || Writer_->CanEncodePoint(codePoint); }

// Through the converter to the target, which fails on nothing that it is
// given here; a failure all the same is passed over.
bool TTranslitStream::Pass(std::span<const std::uint8_t> text, bool last) {
    for (;;) {
        const TBulkStep step = ToTarget_->Convert(text, Out_, last);
        if (step.Produced > 0 && !Refused_) {
            Refused_ = Output_.Write(Out_.data(), static_cast<std::int32_t>(step.Produced)) == 0;
        }
        text = text.subspan(step.Consumed);
        if (step.Status == TBulkStatus::Done) return !Refused_;
    }
}

std::int32_t TTranslitStream::Write(const void* buffer, std::int32_t count) {
    if (count <= 0) return 0;
    Carry_.append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
    Filtered_.clear();
    std::size_t at = 0;
    while (at < Carry_.size()) {
        const auto byte = static_cast<std::uint8_t>(Carry_[at]);
        if (byte < 0x80 && Holds(byte)) {
            Filtered_.push_back(static_cast<char>(byte));
            ++at;
            continue;
        }
        const text::Utf8Step step = text::DecodeUtf8CodePoint(std::string_view(Carry_).substr(at));
        // What the writer before gives is well-formed: an error is a
        // sequence that the next piece completes (at most three bytes).
        if (step.Error != text::UtfError::None && Carry_.size() - at < 4) break;
        if (step.Error != text::UtfError::None) {
            ++at;
            continue;
        }
        if (Holds(step.CodePoint)) {
            Filtered_.append(Carry_, at, step.Length);
        } else {
            for (const char32_t cp : Transliterate(step.CodePoint, [this](char32_t c) { return Holds(c); })) {
                AppendUtf8(Filtered_, cp);
            }
        }
        at += step.Length;
    }
    Carry_.erase(0, at);
    const bool passed =
        Pass(std::span(reinterpret_cast<const std::uint8_t*>(Filtered_.data()), Filtered_.size()), false);
    return passed ? count : 0;
}

std::int32_t TTranslitStream::Read(void* /*buffer*/, std::int32_t /*count*/) { return 0; }

std::int32_t TTranslitStream::Seek(std::int32_t /*offset*/, TSeekOrigin /*origin*/) { return 0; }

bool TTranslitStream::Finish() {
    if (!Pass({}, true)) return false;
    const std::size_t flushed = ToTarget_->Flush(Out_);
    if (flushed > 0 && !Refused_) Refused_ = Output_.Write(Out_.data(), static_cast<std::int32_t>(flushed)) == 0;
    return !Refused_;
}

}  // namespace wrenfold::conv
