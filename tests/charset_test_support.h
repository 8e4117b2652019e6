#pragma once

// Helpers of the charset tests: codecs over memory streams, code units and
// bytes shown in hex, and a conversion driven through the classes or the
// bulk path.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/stream.h"
#include "charset/bulk/dispatch.h"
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

// A conversion's output and its failures, "OFFSET: TEXT" each in input
// order, in wrenfold-conv's words.
struct Outcome {
    std::string Output;
    std::vector<std::string> Failures;
};

std::string OffsetLine(std::int64_t offset, const std::string& text);

// The converter's loop over the classes: AtEnd before every ReadChar, the
// UTF-7 reader's 0 passed over, CanEncode asked while character references
// are off, going on after a failure with `keepGoing`, and the writer
// flushed once at the end.
Outcome ViaClasses(const std::string& from, const std::string& to, const std::string& input, bool charRefs,
                   bool keepGoing);

// The bulk converter fed `piece` bytes at a time into `room` bytes of
// output, then flushed.
Outcome ViaBulk(const std::string& from, const std::string& to, const std::string& input, bool charRefs, bool keepGoing,
                std::size_t piece, std::size_t room);
// The same with the kernels of one instruction set (see
// bulk_dispatch::SupportedInstructionSets), whatever the process chose.
Outcome ViaBulkIn(bulk_dispatch::TInstructionSet set, const std::string& from, const std::string& to,
                  const std::string& input, bool charRefs, bool keepGoing, std::size_t piece, std::size_t room);

}  // namespace wrenfold::testing_support
