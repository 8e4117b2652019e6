#pragma once

// The bulk path's loop from UTF-16LE to UTF-7: the writer over units of
// kernels/utf7_write/, with a unit that a piece cuts short held for the next.

#include <span>

#include "charset/bulk/dispatch.h"
#include "charset/bulk/system/steps.h"

namespace wrenfold::bulk_loops {

WRENFOLD_LOOP_BODY TBulkStep RunUtf7Writes(TInputState& state, const bulk_dispatch::TKernels& kernels,
                                           TUtf7Encoder& enc, const bulk_utf7::TBase64Pairs& pairs,
                                           std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                                           bool last);

}  // namespace wrenfold::bulk_loops
