#include "mime/quoted_printable.h"

#include <algorithm>

#include "encoding/encoding_tables.h"
#include "mime/kernels/dispatch.h"

namespace wrenfold::mime {

namespace {

constexpr int kMaxLineContent = 75;  // and the soft break's "="
constexpr char kUpperHex[] = "0123456789ABCDEF";

// The table writes DEL as itself, which RFC 2045 does not allow in
// quoted-printable text.
constexpr std::uint8_t kDel = 0x7F;

bool IsSpace(std::uint8_t c) { return c == ' ' || c == '\t'; }

}  // namespace

TQPEncoder::TQPEncoder(TQPMode mode, TQPSoftBreaks softBreaks)
    : Form_(&kernels::ActiveKernels()), Mode_(mode), SoftBreaks_(softBreaks) {
    RequireEncodingTables();
    Reset();
}

void TQPEncoder::Reset() {
    Column_ = 0;
    HeldSpace_ = 0;
    HeldCr_ = false;
    PendingLength_ = 0;
    PendingDot_ = false;
    SoftCrlf_ = SoftBreaks_ == TQPSoftBreaks::AsText;
}

void TQPEncoder::Write(std::uint8_t*& out, const char* text, int length) {
    for (int i = 0; i < length; ++i) *out++ = static_cast<std::uint8_t>(text[i]);
    Column_ += length;
}

void TQPEncoder::SoftBreak(std::uint8_t*& out) {
    *out++ = '=';
    if (SoftCrlf_) *out++ = '\r';
    *out++ = '\n';
    Column_ = 0;
}

// What was held for want of knowing whether the line ends after it.
void TQPEncoder::Settle(std::uint8_t*& out, bool lineEnds) {
    if (PendingDot_) {
        PendingDot_ = false;
        Write(out, lineEnds ? "=2E" : ".", lineEnds ? 3 : 1);
    }
    if (PendingLength_ > 0) {
        const int length = PendingLength_;
        PendingLength_ = 0;
        if (!lineEnds) SoftBreak(out);
        Write(out, Pending_, length);
    }
}

// A token that more of the line may follow.
void TQPEncoder::Token(std::uint8_t*& out, const char* text, int length) {
    Settle(out, false);
    if (Column_ == 0 && length == 1 && text[0] == '.') {
        PendingDot_ = true;
        return;
    }
    if (Column_ + length == kMaxLineContent + 1) {
        std::copy(text, text + length, Pending_);
        PendingLength_ = length;
        return;
    }
    if (Column_ + length > kMaxLineContent) SoftBreak(out);
    Write(out, text, length);
}

// A token that the line's end follows: it may be the 76th character.
void TQPEncoder::LastToken(std::uint8_t*& out, const char* text, int length) {
    Settle(out, false);
    if (Column_ + length > kMaxLineContent + 1) SoftBreak(out);
    Write(out, text, length);
}

void TQPEncoder::Escaped(std::uint8_t*& out, std::uint8_t byte) {
    const char text[3] = {'=', kUpperHex[byte >> 4], kUpperHex[byte & 15]};
    Token(out, text, 3);
}

void TQPEncoder::HardBreak(std::uint8_t*& out, bool crlf) {
    if (HeldSpace_ != 0) {
        const char text[3] = {'=', kUpperHex[HeldSpace_ >> 4], kUpperHex[HeldSpace_ & 15]};
        LastToken(out, text, 3);
    } else {
        Settle(out, true);
    }
    HeldSpace_ = 0;
    if (crlf) *out++ = '\r';
    *out++ = '\n';
    Column_ = 0;
    if (SoftBreaks_ == TQPSoftBreaks::AsText) SoftCrlf_ = crlf;
}

// One byte where the kernel's run stops: near a line's end, or with
// something held.
void TQPEncoder::Step(std::uint8_t c, std::uint8_t*& out) {
    if (HeldCr_) {
        HeldCr_ = false;
        if (c == '\n') {
            HardBreak(out, true);
            return;
        }
        if (HeldSpace_ != 0) Literal(out, HeldSpace_);
        HeldSpace_ = 0;
        Escaped(out, '\r');
    }
    const TEncodedByte& entry = QPEncodeTable[c];
    if (entry.IsLineBreak) {
        if (Mode_ != TQPMode::Text) {
            if (HeldSpace_ != 0) Literal(out, HeldSpace_);
            HeldSpace_ = 0;
            Escaped(out, c);
        } else if (c == '\r') {
            HeldCr_ = true;
        } else {
            HardBreak(out, false);
        }
        return;
    }
    if (HeldSpace_ != 0) Literal(out, HeldSpace_);
    HeldSpace_ = 0;
    if (IsSpace(c)) {
        HeldSpace_ = c;
    } else if (c == kDel) {
        Escaped(out, c);
    } else {
        Token(out, entry.Text, entry.Len);
    }
}

std::size_t TQPEncoder::Update(std::span<const std::uint8_t> input, std::uint8_t* output) {
    const std::uint8_t* in = input.data();
    const std::uint8_t* end = in + input.size();
    std::uint8_t* out = output;
    while (in < end) {
        if (Plain()) {
            kernels::TQPEncodeLine line{Column_, SoftCrlf_, Mode_ == TQPMode::Text,
                                        SoftBreaks_ == TQPSoftBreaks::AsText};
            const kernels::TAdvance run = Form_->EncodeQuotedPrintableRun(in, end, out, line);
            in = run.In;
            out = run.Out;
            Column_ = line.Column;
            SoftCrlf_ = line.SoftCrlf;
            if (in == end) break;
        }
        Step(*in++, out);
    }
    return static_cast<std::size_t>(out - output);
}

std::size_t TQPEncoder::Finish(std::uint8_t* output) {
    std::uint8_t* out = output;
    // The end of the data ends a line as a break does.
    if (HeldCr_) {
        if (HeldSpace_ != 0) Literal(out, HeldSpace_);
        HeldSpace_ = 0;
        LastToken(out, "=0D", 3);
    } else if (HeldSpace_ != 0) {
        const char text[3] = {'=', kUpperHex[HeldSpace_ >> 4], kUpperHex[HeldSpace_ & 15]};
        LastToken(out, text, 3);
    } else {
        Settle(out, true);
    }
    Reset();
    return static_cast<std::size_t>(out - output);
}

TQPDecoder::TQPDecoder(TFaultHandler onFault) : Faults_(std::move(onFault)), Form_(&kernels::ActiveKernels()) {
    RequireEncodingTables();
}

void TQPDecoder::HoldSpace(std::uint8_t c, std::int64_t offset) {
    if (SpaceRun_ == 0) SpaceAt_ = offset;
    if (SpaceCount_ < kMaxHeldSpace) Space_[SpaceCount_++] = c;
    ++SpaceRun_;
}

void TQPDecoder::GiveSpace(std::uint8_t*& out) {
    for (std::size_t i = 0; i < SpaceCount_; ++i) *out++ = Space_[i];
    const std::int64_t left = SpaceRun_ - static_cast<std::int64_t>(SpaceCount_);
    DropSpace();
    if (left > 0) {
        Faults_.Report(
            {SpaceAt_,
             "a run of white space longer than any line, inside one: " + std::to_string(left) + " bytes of it left out",
             TFaultOutcome::Skipped});
    }
}

// The "=" and what was held after it stand as they are.
void TQPDecoder::BadEscape(std::uint8_t*& out) {
    Faults_.Report(
        {EqAt_, "\"=\" begins neither an escape of two hexadecimal digits nor a soft line break", TFaultOutcome::Kept});
    *out++ = '=';
    if (State_ == TState::EqHex) *out++ = Digit_;
    if (State_ == TState::EqCr) {
        GiveSpace(out);
        *out++ = '\r';
    } else {
        GiveSpace(out);
    }
    State_ = TState::Normal;
}

void TQPDecoder::Step(std::uint8_t c, std::int64_t offset, std::uint8_t*& out) {
    switch (State_) {
    case TState::Normal:
        if (IsSpace(c)) {
            HoldSpace(c, offset);
        } else if (c == '\r') {
            State_ = TState::Cr;
        } else if (c == '\n') {
            DropSpace();
            *out++ = '\n';
        } else if (c == '=') {
            GiveSpace(out);
            EqAt_ = offset;
            State_ = TState::Eq;
        } else {
            GiveSpace(out);
            *out++ = c;
        }
        return;
    case TState::Cr:
        State_ = TState::Normal;
        if (c == '\n') {
            DropSpace();
            *out++ = '\r';
            *out++ = '\n';
            return;
        }
        // A lone CR is data, and the white space before it no line's end.
        GiveSpace(out);
        *out++ = '\r';
        return Step(c, offset, out);
    case TState::Eq:
        if (HexValueTable[c] != NoTableValue) {
            Digit_ = c;
            State_ = TState::EqHex;
            return;
        }
        [[fallthrough]];
    case TState::EqSpace:
        if (IsSpace(c)) {
            HoldSpace(c, offset);
            State_ = TState::EqSpace;
        } else if (c == '\r') {
            State_ = TState::EqCr;
        } else if (c == '\n') {
            DropSpace();
            State_ = TState::Normal;
        } else {
            BadEscape(out);
            if (!Faults_.Stopped()) Step(c, offset, out);
        }
        return;
    case TState::EqHex:
        if (HexValueTable[c] != NoTableValue) {
            *out++ = static_cast<std::uint8_t>(HexHighNibbleTable[Digit_] | HexValueTable[c]);
            State_ = TState::Normal;
            return;
        }
        BadEscape(out);
        if (!Faults_.Stopped()) Step(c, offset, out);
        return;
    case TState::EqCr:
        if (c == '\n') {
            DropSpace();
            State_ = TState::Normal;
            return;
        }
        BadEscape(out);
        if (!Faults_.Stopped()) Step(c, offset, out);
        return;
    }
}

std::size_t TQPDecoder::Update(std::span<const std::uint8_t> input, std::uint8_t* output) {
    const std::uint8_t* start = input.data();
    const std::uint8_t* in = start;
    const std::uint8_t* end = in + input.size();
    std::uint8_t* out = output;
    Faults_.Begin();
    while (in < end && !Faults_.Stopped()) {
        if (State_ == TState::Normal && SpaceRun_ == 0) {
            const kernels::TAdvance run = Form_->DecodeQuotedPrintableRun(in, end, out);
            in = run.In;
            out = run.Out;
            if (in == end) break;
        }
        Step(*in, Offset_ + (in - start), out);
        ++in;
    }
    Offset_ += static_cast<std::int64_t>(input.size());
    return static_cast<std::size_t>(out - output);
}

std::size_t TQPDecoder::Finish(std::uint8_t* output) {
    std::uint8_t* out = output;
    Faults_.Begin();
    if (Faults_.Stopped()) State_ = TState::Normal;
    switch (State_) {
    case TState::Normal:
        // White space at the end of the input ends its last line.
        break;
    case TState::Cr:
        GiveSpace(out);
        *out++ = '\r';
        break;
    case TState::Eq:
    case TState::EqSpace:
    case TState::EqCr:
        // A soft break that the end cut short of its line break.
        break;
    case TState::EqHex: BadEscape(out); break;
    }
    State_ = TState::Normal;
    DropSpace();
    Offset_ = 0;
    Faults_.End();
    return static_cast<std::size_t>(out - output);
}

std::string QPEncode(std::string_view data, TQPMode mode) {
    TQPEncoder encoder(mode);
    return RunWhole(encoder, data);
}

TDecodeResult QPDecode(std::string_view text) {
    TQPDecoder decoder;
    return DecodeWhole(decoder, text);
}

}  // namespace wrenfold::mime
