#pragma once

// The bulk path's loops for the standard UTF-8 and UTF-16LE: whole runs of
// ASCII through the dispatched ASCII kernels, every other code point through
// the same step that the standard reader takes, so that failures, their
// kinds and the bytes they take are the reader's.

#include <cstddef>
#include <cstdint>

#include "charset/bulk/dispatch.h"
#include "charset/standard.h"

namespace wrenfold::bulk_standard {

enum class TStop : std::uint8_t {
    Done,        // all the input taken
    OutputFull,  // less room than one more code point needs
    NeedMore,    // the input ends inside a code point and more may come
    Failed,      // `In` begins bytes that the reader refuses
};

struct TUtfAdvance {
    const std::uint8_t* In;
    std::uint8_t* Out;
    TStop Stop = TStop::Done;
    // Failed: the reader's kind and the bytes its refusal takes.
    TMalformedKind Kind = TMalformedKind::Truncated;
    std::uint8_t Used = 0;
};

// Room a call needs to make progress: one code point, as four bytes.
inline constexpr std::size_t kRoomForOne = 4;

// With `last`, input that ends inside a code point is refused as the reader
// refuses it at the end of its stream.
TUtfAdvance Utf8ToUtf16(const bulk_dispatch::TKernels& kernels, const std::uint8_t* in, const std::uint8_t* inEnd,
                        std::uint8_t* out, std::uint8_t* outEnd, bool last);
TUtfAdvance Utf16ToUtf8(const bulk_dispatch::TKernels& kernels, const std::uint8_t* in, const std::uint8_t* inEnd,
                        std::uint8_t* out, std::uint8_t* outEnd, bool last);

}  // namespace wrenfold::bulk_standard
