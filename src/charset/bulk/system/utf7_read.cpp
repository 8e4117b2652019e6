#include "charset/bulk/system/utf7_read.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "charset/bulk/system/pair_loop.h"
#include "charset/bulk/system/utf7_window_reads.h"

namespace wrenfold::bulk_loops {

namespace {

template <class Enc>
class TUtf7ReadLoop {
public:
    TUtf7ReadLoop(TInputState& state, const bulk_dispatch::TKernels& kernels, const bulk_utf7::TBase64Values& values,
                  Enc& enc, std::span<const std::uint8_t> input, std::span<std::uint8_t> output, bool last)
        : State_(state),
          Run_(state.Utf7),
          Kernels_(kernels),
          Values_(values),
          Enc_(enc),
          Begin_(input.data()),
          End_(Begin_ + input.size()),
          P_(Begin_),
          OutBegin_(output.data()),
          OutEnd_(OutBegin_ + output.size()),
          O_(OutBegin_),
          Last_(last) {}

    TBulkStep Run() {
        for (;;) {
            if (Room() < kRoomPerByte) return Finish(TBulkStatus::OutputFull);
            if (State_.Pending != 0) {
                const char16_t unit = State_.Pending;
                State_.Pending = 0;
                if (!Put(unit, State_.PendingOffset)) return Finish(TBulkStatus::Failed);
                continue;
            }
            if (P_ == End_) break;
            if (TakeWindows() || TakeDirectText()) continue;
            if (!State_.InRead) BeginRead();
            const TUtf7Step step = TakeWholeGroup() ? TUtf7Step::Return : DecodeUtf7Byte(Run_, *P_++, State_.Delivery);
            if (step == TUtf7Step::ReadOn) continue;
            if (step == TUtf7Step::Invalid) return Failed();
            if (!Deliver(OffsetOf(P_))) return Finish(TBulkStatus::Failed);
        }
        if (Last_ && State_.InRead) return EndOfInput();
        return Finish(TBulkStatus::Done);
    }

private:
    static constexpr std::size_t kRoomPerByte = 2 * Enc::kMaxUnitBytes;

    std::size_t Room() const { return static_cast<std::size_t>(OutEnd_ - O_); }
    std::int64_t OffsetOf(const std::uint8_t* at) const { return State_.Offset + (at - Begin_); }

    TBulkStep Finish(TBulkStatus status) {
        const auto consumed = static_cast<std::size_t>(P_ - Begin_);
        State_.Offset += static_cast<std::int64_t>(consumed);
        return TBulkStep{consumed, static_cast<std::size_t>(O_ - OutBegin_), status};
    }

    // A unit that a read returned at `offset`; false when it is reported.
    bool Put(char16_t unit, std::int64_t offset) {
        const std::ptrdiff_t written = Enc_.TryPut(unit, O_);
        if (written < 0) {
            State_.Failure = EncodeFailure(offset, unit);
            return false;
        }
        O_ += written;
        return true;
    }

    // The end of a read: its unit, then its second one, which the next read
    // returns without a byte, from where this one ended.
    bool Deliver(std::int64_t nextOffset) {
        const TUtf7Delivery delivery = State_.Delivery;
        State_.Delivery = {};
        State_.InRead = false;
        if (delivery.Pending != 0) {
            State_.Pending = delivery.Pending;
            State_.PendingOffset = nextOffset;
        }
        return delivery.Result == 0 || Put(delivery.Result, State_.ReadStart);
    }

    TBulkStep Failed() {
        TConversionFailure failure;
        failure.Offset = State_.ReadStart;
        failure.Message = kInvalidUtf7Message;
        failure.Byte = State_.ReadLead;
        State_.Failure = failure;
        State_.Delivery = {};
        State_.InRead = false;
        return Finish(TBulkStatus::Failed);
    }

    void BeginRead() {
        State_.InRead = true;
        State_.ReadStart = OffsetOf(P_);
        State_.ReadLead = *P_;
    }

    // Whole windows, for a writer that encodes every unit, from where no
    // read is in progress; true where they took something.
    bool TakeWindows() {
        if constexpr (!Enc::kMayRefuse) {
            if (!State_.InRead) {
                const std::uint8_t* const from = P_;
                TUtf7WindowReads<Enc>(State_, Kernels_, Values_, Enc_, Begin_, End_, P_, OutEnd_, O_).Run(P_, O_);
                return P_ != from;
            }
        }
        return false;
    }

