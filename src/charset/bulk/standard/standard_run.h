#pragma once

// The bulk path for a pair of standard charsets that has a loop of its own
// (standard_utf.h): the loop picked for the pair, the tables it reads, and
// the run over the input as it comes, a code point that a piece cuts short
// carried to the next piece.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "charset/bulk.h"
#include "charset/bulk/kernels/single_byte/inverse_table.h"
#include "charset/bulk/kernels/single_byte/single_byte.h"
#include "charset/bulk/standard/multi_byte_loops.h"
#include "charset/bulk/standard/standard_utf.h"
#include "charset/bulk/system/steps.h"

namespace wrenfold {
class TCharReader;
class TCharWriter;
}  // namespace wrenfold

namespace wrenfold::standard {
class TStandardSingleByteReader;
class TStandardSingleByteWriter;
}  // namespace wrenfold::standard

namespace wrenfold::bulk_standard {

class TStandardRun {
public:
    // Whether the pair of standard objects has a loop; `kernels` are the
    // forms the converter took when it was made.
    bool Pick(const TCharReader& reader, TCharWriter& writer, const bulk_dispatch::TKernels& kernels);

    // A new input, read as a fresh reader reads it.
    void BeginInput();

    TBulkStep Run(bulk_loops::TInputState& state, bool charRefs, std::span<const std::uint8_t> input,
                  std::span<std::uint8_t> output, bool last) const;

    // The loop leaves the writer untouched, but for the run state of UTF-7,
    // which it carries in the writer, and a multi-byte encoder's state: the
    // bytes that close it (ISO-2022-JP's way back to ASCII).
    std::size_t Close(std::span<std::uint8_t> output) const;

private:
    using TLoop = TUtfLoop;

    void PickPointByPoint(const TCharReader& reader, TCharWriter& writer,
                          const standard::TStandardSingleByteReader* singleReader,
                          const standard::TStandardSingleByteWriter* singleWriter, bool fromUtf16, bool toUtf16);
    void PickMultiByte(const TCharReader& reader, TCharWriter& writer, bool fromUtf16, bool toUtf16);
    void MakeInverse(const standard::TStandardSingleByteWriter& writer);
    TLoopContext Context(bool charRefs) const;
    // The code point that begins in the carry, joined with the front of the
    // input; false when the call is over (the carry grown, no room, or a
    // failure).
    bool RunCarry(bulk_loops::TInputState& state, const TLoopContext& context, std::span<const std::uint8_t> input,
                  std::span<std::uint8_t> output, bool last, TBulkStep& result) const;

    TLoop Loop_ = nullptr;
    TLoop LittleEndian_ = nullptr;  // the loop that Loop_ swaps UTF-16BE for
    const bulk_dispatch::TKernels* Kernels_ = nullptr;
    const standard::TStandardTable* Table_ = nullptr;
    bulk_kernels::TDecodeTable Decode_{};
    std::unique_ptr<TInverseTable> Inverse_;
    TPointCodec From_ = TPointCodec::Utf8;
    TPointCodec To_ = TPointCodec::Utf16Le;
    standard::TStandardUtf7Writer* Utf7_ = nullptr;
    // A multi-byte charset's loops, tables, and the states its loop carries
    // on; a call whose result is not taken leaves them as they were.
    const TMultiByteLoops* MultiByte_ = nullptr;
    const TMultiByteTables* MultiByteTables_ = nullptr;
    bool MultiByteWriter_ = false;
    mutable TCodecStates States_;
};

}  // namespace wrenfold::bulk_standard
