#include "mime/base64.h"

#include <cstdio>

#include "encoding/encoding_tables.h"
#include "mime/kernels/dispatch.h"

namespace wrenfold::mime {

namespace {

constexpr std::size_t kLineLength = 76;

std::string ByteText(std::uint8_t c) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(c));
    return text;
}

bool IsLineBreak(std::uint8_t c) { return c == '\r' || c == '\n'; }
bool IsWhiteSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

TBase64Layout LayoutOf(TBase64Lines lines) {
    if (lines == TBase64Lines::None) return {0, TLineEnd::None};
    return {kLineLength, TLineEnd::Crlf};
}

}  // namespace

TBase64Encoder::TBase64Encoder(TBase64Lines lines) : TBase64Encoder(LayoutOf(lines)) {}

TBase64Encoder::TBase64Encoder(TBase64Layout layout) : Layout_(layout), Form_(&kernels::ActiveKernels()) {
    RequireEncodingTables();
    if (Layout_.End == TLineEnd::None) Layout_.Columns = 0;
}

std::size_t TBase64Encoder::MaxOutput(std::size_t count) {
    const std::size_t chars = (count / 3 + 2) * 4;
    return chars * 3 + 2;
}

void TBase64Encoder::EndLine(std::uint8_t*& out) {
    if (Layout_.End == TLineEnd::Crlf) *out++ = '\r';
    *out++ = '\n';
    Column_ = 0;
}

void TBase64Encoder::Put(std::uint8_t*& out, std::uint8_t c) {
    if (Layout_.Columns > 0 && Column_ == Layout_.Columns) EndLine(out);
    *out++ = c;
    ++Column_;
}

std::size_t TBase64Encoder::Update(std::span<const std::uint8_t> input, std::uint8_t* output) {
    const char* alphabet = Base64Alphabet.data();
    const std::uint8_t* in = input.data();
    const std::uint8_t* end = in + input.size();
    std::uint8_t* out = output;
    while (HeldCount_ > 0 && HeldCount_ < 3 && in < end) {
        if (HeldCount_ == 2) {
            const std::uint32_t v = std::uint32_t{Held_[0]} << 16 | std::uint32_t{Held_[1]} << 8 | *in++;
            for (int shift = 18; shift >= 0; shift -= 6) Put(out, alphabet[(v >> shift) & 63]);
            HeldCount_ = 0;
        } else {
            Held_[HeldCount_++] = *in++;
        }
    }
    const std::size_t columns = Layout_.Columns;
    if (columns % 4 == 0) {
        // Lines of whole groups: a group never straddles two, and the
        // kernel writes whole lines with their breaks.
        kernels::TEncodeLines lines{columns, Layout_.End == TLineEnd::Crlf, Column_};
        const kernels::TAdvance groups = Form_->EncodeBase64(in, end, out, lines);
        // One line: the kernel keeps no column, but the line it began
        // still wants its end.
        Column_ = columns == 0 ? Column_ + static_cast<std::size_t>(groups.Out - out) : lines.Column;
        in = groups.In;
        out = groups.Out;
    }
    for (; end - in >= 3; in += 3) {
        const std::uint32_t v = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
        for (int shift = 18; shift >= 0; shift -= 6) Put(out, alphabet[(v >> shift) & 63]);
    }
    while (in < end) Held_[HeldCount_++] = *in++;
    return static_cast<std::size_t>(out - output);
}

std::size_t TBase64Encoder::Finish(std::uint8_t* output) {
    const char* alphabet = Base64Alphabet.data();
    std::uint8_t* out = output;
    if (HeldCount_ > 0) {
        const std::uint32_t v = std::uint32_t{Held_[0]} << 16 | (HeldCount_ == 2 ? std::uint32_t{Held_[1]} << 8 : 0);
        Put(out, alphabet[v >> 18]);
        Put(out, alphabet[(v >> 12) & 63]);
        Put(out, HeldCount_ == 2 ? alphabet[(v >> 6) & 63] : '=');
        Put(out, '=');
    }
    if (Layout_.End != TLineEnd::None && Column_ > 0) EndLine(out);
    HeldCount_ = 0;
    Column_ = 0;
    return static_cast<std::size_t>(out - output);
}

TBase64Decoder::TBase64Decoder(TBase64Mode mode, TFaultHandler onFault)
    : Mode_(mode), Faults_(std::move(onFault)), Form_(&kernels::ActiveKernels()) {
    RequireEncodingTables();
}

void TBase64Decoder::Fault(std::int64_t offset, std::string message) {
    const bool lenient = Mode_ == TBase64Mode::Lenient;
    Faults_.Report({offset, std::move(message), lenient ? TFaultOutcome::Skipped : TFaultOutcome::Stopped});
}

