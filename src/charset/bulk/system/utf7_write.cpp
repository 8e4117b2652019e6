#include "charset/bulk/system/utf7_write.h"

namespace wrenfold::bulk_loops {

// The reads of one call from UTF-16LE to UTF-7, whose reads are two bytes
// each and whose writer encodes every unit: all whole units at once
// through the writer over units, a unit that the last piece cut short
// completed first, and a last odd byte held back or, with `last`, failing.
WRENFOLD_LOOP_BODY TBulkStep RunUtf7Writes(TInputState& state, const bulk_dispatch::TKernels& kernels,
                                           TUtf7Encoder& enc, const bulk_utf7::TBase64Pairs& pairs,
                                           std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                                           bool last) {
    const std::uint8_t* const begin = input.data();
    const std::uint8_t* const end = begin + input.size();
    const std::uint8_t* p = begin;
    std::uint8_t* const outBegin = output.data();
    std::uint8_t* const outEnd = outBegin + output.size();
    std::uint8_t* o = outBegin;

    auto finish = [&](TBulkStatus status) {
        const auto consumed = static_cast<std::size_t>(p - begin);
        state.Offset += static_cast<std::int64_t>(consumed);
        return TBulkStep{consumed, static_cast<std::size_t>(o - outBegin), status};
    };
    // The read of the one byte at `at`, cut short by the end of the input.
    auto truncated = [&](const std::uint8_t* at, std::int64_t offset) {
        state.Failure = DecodeFailure(offset, DecodeWidestring(at, 1));
        return finish(TBulkStatus::Failed);
    };

    if (state.CarryLength > 0) {
        if (static_cast<std::size_t>(outEnd - o) < kUtf7MaxUnitLength) return finish(TBulkStatus::OutputFull);
        if (p == end) {
            if (!last) return finish(TBulkStatus::Done);
            state.CarryLength = 0;
            return truncated(state.Carry, state.Offset - 1);
        }
        const std::uint8_t bytes[2] = {state.Carry[0], *p++};
        state.CarryLength = 0;
        o += EncodeUtf7(enc.State, DecodeWidestring(bytes, 2).Unit, o);
    }
    const auto units = static_cast<std::size_t>(end - p) / 2;
    const bulk_utf7::TEncoded encoded =
        kernels.Utf7EncodeUtf16(enc.State, pairs, p, units, o, static_cast<std::size_t>(outEnd - o));
    p += 2 * encoded.Units;
    o += encoded.Bytes;
    if (encoded.Units < units) return finish(TBulkStatus::OutputFull);
    if (p < end) {
        if (!last) {
            state.Carry[0] = *p++;
            state.CarryLength = 1;
            return finish(TBulkStatus::Done);
        }
        ++p;
        return truncated(p - 1, state.Offset + (p - 1 - begin));
    }
    return finish(TBulkStatus::Done);
}

}  // namespace wrenfold::bulk_loops
