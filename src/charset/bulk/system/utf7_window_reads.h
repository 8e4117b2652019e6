#pragma once

// The UTF-7 reads of a call for a writer that encodes every unit, from
// where no read is in progress, for as long as they are plain: direct
// text, and a run of any length, taken in windows of 64 bytes whose classes
// are known at once, so that where direct text and runs end comes from
// bits rather than from the bytes. They stop before a read that fails, near
// the end of the piece and with little room, and leave the run state as the
// steps would have left it there (through utf7.h), for the steps to go on.

#include <cstring>
#include <type_traits>

#include "charset/bulk/dispatch.h"
#include "charset/bulk/system/steps.h"
#include "charset/bulk/kernels/utf7_read/utf7_read.h"

namespace wrenfold::bulk_loops {

template <class Enc>
class TUtf7WindowReads {
public:
    using TWindow = bulk_utf7::TWindow;

    TUtf7WindowReads(TInputState& state, const bulk_dispatch::TKernels& kernels, const bulk_utf7::TBase64Values& values,
                     Enc& enc, const std::uint8_t* begin, const std::uint8_t* end, const std::uint8_t* p,
                     std::uint8_t* outEnd, std::uint8_t* o)
        : State_(state),
          Kernels_(kernels),
          Values_(values),
          Enc_(enc),
          Begin_(begin),
          End_(end),
          OutEnd_(outEnd),
          Q_(p),
          W_(o),
          InRun_(state.Utf7.InBase64),
          Chars_(state.Utf7.CharCount),
          Bytes_(state.Utf7.ByteCount),
          High_(state.Utf7.HighByte),
          Plus_(p),
          VectorRuns_(kernels.Utf7DecodeRunUnits != bulk_utf7::DecodeRunUnitsScalar) {}

    // Reads whole windows while there are bytes and room for one; then the
    // state as the steps leave it. Where they stopped in the input and the
    // output.
    void Run(const std::uint8_t*& p, std::uint8_t*& o) {
        while (End_ - Q_ >= kWindowInput && OutEnd_ - W_ >= kWindowRoom) {
            if (!ReadWindow()) break;
        }
        LeaveState();
        p = Q_;
        o = W_;
    }

private:
    static_assert(!Enc::kMayRefuse);
    static constexpr bool kIsUtf7 = std::is_same_v<Enc, TUtf7Encoder>;
    // Its TryPut only writes at `out`, so a unit may be written and then
    // not counted.
    static constexpr bool kPlainPut = !kIsUtf7;
    // A window gives at most a unit for each of its bytes; the puts below
    // write up to 16 units past what they count.
    static constexpr std::ptrdiff_t kWindowRoom =
        (TWindow::kSize + 16) * static_cast<std::ptrdiff_t>(Enc::kMaxUnitBytes);
    // A window's bytes, and those that the eight-byte loads read past it.
    static constexpr std::ptrdiff_t kWindowInput = TWindow::kSize + 16;

    enum class TWindowStep { Next, EnterRun, WindowDone, Stopped };

    // Whether the writer takes [1, 0x7F] as they are: known for the
    // Unicode writers, asked of the others.
    bool AsciiStraight() const {
        return std::is_same_v<Enc, TWidestringEncoder> || std::is_same_v<Enc, TUtf8Encoder> || Enc_.AsciiFloor < 0x80;
    }

    void PutIf(char16_t unit, bool take) {
        if constexpr (kPlainPut) {
            const std::ptrdiff_t written = Enc_.TryPut(unit, W_);
            W_ += take ? written : 0;
        } else if (take) {
            W_ += Enc_.TryPut(unit, W_);
        }
    }

    // Where none of the first `count` of three UTF-16LE units in `le` is 0:
    // all three written, `count` of them counted. (A borrow from a unit of
    // 0 marks only units after it.)
    bool PutThreeUnitsAtOnce(std::uint64_t le, unsigned count) {
        constexpr std::uint64_t kLow = 0x000100010001u;
        static constexpr std::uint64_t kCounted[] = {0, 0x8000u, 0x80008000u, 0x800080008000u};
        if (((le - kLow) & ~le & kCounted[count]) != 0) return false;
        std::memcpy(W_, &le, 8);
        W_ += 2 * count;
        return true;
    }

