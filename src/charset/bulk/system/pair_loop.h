#pragma once

// The careful loop over the codecs' steps, for every pair whose reader's
// reads are self-contained byte steps (all but UTF-7's): ASCII runs, the
// writer's direct text and the pair's kernel take what cannot fail at
// once; reads with all their bytes at hand go through the steps in bursts;
// a failure, and the last bytes of a piece, go one careful read at a time,
// a read that the piece cuts short held back for the next call.

#include <algorithm>
#include <cstring>
#include <span>
#include <type_traits>

#include "charset/bulk/dispatch.h"
#include "charset/bulk/system/steps.h"

namespace wrenfold::bulk_loops {

// Units of an ASCII run moved at once, for a pair whose both sides pass
// [floor, 0x7F] straight through; the count taken.
template <class Dec, class Enc>
std::size_t AsciiRun(const bulk_dispatch::TKernels& kernels, const std::uint8_t* in, std::size_t units,
                     std::uint8_t* out, std::uint8_t floor) {
    if constexpr (Dec::kInWidth == 1 && Enc::kOutWidth == 1) {
        return kernels.AsciiCopy(in, units, out, floor);
    } else if constexpr (Dec::kInWidth == 1) {
        return kernels.AsciiWiden(in, units, out, floor);
    } else if constexpr (Enc::kOutWidth == 1) {
        return kernels.AsciiNarrow(in, units, out, floor);
    } else {
        // UTF-16LE to UTF-16LE passes every unit.
        std::memcpy(out, in, 2 * units);
        return units;
    }
}

// The pairs that have a kernel: whole blocks of reads that cannot fail.
template <class Dec, class Enc>
inline constexpr bool kHasKernel = (std::is_same_v<Dec, TSingleByteDecoder> &&
                                    std::is_same_v<Enc, TWidestringEncoder>) ||
                                   (std::is_same_v<Dec, TWidestringDecoder> &&
                                    std::is_same_v<Enc, TSingleByteEncoder>) ||
                                   (std::is_same_v<Dec, TWidestringDecoder> && std::is_same_v<Enc, TUtf8Encoder>) ||
                                   (std::is_same_v<Dec, TUtf8Decoder> && std::is_same_v<Enc, TWidestringEncoder>);

// The pair's kernel from `p` on; where it stopped.
template <class Dec, class Enc>
bulk_kernels::TAdvance RunKernel(const bulk_dispatch::TKernels& kernels, const Dec& dec, const Enc& enc,
                                 const std::uint8_t* p, const std::uint8_t* end, std::uint8_t* o,
                                 std::uint8_t* outEnd) {
    if constexpr (std::is_same_v<Dec, TSingleByteDecoder> && std::is_same_v<Enc, TWidestringEncoder>) {
        return kernels.SingleByteToUtf16(*dec.Marked, p, end, o, outEnd);
    } else if constexpr (std::is_same_v<Dec, TWidestringDecoder> && std::is_same_v<Enc, TSingleByteEncoder>) {
        return kernels.Utf16ToSingleByte(*enc.Inverse, p, end, o, outEnd);
    } else if constexpr (std::is_same_v<Dec, TWidestringDecoder> && std::is_same_v<Enc, TUtf8Encoder>) {
        return kernels.Utf16ToUtf8(p, end, o, outEnd);
    } else {
        // The vector forms take only whole blocks of well-formed sequences;
        // the scalar form also takes the reads between them.
        const bulk_kernels::TAdvance fast = kernels.Utf8ToUtf16(p, end, o, outEnd);
        if (fast.In != p || kernels.Utf8ToUtf16 == &bulk_kernels::Utf8ToUtf16Scalar) return fast;
        return bulk_kernels::Utf8ToUtf16Scalar(p, end, o, outEnd);
    }
}

// Reads taken one by one between two ASCII runs.
inline constexpr std::size_t kReadBurst = 32;

// One call's reads and writes, from the front of its input.
template <class Dec, class Enc>
class TPairLoop {
public:
    TPairLoop(TInputState& state, const bulk_dispatch::TKernels& kernels, const Dec& dec, Enc& enc,
              std::span<const std::uint8_t> input, std::span<std::uint8_t> output, bool last)
        : State_(state),
          Kernels_(kernels),
          Dec_(dec),
          Enc_(enc),
          Begin_(input.data()),
          End_(Begin_ + input.size()),
          P_(Begin_),
          OutBegin_(output.data()),
          OutEnd_(OutBegin_ + output.size()),
          O_(OutBegin_),
          Last_(last) {}

