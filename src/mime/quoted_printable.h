#pragma once

// Quoted-printable (RFC 2045) on the load-time QPEncodeTable and the
// hexadecimal tables. Each direction is a coder on the interface of
// coder.h: input in pieces of any size, output into room the caller
// provides, memory constant whatever the length.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "mime/coder.h"

namespace wrenfold::mime {

namespace kernels {
struct TKernels;
}  // namespace kernels

enum class TQPMode : std::uint8_t {
    // Line breaks (CRLF, or a lone LF) are the text's own and stay as they
    // are; a lone CR is data.
    Text,
    // Every byte is data: CR and LF are written =0D and =0A, and the only
    // line breaks are soft ones.
    Binary,
};

// The line end of soft breaks.
enum class TQPSoftBreaks : std::uint8_t {
    // As the text's own last line break (CRLF or LF), CRLF before the
    // first one and in Binary mode.
    AsText,
    // "=" LF always.
    Lf,
};

// Lines of at most 76 characters, a soft break ("=" and a line end) ending
// every line that the text's own breaks do not (its "=" the 76th character);
// an escape is never split; a space or TAB before a line break or at the
// end is escaped, so that no line ends in white space that a transport might
// take away; a "." alone on a line is escaped, so that no transport takes
// it for the end of the text (RFC 2049 section 3).
class TQPEncoder {
public:
    explicit TQPEncoder(TQPMode mode = TQPMode::Text, TQPSoftBreaks softBreaks = TQPSoftBreaks::AsText);

    static std::size_t MaxOutput(std::size_t count) { return (count + 2) * 4 + kFinishRoom; }
    static constexpr std::size_t kFinishRoom = 16;

    std::size_t Update(std::span<const std::uint8_t> input, std::uint8_t* output);
    // What is held (a space, a CR) with the end's escapes; the encoder
    // starts afresh afterwards. The output ends where the input does: no
    // line break is added.
    std::size_t Finish(std::uint8_t* output);
    // Encoding meets no faults.
    const TFaults& Faults() const { return Faults_; }

private:
    void Token(std::uint8_t*& out, const char* text, int length);
    void LastToken(std::uint8_t*& out, const char* text, int length);
    void Settle(std::uint8_t*& out, bool lineEnds);
    void SoftBreak(std::uint8_t*& out);
    void Write(std::uint8_t*& out, const char* text, int length);
    void Escaped(std::uint8_t*& out, std::uint8_t byte);
    void Literal(std::uint8_t*& out, std::uint8_t byte) { Token(out, reinterpret_cast<const char*>(&byte), 1); }
    void HardBreak(std::uint8_t*& out, bool crlf);
    void Step(std::uint8_t c, std::uint8_t*& out);
    bool Plain() const { return !HeldCr_ && HeldSpace_ == 0 && PendingLength_ == 0 && !PendingDot_; }
    void Reset();

    const kernels::TKernels* Form_;
    TQPMode Mode_;
    TQPSoftBreaks SoftBreaks_;
    TFaults Faults_;
    int Column_ = 0;
    std::uint8_t HeldSpace_ = 0;  // a space or TAB that may end a line; 0 for none
    bool HeldCr_ = false;         // a CR that may begin CRLF
    // A token that fits only where the line ends after it, as the 76th
    // character; or a "." that begins a line, escaped where the line ends.
    char Pending_[3] = {};
    int PendingLength_ = 0;
    bool PendingDot_ = false;
    bool SoftCrlf_ = true;
};

// Soft breaks ("=", any white space, then CRLF or LF) are joined; "=XX" in
// either case gives its byte; white space at the end of a line (or of the
// input) is taken away, as a transport may have added it; every other byte
// stands for itself. An "=" that begins neither is kept as it stands,
// with what follows it, and reported (the handler's false stops decoding
// after it); an "=" at the very end is a soft break.
class TQPDecoder {
public:
    explicit TQPDecoder(TFaultHandler onFault = {});

    // White space is held until what follows shows whether it ends a line.
    // A run longer than this, which no line of quoted-printable can hold, is
    // taken away whole where it ends a line; where text follows, its first
    // kMaxHeldSpace bytes are given out and the rest reported as left out.
    static constexpr std::size_t kMaxHeldSpace = 1024;

    static std::size_t MaxOutput(std::size_t count) { return count + kFinishRoom; }
    static constexpr std::size_t kFinishRoom = kMaxHeldSpace + 4;

    std::size_t Update(std::span<const std::uint8_t> input, std::uint8_t* output);
    // The end of the input; the decoder starts afresh afterwards (offsets
    // from 0 again).
    std::size_t Finish(std::uint8_t* output);

    const TFaults& Faults() const { return Faults_; }

private:
    enum class TState : std::uint8_t { Normal, Cr, Eq, EqHex, EqSpace, EqCr };

    void Step(std::uint8_t c, std::int64_t offset, std::uint8_t*& out);
    void BadEscape(std::uint8_t*& out);
    void GiveSpace(std::uint8_t*& out);

    TFaults Faults_;
    const kernels::TKernels* Form_;
    TState State_ = TState::Normal;
    void HoldSpace(std::uint8_t c, std::int64_t offset);
    void DropSpace() {
        SpaceCount_ = 0;
        SpaceRun_ = 0;
    }

    std::array<std::uint8_t, kMaxHeldSpace> Space_{};
    std::size_t SpaceCount_ = 0;  // held in Space_
    std::int64_t SpaceRun_ = 0;   // the whole run, held or not
    std::int64_t SpaceAt_ = 0;
    std::uint8_t Digit_ = 0;   // the first digit of an escape
    std::int64_t EqAt_ = 0;    // where the escape's "=" is
    std::int64_t Offset_ = 0;  // input bytes taken before this call
};

std::string QPEncode(std::string_view data, TQPMode mode = TQPMode::Text);
// Ok stays true: the faults are reported, the escapes kept.
TDecodeResult QPDecode(std::string_view text);

}  // namespace wrenfold::mime