    // The first `count` units of UnitsOfSix, but those that are 0.
    void PutUnits(std::uint64_t units, unsigned count) {
        if constexpr (std::is_same_v<Enc, TWidestringEncoder>) {
            const std::uint64_t x = units >> 8;
            if (PutThreeUnitsAtOnce(x >> 32 | (x & 0xFFFF0000u) | (x & 0xFFFFu) << 32, count)) return;
        }
#pragma GCC unroll 3
        for (unsigned k = 0; k < 3; ++k) {
            const char16_t unit = bulk_utf7::UnitOfSix(units, k);
            PutIf(unit, k < count && unit != 0);
        }
    }

    // The first `count` units of DecodeLeadingUnits, but those that are 0.
    void PutUnitsLE(std::uint64_t le, unsigned count) {
        if constexpr (std::is_same_v<Enc, TWidestringEncoder>) {
            if (PutThreeUnitsAtOnce(le, count)) return;
        }
#pragma GCC unroll 3
        for (unsigned k = 0; k < 3; ++k) {
            const auto unit = static_cast<char16_t>(le >> (16 * k));
            PutIf(unit, k < count && unit != 0);
        }
    }

    // The writer's view of direct text: a run it closes first, or bytes it
    // encodes.
    void PutDirectThroughUtf7(const std::uint8_t* at, std::size_t count) {
        std::size_t done = 0;
        while (done < count) {
            const std::size_t taken = Enc_.template DirectRun<1>(at + done, count - done, W_);
            W_ += taken;
            done += taken;
            if (done < count) W_ += Enc_.TryPut(at[done++], W_);
        }
    }

    // `count` bytes of direct text at `at` in the window at `base`, each a
    // read of its own value.
    void PutDirect(const TWindow& window, const std::uint8_t* base, const std::uint8_t* at, std::size_t count) {
        if constexpr (kIsUtf7) {
            PutDirectThroughUtf7(at, count);
        } else if (AsciiStraight()) {
            if (count <= 16) {
                if constexpr (Enc::kOutWidth == 1) {
                    std::memcpy(W_, at, 16);
                } else {
                    std::memcpy(W_, window.Wide + 2 * (at - base), 32);
                }
            } else if constexpr (Enc::kOutWidth == 1) {
                Kernels_.Utf7DirectBytes(at, count, W_);
            } else {
                Kernels_.Utf7DirectUnits(at, count, W_);
            }
            W_ += count * Enc::kOutWidth;
        } else {
            for (std::size_t k = 0; k < count; ++k) W_ += Enc_.TryPut(at[k], W_);
        }
    }

    // Direct text from `at` for as long as it goes (at least to the
    // window's end); the bytes taken.
    std::size_t PutLongDirect(const TWindow& window, const std::uint8_t* base, const std::uint8_t* at) {
        const auto available = static_cast<std::size_t>(End_ - at);
        const auto room = static_cast<std::size_t>(OutEnd_ - W_) / Enc::kOutWidth;
        std::size_t taken = 0;
        if constexpr (kIsUtf7) {
            taken = Enc_.template DirectRun<1>(at, std::min(available, room), W_);
            if (taken == 0) {
                // The writer's own view of the byte differs: it closes a
                // run or encodes the byte.
                W_ += Enc_.TryPut(*at, W_);
                return 1;
            }
        } else if (AsciiStraight()) {
            if constexpr (Enc::kOutWidth == 1) {
                taken = Kernels_.Utf7DirectBytes(at, std::min(available, room), W_);
            } else {
                taken = Kernels_.Utf7DirectUnits(at, std::min(available, room), W_);
            }
        } else {
            taken = TWindow::kSize - static_cast<std::size_t>(at - base);
            PutDirect(window, base, at, taken);
            return taken;
        }
        W_ += taken * Enc::kOutWidth;
        return taken;
    }

    // Eight characters at `at`, two whole groups: three units, and the same
    // parity of the run's bytes after them.
    void TakeTwoGroups(const std::uint8_t* at) {
        if ((Bytes_ & 1) == 0) {
            PutUnitsLE(bulk_utf7::DecodeEightUnits(Values_, at), 3);
            High_ = 0;
        } else {
            const std::uint64_t units = bulk_utf7::UnitsOfSix(bulk_utf7::DecodeEightValid(Values_, at), true, High_);
            PutUnits(units, 3);
            High_ = static_cast<std::uint8_t>(units);
        }
        Chars_ += 8;
        Bytes_ += 6;
    }

