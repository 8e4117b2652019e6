#pragma once

// Helpers of the charset tests: codecs over memory streams, code units and
// bytes shown in hex, and a conversion driven through the classes or the
// bulk path.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/stream.h"
#include "cpu/instruction_sets.h"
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

// The classes' reference loop (reference/classes_loop.h), its failures in
// wrenfold-conv's words.
Outcome ViaClasses(const std::string& from, const std::string& to, const std::string& input, bool charRefs,
                   bool keepGoing);

// The bulk converter fed `piece` bytes at a time into `room` bytes of
// output, then flushed.
Outcome ViaBulk(const std::string& from, const std::string& to, const std::string& input, bool charRefs, bool keepGoing,
                std::size_t piece, std::size_t room);
// The same with the kernels of one instruction set (see
// cpu::SupportedInstructionSets), whatever the process chose.
Outcome ViaBulkIn(cpu::TInstructionSet set, const std::string& from, const std::string& to, const std::string& input,
                  bool charRefs, bool keepGoing, std::size_t piece, std::size_t room);

// Lines joined, each ended by a newline.
std::string Joined(const std::vector<std::string>& lines);
// Where two outputs part, with some bytes of each around it.
std::string Difference(const std::string& expected, const std::string& actual);
// The units through the charset's own writer (a unit it cannot encode is
// dropped), flushed.
std::string Encoded(const std::string& charset, const std::u16string& units);

// A pair whose kernel takes whole blocks, the text it converts, and raw
// bytes of From to put into the text: where each kernel's forms must stop
// before what they cannot take, and the converter give what the classes
// give around it.
struct KernelCase {
    std::string Name;
    std::string From;
    std::string To;
    std::u16string Text;             // written in From by its writer
    std::vector<std::string> Items;  // raw bytes of From put in
};
void PrintTo(const KernelCase& c, std::ostream* os);
std::vector<KernelCase> KernelCases();

// What the UTF-7 writer makes of units; units as UTF-16LE bytes.
std::string Written(const std::u16string& units);
std::string AsUtf16(const std::u16string& units);
// Units in runs of every length from 0 to 70, at every place of a window
// of 32 units, between direct units of both kinds, "+" inside and outside
// runs.
std::u16string SomeUnitRuns();

}  // namespace wrenfold::testing_support
