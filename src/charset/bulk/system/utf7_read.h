#pragma once

// The bulk path's loop for the UTF-7 reader, whose reads run over any
// number of bytes and may give two units: through the reader's step
// (DecodeUtf7Byte), with whole groups taken at once inside a run, and, for
// a writer that encodes every unit, windows of 64 bytes whose classes are
// known at once (utf7_window_reads.h).

#include <span>

#include "charset/bulk/dispatch.h"
#include "charset/bulk/system/steps.h"

namespace wrenfold::bulk_loops {

// One call's reads from `input` into `output` through the encoder; made for
// each of the encoders of steps.h.
template <class Enc>
WRENFOLD_LOOP_BODY TBulkStep RunUtf7Reads(TInputState& state, const bulk_dispatch::TKernels& kernels,
                                          const bulk_utf7::TBase64Values& values, Enc& enc,
                                          std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                                          bool last);

extern template TBulkStep RunUtf7Reads(TInputState&, const bulk_dispatch::TKernels&, const bulk_utf7::TBase64Values&,
                                       TSingleByteEncoder&, std::span<const std::uint8_t>, std::span<std::uint8_t>,
                                       bool);
extern template TBulkStep RunUtf7Reads(TInputState&, const bulk_dispatch::TKernels&, const bulk_utf7::TBase64Values&,
                                       TUtf8Encoder&, std::span<const std::uint8_t>, std::span<std::uint8_t>, bool);
extern template TBulkStep RunUtf7Reads(TInputState&, const bulk_dispatch::TKernels&, const bulk_utf7::TBase64Values&,
                                       TWidestringEncoder&, std::span<const std::uint8_t>, std::span<std::uint8_t>,
                                       bool);
extern template TBulkStep RunUtf7Reads(TInputState&, const bulk_dispatch::TKernels&, const bulk_utf7::TBase64Values&,
                                       TUtf7Encoder&, std::span<const std::uint8_t>, std::span<std::uint8_t>, bool);

}  // namespace wrenfold::bulk_loops