    TBulkStep Run() {
        if (State_.CarryLength > 0) {
            if (Room() < Enc::kMaxUnitBytes) return Finish(TBulkStatus::OutputFull);
            const TOutcome carried = CompleteCarriedRead();
            if (carried == TOutcome::Held) return Finish(TBulkStatus::Done);
            if (carried == TOutcome::Failed) return Finish(TBulkStatus::Failed);
        }
        while (P_ < End_) {
            if (TakeWhatCannotFail()) break;
            std::size_t reads = std::min(kReadBurst, Room() / Enc::kMaxUnitBytes);
            if (reads == 0) return Finish(TBulkStatus::OutputFull);
            const std::size_t whole = std::min(reads, Left() / Dec::kMaxRead);
            const std::size_t done = ReadsWithAllBytes(whole);
            if (done == whole && whole > 0) continue;
            // A failure, or the last bytes of the piece.
            if (CarefulReads(reads - done) == TOutcome::Failed) return Finish(TBulkStatus::Failed);
        }
        return Finish(TBulkStatus::Done);
    }

private:
    enum class TOutcome { Written, Held, Failed, PassedOver };

    std::size_t Left() const { return static_cast<std::size_t>(End_ - P_); }
    std::size_t Room() const { return static_cast<std::size_t>(OutEnd_ - O_); }

    TBulkStep Finish(TBulkStatus status) {
        const auto consumed = static_cast<std::size_t>(P_ - Begin_);
        State_.Offset += static_cast<std::int64_t>(consumed);
        return TBulkStep{consumed, static_cast<std::size_t>(O_ - OutBegin_), status};
    }

    // One read from `at` (`available` bytes there) that began at `offset`.
    TOutcome ReadOnce(const std::uint8_t* at, std::size_t available, std::int64_t offset, TDecodeStep& step) {
        step = Dec_.Step(at, available);
        if (step.Error == TDecodeError::Truncated && !Last_) return TOutcome::Held;
        if (step.Error != TDecodeError::None) {
            if (State_.PassOver(TConversionFailure::TKind::Undecodable)) return TOutcome::PassedOver;
            State_.Failure = DecodeFailure(offset, step);
            return TOutcome::Failed;
        }
        const std::ptrdiff_t written = Enc_.TryPut(step.Unit, O_);
        if (written < 0) {
            if (State_.PassOver(TConversionFailure::TKind::Unencodable)) return TOutcome::PassedOver;
            State_.Failure = EncodeFailure(offset, step.Unit);
            return TOutcome::Failed;
        }
        O_ += written;
        return TOutcome::Written;
    }

    // The read that the last piece cut short, completed from this one.
    TOutcome CompleteCarriedRead() {
        std::uint8_t bytes[sizeof State_.Carry + Dec::kMaxRead];
        std::memcpy(bytes, State_.Carry, State_.CarryLength);
        const std::size_t held = State_.CarryLength;
        const std::size_t taken = std::min(Dec::ReadLength(bytes[0]) - held, Left());
        // The last call may come with no input at all, and no address.
        if (taken > 0) std::memcpy(bytes + held, P_, taken);
        TDecodeStep step;
        const TOutcome outcome = ReadOnce(bytes, held + taken, State_.Offset - static_cast<std::int64_t>(held), step);
        if (outcome == TOutcome::Held) {
            if (taken > 0) std::memcpy(State_.Carry + held, P_, taken);
            State_.CarryLength = held + taken;
            P_ += taken;
            return outcome;
        }
        State_.CarryLength = 0;
        // A read that began in the carry used at least the carried bytes.
        P_ += step.Used - held;
        return outcome;
    }

