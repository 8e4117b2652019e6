#pragma once

// Base64 (RFC 4648) with the line form of MIME bodies (RFC 2045), on the
// load-time Base64Alphabet and Base64DecodeTable. Each direction is a coder
// on the interface of coder.h; the whole-buffer forms below run the same
// objects over one piece.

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

enum class TBase64Lines : std::uint8_t {
    None,    // one run of characters
    Mime76,  // lines of 76 characters, each ended by CRLF, the last one too
};

enum class TLineEnd : std::uint8_t { None, Lf, Crlf };

// Lines of `Columns` characters (0: one line), each ended by `End`, the
// last one too; with End None, one run of characters whatever Columns is.
struct TBase64Layout {
    std::size_t Columns = 76;
    TLineEnd End = TLineEnd::Crlf;
};

class TBase64Encoder {
public:
    explicit TBase64Encoder(TBase64Lines lines = TBase64Lines::Mime76);
    explicit TBase64Encoder(TBase64Layout layout);

    // Enough for lines of a single character.
    static std::size_t MaxOutput(std::size_t count);
    static constexpr std::size_t kFinishRoom = 8;

    // Encodes `input` into `output`; the bytes written. Up to two input
    // bytes are held for the next call.
    std::size_t Update(std::span<const std::uint8_t> input, std::uint8_t* output);
    // The held bytes with their padding, and the last line's end. The
    // encoder starts afresh afterwards.
    std::size_t Finish(std::uint8_t* output);
    // Encoding meets no faults.
    const TFaults& Faults() const { return Faults_; }

private:
    void Put(std::uint8_t*& out, std::uint8_t c);
    void EndLine(std::uint8_t*& out);

    TBase64Layout Layout_;
    TFaults Faults_;
    const kernels::TKernels* Form_;
    std::uint8_t Held_[2] = {};
    int HeldCount_ = 0;
    std::size_t Column_ = 0;
};

enum class TBase64Mode : std::uint8_t {
    // Every character from the alphabet, the padding right, nothing after
    // it; the first fault ends decoding.
    Strict,
    // As Strict, with line breaks (CR, LF) between any two characters, as
    // the Mime76 form writes them.
    StrictLines,
    // As RFC 2045 asks of a body's decoder: line breaks and white space
    // skipped; any other character outside the alphabet skipped, counted
    // and reported; the padding taken as the end of the data, so that what
    // follows it is skipped too; a quantum cut short at the end decoded as
    // far as it goes and reported.
    Lenient,
};

class TBase64Decoder {
public:
    explicit TBase64Decoder(TBase64Mode mode = TBase64Mode::Strict, TFaultHandler onFault = {});

    static std::size_t MaxOutput(std::size_t count) { return count / 4 * 3 + 3; }
    static constexpr std::size_t kFinishRoom = 3;

    // Decodes `input` into `output`; the bytes written. In a strict mode a
    // fault stops decoding (Lenient skips what it cannot take), as does the
    // handler's false; nothing of the input is decoded after it.
    std::size_t Update(std::span<const std::uint8_t> input, std::uint8_t* output);
    // The end of the input: a quantum left open is a fault in the strict
    // modes. The decoder starts afresh afterwards (offsets from 0 again).
    std::size_t Finish(std::uint8_t* output);

    const TFaults& Faults() const { return Faults_; }

private:
    void Step(std::uint8_t c, std::int64_t offset, std::uint8_t*& out);
    void Fault(std::int64_t offset, std::string message);
    void Reset();

    TBase64Mode Mode_;
    TFaults Faults_;
    const kernels::TKernels* Form_;
    std::uint32_t Bits_ = 0;
    int Count_ = 0;               // characters of the open quantum
    int Pads_ = 0;                // "=" seen in it
    bool Ended_ = false;          // a quantum closed by padding
    std::int64_t Offset_ = 0;     // input bytes taken before this call
    std::int64_t QuantumAt_ = 0;  // where the open quantum began
};

std::string Base64Encode(std::string_view data, TBase64Lines lines = TBase64Lines::Mime76);
std::string Base64Encode(std::string_view data, TBase64Layout layout);

TDecodeResult Base64Decode(std::string_view text, TBase64Mode mode = TBase64Mode::Strict);

}  // namespace wrenfold::mime