    // The commonest run, short and closed in the window, its "+" at `pos`:
    // its one to seven characters and how it ends, at once. False where it
    // is not one.
    bool TakeShortRun(const TWindow& window, const std::uint8_t* base, unsigned& pos) {
        if (pos + 1 >= TWindow::kSize) return false;
        const unsigned first = pos + 1;
        const std::uint64_t after = ~window.Base64 >> first;
        const unsigned length = after == 0 ? TWindow::kSize : static_cast<unsigned>(__builtin_ctzll(after));
        const unsigned endAt = first + length;
        const unsigned ending = bulk_utf7::RunEnding(length & 7, false);
        if (length - 1 >= 7 || endAt >= TWindow::kSize || (ending & 4) != 0) return false;
        PutUnitsLE(bulk_utf7::DecodeLeadingUnits(Values_, base + first, length), ending & 3);
        const bool endsWithDash = ((window.Dash >> endAt) & 1) != 0;
        Dash_ = endsWithDash && utf7::DashReadsOn(length % 4 == 0) ? base + endAt : nullptr;
        pos = endAt + (endsWithDash ? 1 : 0);
        return true;
    }

    // Outside a run at `pos`: direct text up to the next byte that stops
    // it, and that byte.
    TWindowStep ReadOutsideRun(const TWindow& window, const std::uint8_t* base, unsigned& pos) {
        const std::uint64_t stops = window.Stop >> pos;
        if (stops == 0) {
            // Direct text to the window's end and perhaps far past it: as
            // far as it goes, and a new window after it.
            pos += static_cast<unsigned>(PutLongDirect(window, base, base + pos));
            return TWindowStep::WindowDone;
        }
        const auto length = static_cast<unsigned>(__builtin_ctzll(stops));
        PutDirect(window, base, base + pos, length);
        pos += length;
        if (pos == TWindow::kSize) return TWindowStep::WindowDone;
        if (((window.Stop & window.Base64) >> pos & 1) == 0) {
            // Not "+": a read of its own value; 0 gives no unit.
            const std::uint8_t byte = base[pos];
            PutIf(byte, byte != 0);
            ++pos;
            return TWindowStep::Next;
        }
        Plus_ = base + pos;
        if (TakeShortRun(window, base, pos)) return TWindowStep::Next;
        ++pos;
        InRun_ = true;
        Chars_ = 0;
        Bytes_ = 0;
        return pos == TWindow::kSize ? TWindowStep::WindowDone : TWindowStep::EnterRun;
    }

    // After a run's "-" or other end at base[pos]: as ReadInRun leaves it.
    void EndRunAt(const TWindow& window, const std::uint8_t* base, unsigned& pos, unsigned length) {
        const bool endsWithDash = ((window.Dash >> pos) & 1) != 0;
        Dash_ = endsWithDash && utf7::DashReadsOn(length % 4 == 0) ? base + pos : nullptr;
        pos += endsWithDash ? 1 : 0;
        InRun_ = false;
    }

    // The `length` characters of a run at `pos`, a group boundary after an
    // even byte count, in one kernel call: up to the window's end in whole
    // groups of eight, or to the run's end where the window holds it. False
    // where they give a unit of 0 or end in half a unit, both left to the
    // group-by-group reads; nothing is then taken.
    bool TakeRunAtOnce(const TWindow& window, const std::uint8_t* base, unsigned& pos, unsigned length,
                       TWindowStep& step) {
        const unsigned eights = length / 8;
        const bool toWindowEnd = pos + length == TWindow::kSize;
        const unsigned ending = toWindowEnd ? 0 : bulk_utf7::RunEnding(length % 8, false);
        if ((ending & 4) != 0) return false;
        const unsigned chars = toWindowEnd ? 8 * eights : length;
        const unsigned units = 3 * eights + (ending & 3);
        if (!Kernels_.Utf7DecodeRunUnits(Values_, base + pos, chars, units, W_)) return false;
        W_ += 2 * units;
        Chars_ += 8 * eights;
        Bytes_ += 6 * eights;
        High_ = 0;
        pos += chars;
        if (toWindowEnd) {
            step = TWindowStep::WindowDone;
        } else {
            EndRunAt(window, base, pos, length);
            step = TWindowStep::Next;
        }
        return true;
    }