    // Where the next unit is no ASCII, a run would end at once.
    bool AsciiNext() const {
        if constexpr (Dec::kInWidth == 2) return End_ - P_ >= 2 && P_[1] == 0 && P_[0] < 0x80;
        return *P_ < 0x80;
    }

    // An ASCII run, the writer's direct text and the pair's kernel, each
    // where the pair has it; true where they took the rest of the piece.
    bool TakeWhatCannotFail() {
        const std::uint8_t floor = std::max(Dec_.AsciiFloor, Enc_.AsciiFloor);
        if (floor < 0x80 && AsciiNext()) {
            const std::size_t units = std::min(Left() / Dec::kInWidth, Room() / Enc::kOutWidth);
            const std::size_t moved = AsciiRun<Dec, Enc>(Kernels_, P_, units, O_, floor);
            P_ += moved * Dec::kInWidth;
            O_ += moved * Enc::kOutWidth;
            if (P_ == End_) return true;
        }
        if constexpr (std::is_same_v<Enc, TUtf7Encoder>) {
            if (Dec_.AsciiFloor < 0x80) {
                const std::size_t units = std::min(Left() / Dec::kInWidth, Room());
                const std::size_t moved = Enc_.template DirectRun<Dec::kInWidth>(P_, units, O_);
                P_ += moved * Dec::kInWidth;
                O_ += moved;
                if (P_ == End_) return true;
            }
        }
        if constexpr (kHasKernel<Dec, Enc>) {
            const bulk_kernels::TAdvance moved = RunKernel(Kernels_, Dec_, Enc_, P_, End_, O_, OutEnd_);
            P_ = moved.In;
            O_ = moved.Out;
            if (P_ == End_) return true;
        }
        return false;
    }

    // Up to `whole` reads with all their bytes at hand: the step sees as
    // many bytes as a read can take, which it never passes, and nothing can
    // be held. The count done, up to a failure.
    std::size_t ReadsWithAllBytes(std::size_t whole) {
        std::size_t done = 0;
        for (; done < whole; ++done) {
            const TDecodeStep step = Dec_.Step(P_, Dec::kMaxRead);
            if (step.Error != TDecodeError::None) break;
            const std::ptrdiff_t written = Enc_.TryPut(step.Unit, O_);
            if (Enc::kMayRefuse && written < 0) break;
            O_ += written;
            P_ += step.Used;
        }
        return done;
    }

    // Up to `reads` reads the careful way; Failed at the first failure.
    TOutcome CarefulReads(std::size_t reads) {
        for (; reads > 0 && P_ < End_; --reads) {
            TDecodeStep step;
            const std::size_t available = Left();
            const TOutcome outcome = ReadOnce(P_, available, State_.Offset + (P_ - Begin_), step);
            if (outcome == TOutcome::Held) {
                std::memcpy(State_.Carry, P_, available);
                State_.CarryLength = available;
                P_ = End_;
                return outcome;
            }
            P_ += step.Used;
            if (outcome == TOutcome::Failed) return outcome;
        }
        return TOutcome::Written;
    }

    TInputState& State_;
    const bulk_dispatch::TKernels& Kernels_;
    const Dec& Dec_;
    Enc& Enc_;
    const std::uint8_t* const Begin_;
    const std::uint8_t* const End_;
    const std::uint8_t* P_;
    std::uint8_t* const OutBegin_;
    std::uint8_t* const OutEnd_;
    std::uint8_t* O_;
    const bool Last_;
};

template <class Dec, class Enc>
WRENFOLD_LOOP_BODY TBulkStep RunReads(TInputState& state, const bulk_dispatch::TKernels& kernels, const Dec& dec,
                                      Enc& enc, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                                      bool last) {
    return TPairLoop<Dec, Enc>(state, kernels, dec, enc, input, output, last).Run();
}

}  // namespace wrenfold::bulk_loops