void TBase64Decoder::Step(std::uint8_t c, std::int64_t offset, std::uint8_t*& out) {
    const std::uint8_t value = Base64DecodeTable[c];
    const bool lenient = Mode_ == TBase64Mode::Lenient;
    if (value < 64) {
        if (Ended_) return Fault(offset, "base64 character after the padding");
        if (Pads_ > 0) {
            if (!lenient) return Fault(offset, "base64 character after \"=\" inside a quantum");
            // The "=" was a stray one: it is what is skipped.
            Pads_ = 0;
            Fault(offset, "\"=\" inside a quantum, skipped");
        }
        if (Count_ == 0) QuantumAt_ = offset;
        Bits_ = Bits_ << 6 | value;
        if (++Count_ == 4) {
            out[0] = static_cast<std::uint8_t>(Bits_ >> 16);
            out[1] = static_cast<std::uint8_t>(Bits_ >> 8);
            out[2] = static_cast<std::uint8_t>(Bits_);
            out += 3;
            Count_ = 0;
            Bits_ = 0;
        }
        return;
    }
    if (value == Base64PadValue) {
        if (Ended_) {
            return Fault(offset, "\"=\" after the padding");
        }
        if (Count_ < 2) return Fault(offset, "\"=\" where a quantum's first or second character belongs");
        ++Pads_;
        if (Count_ + Pads_ == 4) {
            // Two characters carry one byte, three carry two.
            const std::uint32_t bits = Bits_ << (6 * (4 - Count_));
            *out++ = static_cast<std::uint8_t>(bits >> 16);
            if (Count_ == 3) *out++ = static_cast<std::uint8_t>(bits >> 8);
            Count_ = 0;
            Pads_ = 0;
            Bits_ = 0;
            Ended_ = true;
        }
        return;
    }
    if (IsLineBreak(c) && Mode_ != TBase64Mode::Strict) return;
    if (IsWhiteSpace(c) && lenient) return;
    Fault(offset, "byte " + ByteText(c) + " is not a base64 character");
}

std::size_t TBase64Decoder::Update(std::span<const std::uint8_t> input, std::uint8_t* output) {
    const std::uint8_t* start = input.data();
    const std::uint8_t* in = start;
    const std::uint8_t* end = in + input.size();
    std::uint8_t* out = output;
    Faults_.Begin();
    while (in < end && !Faults_.Stopped()) {
        if (Count_ == 0 && !Ended_) {
            const kernels::TAdvance advance = Form_->DecodeBase64(in, end, out, Mode_ != TBase64Mode::Strict);
            in = advance.In;
            out = advance.Out;
            if (in == end) break;
        }
        Step(*in, Offset_ + (in - start), out);
        ++in;
    }
    Offset_ += static_cast<std::int64_t>(input.size());
    return static_cast<std::size_t>(out - output);
}

std::size_t TBase64Decoder::Finish(std::uint8_t* output) {
    std::uint8_t* out = output;
    Faults_.Begin();
    if (!Faults_.Stopped() && (Count_ > 0 || Pads_ > 0)) {
        const char* what = Pads_ > 0 ? "the padding is not complete at the end" : "the input ends inside a quantum";
        if (Mode_ != TBase64Mode::Lenient) {
            Fault(QuantumAt_, what);
        } else if (Count_ == 1) {
            Fault(QuantumAt_, "a lone base64 character at the end");
        } else {
            // As Python's email package salvages it, and says so.
            const std::uint32_t bits = Bits_ << (6 * (4 - Count_));
            *out++ = static_cast<std::uint8_t>(bits >> 16);
            if (Count_ == 3) *out++ = static_cast<std::uint8_t>(bits >> 8);
            Faults_.Report({QuantumAt_, std::string(what) + ": decoded as far as it goes", TFaultOutcome::Partial});
        }
    }
    Reset();
    Faults_.End();
    return static_cast<std::size_t>(out - output);
}

void TBase64Decoder::Reset() {
    Bits_ = 0;
    Count_ = 0;
    Pads_ = 0;
    Ended_ = false;
    Offset_ = 0;
    QuantumAt_ = 0;
}

std::string Base64Encode(std::string_view data, TBase64Lines lines) {
    TBase64Encoder encoder(lines);
    return RunWhole(encoder, data);
}

std::string Base64Encode(std::string_view data, TBase64Layout layout) {
    TBase64Encoder encoder(layout);
    return RunWhole(encoder, data);
}

TDecodeResult Base64Decode(std::string_view text, TBase64Mode mode) {
    TBase64Decoder decoder(mode);
    return DecodeWhole(decoder, text);
}

}  // namespace wrenfold::mime
