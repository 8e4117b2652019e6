#include "mime/message/text_decoder.h"

#include <algorithm>
#include <cstdio>

#include "charset/bulk.h"
#include "text/utf.h"

namespace wrenfold::mime {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// How long the UTF-8 sequence that `lead` begins is; 0 for a byte that
// begins none.
std::size_t SequenceLength(std::uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether the first `count` bytes of a sequence (at most its length) can
// be, or are, a well-formed one: the second byte's range keeps out overlong
// forms, surrogates and values above U+10FFFF.
bool CanGoOn(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0 || SequenceLength(bytes[0]) < 2) return false;
    if (count == 1) return true;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (bytes[0] == 0xE0) low = 0xA0;
    if (bytes[0] == 0xED) high = 0x9F;
    if (bytes[0] == 0xF0) low = 0x90;
    if (bytes[0] == 0xF4) high = 0x8F;
    if (bytes[1] < low || bytes[1] > high) return false;
    for (std::size_t i = 2; i < count; ++i) {
        if (bytes[i] < 0x80 || bytes[i] > 0xBF) return false;
    }
    return true;
}

std::string_view View(const std::uint8_t* bytes, std::size_t count) {
    return {reinterpret_cast<const char*>(bytes), count};
}

}  // namespace

TTextDecoder::TTextDecoder(const TCharsetChoice& choice, std::optional<std::string> fallbackKey,
                           std::string fallbackName, TTextFaultSink onFault)
    : FallbackKey_(std::move(fallbackKey)), FallbackName_(std::move(fallbackName)), OnFault_(std::move(onFault)) {
    if (choice.Kind == TCharsetChoice::TKind::Known) {
        Key_ = choice.Key;
        Converter_ = TBulkConverter::Create(Key_, "utf-8", TCharsetFamily::Standard);
        Marking_ = Key_.starts_with("utf-16");
    } else {
        Guessing_ = true;
    }
}

TTextDecoder::~TTextDecoder() = default;

void TTextDecoder::Update(std::span<const std::uint8_t> input, bool last, std::string& out) {
    const std::int64_t size = static_cast<std::int64_t>(input.size());
    if (Guessing_) {
        Guess(input, last, out);
    } else if (!Marking_ || TakeMark(input, last, out)) {
        Convert(input, last, out);
    }
    Offset_ += size;
}

// The first two bytes of a UTF-16 text, which may be a byte order mark
// that says the order (TakeByteOrderMark); false while they are not all
// there.
bool TTextDecoder::TakeMark(std::span<const std::uint8_t>& input, bool last, std::string& out) {
    while (HeldCount_ < 2 && !input.empty()) {
        Held_[HeldCount_++] = input.front();
        input = input.subspan(1);
    }
    if (HeldCount_ < 2 && !last) return false;
    Marking_ = false;
    const std::size_t held = HeldCount_;
    HeldCount_ = 0;
    if (TakeByteOrderMark(Key_, View(Held_, held)) > 0) {
        Converter_ = TBulkConverter::Create(Key_, "utf-8", TCharsetFamily::Standard);
        Converted_ = 2;
        return true;
    }
    Convert(std::span<const std::uint8_t>(Held_, held), false, out);
    return true;
}

void TTextDecoder::Convert(std::span<const std::uint8_t> input, bool last, std::string& out) {
    std::uint8_t room[1024];
    for (;;) {
        const TBulkStep step = Converter_->Convert(input, room, last);
        out.append(reinterpret_cast<const char*>(room), step.Produced);
        input = input.subspan(step.Consumed);
        if (step.Status == TBulkStatus::Failed) {
            out += kReplacement;
            const TConversionFailure& failure = Converter_->Failure();
            if (OnFault_) OnFault_(Converted_ + failure.Offset, FailureText(failure, Key_));
        } else if (step.Status == TBulkStatus::Done) {
            return;
        }
    }
}