    // Outside a run every byte but "+" is a read of its own value: those
    // that the writer takes as they are, at once; true where there were any.
    bool TakeDirectText() {
        if (State_.InRead || Run_.InBase64) return false;
        const auto* plus = static_cast<const std::uint8_t*>(std::memchr(P_, '+', static_cast<std::size_t>(End_ - P_)));
        const std::uint8_t* stop = plus == nullptr ? End_ : plus;
        const std::size_t units = std::min(static_cast<std::size_t>(stop - P_), Room() / Enc::kOutWidth);
        std::size_t moved = 0;
        if constexpr (std::is_same_v<Enc, TUtf7Encoder>) {
            moved = Enc_.template DirectRun<1>(P_, units, O_);
        } else if (Enc_.AsciiFloor < 0x80) {
            // Byte 0 gives no unit, so it ends the run.
            moved = AsciiRun<TUtf8Decoder, Enc>(Kernels_, P_, units, O_, 1);
        }
        P_ += moved;
        O_ += moved * Enc::kOutWidth;
        return moved > 0;
    }

    // At a group boundary in a run: four base64 characters at once, as
    // the step takes them; false where the next four are not all such.
    bool TakeWholeGroup() {
        if (!Run_.InBase64 || Run_.CharCount % 4 != 0 || End_ - P_ < 4) return false;
        const auto& value = Values_.Value;
        const std::array<std::uint8_t, 4> group = {value[P_[0]], value[P_[1]], value[P_[2]], value[P_[3]]};
        if ((group[0] | group[1] | group[2] | group[3]) >= 64) return false;
        utf7::TakeWholeGroup(Run_, group, State_.Delivery);
        P_ += 4;
        return true;
    }

    // The input ended during a read.
    TBulkStep EndOfInput() {
        if (DecodeUtf7End(Run_, State_.Delivery) == TUtf7Step::Invalid) return Failed();
        if (!Deliver(OffsetOf(P_))) return Finish(TBulkStatus::Failed);
        // Its second unit, if any, still needs room.
        if (State_.Pending != 0) return Finish(TBulkStatus::OutputFull);
        return Finish(TBulkStatus::Done);
    }

    TInputState& State_;
    TUtf7ReadState& Run_;
    const bulk_dispatch::TKernels& Kernels_;
    const bulk_utf7::TBase64Values& Values_;
    Enc& Enc_;
    const std::uint8_t* const Begin_;
    const std::uint8_t* const End_;
    const std::uint8_t* P_;
    std::uint8_t* const OutBegin_;
    std::uint8_t* const OutEnd_;
    std::uint8_t* O_;
    const bool Last_;
};

}  // namespace

template <class Enc>
WRENFOLD_LOOP_BODY TBulkStep RunUtf7Reads(TInputState& state, const bulk_dispatch::TKernels& kernels,
                                          const bulk_utf7::TBase64Values& values, Enc& enc,
                                          std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                                          bool last) {
    return TUtf7ReadLoop<Enc>(state, kernels, values, enc, input, output, last).Run();
}

template TBulkStep RunUtf7Reads(TInputState&, const bulk_dispatch::TKernels&, const bulk_utf7::TBase64Values&,
                                TSingleByteEncoder&, std::span<const std::uint8_t>, std::span<std::uint8_t>, bool);
template TBulkStep RunUtf7Reads(TInputState&, const bulk_dispatch::TKernels&, const bulk_utf7::TBase64Values&,
                                TUtf8Encoder&, std::span<const std::uint8_t>, std::span<std::uint8_t>, bool);
template TBulkStep RunUtf7Reads(TInputState&, const bulk_dispatch::TKernels&, const bulk_utf7::TBase64Values&,
                                TWidestringEncoder&, std::span<const std::uint8_t>, std::span<std::uint8_t>, bool);
template TBulkStep RunUtf7Reads(TInputState&, const bulk_dispatch::TKernels&, const bulk_utf7::TBase64Values&,
                                TUtf7Encoder&, std::span<const std::uint8_t>, std::span<std::uint8_t>, bool);

}  // namespace wrenfold::bulk_loops
