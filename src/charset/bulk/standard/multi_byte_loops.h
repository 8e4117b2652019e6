#pragma once

// The bulk path's loops for the web's multi-byte encodings and UTF-32, to
// and from the standard UTF-8 and UTF-16LE: runs of ASCII through the ASCII
// kernels, the characters of the stateless codecs through their direct
// tables (multi_byte_tables.h), UTF-32 through its kernels, and whatever
// else through the codec's own step, so that failures, their kinds and the
// bytes they take are the objects'.

#include <cstddef>
#include <cstdint>

#include "charset/bulk/standard/standard_utf.h"
#include "charset/standard/multi_byte.h"
#include "charset/standard/utf7.h"

namespace wrenfold::bulk_standard {

// The states of the codec's decoder and encoder, which the loops carry from
// one call to the next, as the codec's own state types.
struct TCodecStates {
    alignas(8) unsigned char Decoder[8] = {};
    alignas(8) unsigned char Encoder[8] = {};
    // Reading UTF-7: where the reader stands between its reads.
    standard::TUtf7ReadPosition Utf7;
    // Reading "utf-16": the order its mark chose (0 while none is read);
    // writing it: whether the mark is written.
    std::uint8_t Utf16Order = 0;
    bool Utf16MarkWritten = false;
};

using TUtfLoop = TUtfAdvance (*)(const TLoopContext&, const std::uint8_t*, const std::uint8_t*, std::uint8_t*,
                                 std::uint8_t*, bool);

struct TMultiByteLoops {
    TUtfLoop ToUtf8;
    TUtfLoop ToUtf16;
    TUtfLoop FromUtf8;
    TUtfLoop FromUtf16;
    // A fresh decoder, as a fresh reader has; a fresh encoder.
    void (*ResetDecoder)(TCodecStates&);
    void (*ResetEncoder)(TCodecStates&);
    // The bytes that end the output, as the writer's Flush ends it (at most
    // kMaxFinish).
    std::size_t (*Finish)(TCodecStates&, std::uint8_t* out);
};

inline constexpr std::size_t kMaxFinish = 8;

const TMultiByteLoops& MultiByteLoopsFor(standard::TMultiByteCodec codec);

}  // namespace wrenfold::bulk_standard