std::size_t TTextDecoder::ValidPrefix(std::span<const std::uint8_t> input, bool last, bool& invalid) const {
    std::size_t i = 0;
    invalid = false;
    while (i < input.size()) {
        while (i < input.size() && input[i] < 0x80) ++i;
        if (i == input.size()) break;
        const std::size_t length = SequenceLength(input[i]);
        const std::size_t rest = input.size() - i;
        if (length != 0 && rest < length && !last && CanGoOn(&input[i], rest)) return i;
        const text::Utf8Step step = text::DecodeUtf8CodePoint(View(&input[i], rest));
        if (step.Error != text::UtfError::None) {
            invalid = true;
            return i;
        }
        i += step.Length;
    }
    return i;
}

// The bytes at `at` are not UTF-8: from here on the text is read in the
// fallback charset, when there is one. False when there is none.
bool TTextDecoder::TurnToFallback(std::int64_t at) {
    if (!FallbackKey_) return false;
    Key_ = *FallbackKey_;
    Converter_ = TBulkConverter::Create(Key_, "utf-8", TCharsetFamily::Standard);
    Converted_ = at;
    Guessing_ = false;
    if (OnFault_) OnFault_(at, "bytes that are not UTF-8: read as " + FallbackName_ + " from here on");
    return true;
}

void TTextDecoder::Replace(std::int64_t at, std::uint8_t first, std::string& out) {
    out += kReplacement;
    if (!OnFault_) return;
    char text[96];
    std::snprintf(text, sizeof text, "byte 0x%02X is not UTF-8, and the fallback charset %s is not known", first,
                  FallbackName_.c_str());
    OnFault_(at, text);
}

// Completes a sequence that the last call's input cut short; false while
// it waits for more.
bool TTextDecoder::TakeHeld(std::span<const std::uint8_t>& input, bool last, std::int64_t& at, std::string& out) {
    const std::size_t length = SequenceLength(Held_[0]);
    while (HeldCount_ < length && !input.empty() && CanGoOn(Held_, HeldCount_)) {
        Held_[HeldCount_++] = input.front();
        input = input.subspan(1);
        ++at;
    }
    const std::string_view held = View(Held_, HeldCount_);
    if (HeldCount_ == length && text::DecodeUtf8CodePoint(held).Error == text::UtfError::None) {
        out.append(held);
        HeldCount_ = 0;
        return true;
    }
    const bool growing = HeldCount_ < length && CanGoOn(Held_, HeldCount_);
    if (growing && input.empty() && !last) return false;
    // Held only while it could go on, the bytes are one sequence cut short
    // (or with a bad last byte, which is read again on its own).
    std::size_t count = HeldCount_;
    if (!CanGoOn(Held_, count)) {
        --count;
        input = std::span<const std::uint8_t>(input.data() - 1, input.size() + 1);
        --at;
    }
    HeldCount_ = 0;
    if (TurnToFallback(HeldAt_)) {
        Convert(std::span<const std::uint8_t>(Held_, count), false, out);
    } else {
        Replace(HeldAt_, Held_[0], out);
    }
    return true;
}

void TTextDecoder::Guess(std::span<const std::uint8_t> input, bool last, std::string& out) {
    std::int64_t at = Offset_;
    if (HeldCount_ > 0 && !TakeHeld(input, last, at, out)) return;
    while (Guessing_) {
        bool invalid = false;
        const std::size_t valid = ValidPrefix(input, last, invalid);
        out.append(View(input.data(), valid));
        input = input.subspan(valid);
        at += static_cast<std::int64_t>(valid);
        if (!invalid) {
            std::copy(input.begin(), input.end(), Held_);
            HeldCount_ = input.size();
            HeldAt_ = at;
            return;
        }
        if (TurnToFallback(at)) break;
        std::size_t part = 1;
        while (part < input.size() && part < SequenceLength(input[0]) && CanGoOn(input.data(), part + 1)) ++part;
        Replace(at, input[0], out);
        input = input.subspan(part);
        at += static_cast<std::int64_t>(part);
    }
    Convert(input, last, out);
}

std::string DecodeText(std::span<const std::uint8_t> bytes, const TCharsetChoice& choice,
                       const std::optional<std::string>& fallbackKey, const std::string& fallbackName,
                       const TTextFaultSink& onFault) {
    TTextDecoder decoder(choice, fallbackKey, fallbackName, onFault);
    std::string out;
    decoder.Update(bytes, true, out);
    return out;
}

}  // namespace wrenfold::mime