    // At a group boundary in a run at `pos`: its characters left in the
    // window, and its end where the window holds it.
    TWindowStep ReadInRun(const TWindow& window, const std::uint8_t* base, unsigned& pos) {
        const std::uint64_t others = ~window.Base64 >> pos;
        unsigned length = others == 0 ? TWindow::kSize - pos : static_cast<unsigned>(__builtin_ctzll(others));
        if constexpr (std::is_same_v<Enc, TWidestringEncoder>) {
            TWindowStep step = TWindowStep::Next;
            if (VectorRuns_ && length >= 16 && (Bytes_ & 1) == 0 && TakeRunAtOnce(window, base, pos, length, step)) {
                return step;
            }
        }
        for (; length >= 8; length -= 8, pos += 8) TakeTwoGroups(base + pos);
        // A run that goes on past the window goes on in the next one.
        if (pos + length == TWindow::kSize) return TWindowStep::WindowDone;
        // The run ends at base[pos + length].
        const bool endsWithDash = ((window.Dash >> (pos + length)) & 1) != 0;
        if (length == 0 && Chars_ == 0) {
            // "+-" is the plus sign; "+" before anything else fails.
            if (!endsWithDash) return TWindowStep::Stopped;
            PutIf(u'+', true);
            ++pos;
            InRun_ = false;
            return TWindowStep::Next;
        }
        const bool odd = (Bytes_ & 1) != 0;
        const unsigned ending = bulk_utf7::RunEnding(length, odd);
        // A last group that leaves half a unit fails.
        if ((ending & 4) != 0) return TWindowStep::Stopped;
        if (odd) {
            PutUnits(bulk_utf7::UnitsOfSix(bulk_utf7::DecodeLeading(Values_, base + pos, length), true, High_),
                     ending & 3);
        } else {
            PutUnitsLE(bulk_utf7::DecodeLeadingUnits(Values_, base + pos, length), ending & 3);
        }
        pos += length;
        // Any end but a "-" after whole groups is a read of its own value,
        // as direct text is.
        Dash_ = endsWithDash && utf7::DashReadsOn(length % 4 == 0) ? base + pos : nullptr;
        pos += endsWithDash ? 1 : 0;
        InRun_ = false;
        return TWindowStep::Next;
    }

    // One window from Q_; false where a read that fails stopped it.
    bool ReadWindow() {
        const std::uint8_t* const base = Q_;
        TWindow window;
        Kernels_.Utf7Classify(base, window);
        unsigned pos = 0;
        TWindowStep step = TWindowStep::Next;
        while (pos < TWindow::kSize) {
            step = InRun_ ? TWindowStep::EnterRun : ReadOutsideRun(window, base, pos);
            if (step == TWindowStep::EnterRun) step = ReadInRun(window, base, pos);
            if (step == TWindowStep::WindowDone || step == TWindowStep::Stopped) break;
        }
        Q_ = base + pos;
        return step != TWindowStep::Stopped;
    }

    // The run state as the steps leave it at Q_, and a read in progress
    // there: a run's first group, or a "-" that a read went on after.
    void LeaveState() {
        TUtf7ReadState& run = State_.Utf7;
        if (InRun_ && Chars_ > 0) {
            utf7::SetAfterWholeGroups(run, Chars_, Bytes_, High_);
        } else if (InRun_) {
            // The read of the run's first group began at its "+", or at a
            // "-" just before it.
            utf7::OpenRun(run);
            const std::uint8_t* const readStart = Dash_ != nullptr && Plus_ == Dash_ + 1 ? Dash_ : Plus_;
            BeginRead(readStart);
        } else {
            run.InBase64 = false;
            if (Dash_ != nullptr && Q_ == Dash_ + 1) BeginRead(Dash_);
        }
    }

    void BeginRead(const std::uint8_t* at) {
        State_.InRead = true;
        State_.ReadStart = State_.Offset + (at - Begin_);
        State_.ReadLead = *at;
    }

    TInputState& State_;
    const bulk_dispatch::TKernels& Kernels_;
    const bulk_utf7::TBase64Values& Values_;
    Enc& Enc_;
    const std::uint8_t* const Begin_;
    const std::uint8_t* const End_;
    std::uint8_t* const OutEnd_;
    const std::uint8_t* Q_;
    std::uint8_t* W_;
    // The run as far as the windows took it.
    bool InRun_;
    std::int64_t Chars_;
    std::int64_t Bytes_;
    std::uint8_t High_;
    // The "+" of the last run, and the "-" after the last run's whole
    // groups, which a read went on after.
    const std::uint8_t* Plus_;
    const std::uint8_t* Dash_ = nullptr;
    // Only a vector form pays for the call: without one a run's groups are
    // taken here.
    const bool VectorRuns_;
};

}  // namespace wrenfold::bulk_loops
