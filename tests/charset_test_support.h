#pragma once

// Helpers of the charset tests: codecs over memory streams, and code units
// and bytes shown in hex.

#include <cstdint>
#include <string>
#include <vector>

#include "base/stream.h"
#include "charset/charrw.h"

namespace wrenfold::testing_support {

// Texts with NUL bytes in them need their length spelt out.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

// "U+0041 U+00E9".
std::string HexUnits(const std::u16string& units);

// A memory stream holding the bytes, positioned at 0.
TMemoryStream* NewStreamOf(const std::string& bytes);
std::string ContentsOf(const TMemoryStream& stream);

// A memory stream that records its destruction in a flag.
class TWatchedStream : public TMemoryStream {
public:
    explicit TWatchedStream(bool& destroyed) : Destroyed_(destroyed) { Destroyed_ = false; }
    ~TWatchedStream() override { Destroyed_ = true; }

private:
    bool& Destroyed_;
};

// What a reader makes of the bytes, asking AtEnd before every ReadChar and
// going on after a failure: units as "U+0041", a failure as
// "!AT-AFTER:MESSAGE" with the stream positions before and after the
// failing read, all joined by spaces. A failure that is not EIllegalChar is
// marked "!!" instead of "!". The reader gets a stream of its own.
std::string Transcript(TCharReader& reader, const std::string& bytes);

// Every unit through WriteChar, then Flush; the bytes written.
std::string WriteAll(TCharWriter& writer, const std::u16string& units);

}  // namespace wrenfold::testing_support
