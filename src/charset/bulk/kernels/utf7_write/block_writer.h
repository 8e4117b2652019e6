#pragma once

// The UTF-7 writer over UTF-16LE units in blocks of 16, 32 or 64, whose
// direct units come at once: direct text a block at a time, a run that the
// block closes written at once from where it ends, and a longer run a
// block of units at a time. Built whole once for each instruction set (the
// write_SET.cpp files), from a form that says how wide its blocks are, how
// a block's direct units are found and stored and, where it can, how a
// run's units become characters:
//
//   using TMask = ...;                   // one bit a unit of a block
//   static constexpr unsigned kBlock;    // 16, 32 or 64 units
//   static TMask DirectBlock(const std::uint8_t* in, std::uint8_t* out);
//   static void StoreDirect(const std::uint8_t* in, unsigned count, std::uint8_t* out);
//   static constexpr bool kStandard;     // RFC 2152's rules (utf7_write.h)
//   static constexpr bool kEncodesRuns;  // and where true:
//   static constexpr unsigned kRunUnits; // a multiple of 12, at most kBlock
//   static void EncodeRunUnits(const std::uint8_t* in, std::uint8_t* out);
//   static unsigned EncodeClosedRun(const std::uint8_t* in, unsigned count, std::uint8_t* out);
//
// DirectBlock as utf7_write.h's TDirectBlock, over kBlock units, and
// StoreDirect its bytes, of which at least the first `count` count; EncodeRunUnits writes kRunUnits units (whole
// groups) as 8 / 3 as many characters; EncodeClosedRun as EncodeClosedRunSsse3 for up to kBlock - 1 units. Near the end
// of the units or the room it goes on a unit at a time through the writer's step.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "charset/bulk/kernels/utf7_write/utf7_write.h"
#include "charset/utf7.h"

namespace wrenfold::bulk_utf7 {

// Both builds are for x86, whose words are little-endian, as UTF-16LE.
inline std::uint16_t Utf16UnitAt(const std::uint8_t* at) {
    std::uint16_t unit;
    std::memcpy(&unit, at, 2);
    return unit;
}

template <class Form>
class TUtf7BlockWriter {
public:
    TUtf7BlockWriter(TUtf7WriteState& state, const TBase64Pairs& pairs, const std::uint8_t* in, std::size_t units,
                     std::uint8_t* out, std::size_t room)
        : State_(state),
          Pairs_(pairs),
          In_(in),
          P_(in),
          End_(in + 2 * units),
          Out_(out),
          O_(out),
          OutEnd_(out + room),
          InRun_(state.InBase64),
          Held_(static_cast<unsigned>(state.GroupCount)) {
        Bits_ = Held_ == 2 ? (state.Group[0] << 8 | state.Group[1]) : Held_ == 1 ? state.Group[0] : 0;
    }

    TEncoded Run() {
        while (End_ - P_ >= kBlockInput && OutEnd_ - O_ >= kBlockRoom) Block();
        SaveState();
        while (P_ < End_ && static_cast<std::size_t>(OutEnd_ - O_) >= kMinRoom) {
            O_ += Form::kStandard ? EncodeUtf7Standard(State_, Utf16UnitAt(P_), O_)
                                  : EncodeUtf7(State_, Utf16UnitAt(P_), O_);
            P_ += 2;
        }
        return {static_cast<std::size_t>(P_ - In_) / 2, static_cast<std::size_t>(O_ - Out_)};
    }

private:
    using TMask = typename Form::TMask;
    static constexpr unsigned kBlock = Form::kBlock;
    static constexpr TMask kAll = static_cast<TMask>(~TMask{0} >> (8 * sizeof(TMask) - kBlock));
    static constexpr TMask kLast = static_cast<TMask>(TMask{1} << (kBlock - 1));
    // A block's units, and those that its direct text is reloaded from
    // (from any of its places, a block's width); the most that one turn
    // writes: six bytes a unit, and the slack of the stores past it.
    static constexpr std::ptrdiff_t kBlockInput = 4 * kBlock + 4;
    static constexpr std::ptrdiff_t kBlockRoom = kBlock * (kUtf7MaxUnitLength + 1) + 16;
    // The characters that close a run on two held bytes (the system adds a
    // fourth of zero bits), and those of a run of one unit with its "+".
    static constexpr unsigned kTwoHeldChars = Form::kStandard ? 3 : 4;
    static constexpr unsigned kOneUnitRun = 1 + kTwoHeldChars;

    // Eight characters for 48 bits, four for 24, through the pairs.
    void PutEightChars(std::uint64_t all) {
        const std::uint64_t chars =
            std::uint64_t{Pairs_.Pair[(all >> 36) & 0xFFF]} | std::uint64_t{Pairs_.Pair[(all >> 24) & 0xFFF]} << 16 |
            std::uint64_t{Pairs_.Pair[(all >> 12) & 0xFFF]} << 32 | std::uint64_t{Pairs_.Pair[all & 0xFFF]} << 48;
        std::memcpy(O_, &chars, 8);
        O_ += 8;
    }
    std::uint32_t FourChars(std::uint32_t all) const {
        return std::uint32_t{Pairs_.Pair[(all >> 12) & 0xFFF]} | std::uint32_t{Pairs_.Pair[all & 0xFFF]} << 16;
    }

    static std::uint64_t ThreeUnits(const std::uint8_t* u) {
        return std::uint64_t{Utf16UnitAt(u)} << 32 | std::uint64_t{Utf16UnitAt(u + 2)} << 16 | Utf16UnitAt(u + 4);
    }

    // Three units at `u` inside a run: eight characters, after the bytes
    // held, which are the same number after them.
    void PutThreeUnits(const std::uint8_t* u) {
        const std::uint64_t all = std::uint64_t{Bits_} << 48 | ThreeUnits(u);
        PutEightChars(all >> (8 * Held_));
        Bits_ = static_cast<std::uint32_t>(all & ((std::uint64_t{1} << (8 * Held_)) - 1));
    }

    // A run of one unit, closed at once: "+", its two bytes as four
    // characters (three by RFC 2152), and "-" (which counts where the unit
    // after it needs it).
    std::uint64_t OneUnitRun(std::uint16_t unit) const {
        const std::uint64_t run = std::uint64_t{'+'} | std::uint64_t{FourChars(std::uint32_t{unit} << 8)} << 8;
        return (run & ((std::uint64_t{1} << (8 * kOneUnitRun)) - 1)) | std::uint64_t{'-'} << (8 * kOneUnitRun);
    }
    void PutOneUnitRun(const std::uint8_t* u) {
        const std::uint64_t chars = OneUnitRun(Utf16UnitAt(u));
        std::memcpy(O_, &chars, 8);
        O_ += kOneUnitRun + kUtf7ClosesWithDash[u[2]];
    }

    // The run's `count` units at `u`, from a group boundary: its whole
    // groups, then its last one or two units with the closing characters,
    // at once ("A" for the zero bits of two held bytes), and "-" where the
    // direct unit after it needs it.
    void PutClosedRun(const std::uint8_t* u, unsigned count) {
        for (; count >= 3; count -= 3, u += 6) PutEightChars(ThreeUnits(u));
        // The units past the run are read only to be cleared.
        static constexpr std::uint64_t kLast[] = {0, 0xFFFF00000000u, 0xFFFFFFFF0000u};
        const std::uint64_t last = ThreeUnits(u) & kLast[count];
        std::uint8_t* const closing = O_;
        PutEightChars(last);
        O_ = closing + (count == 0 ? 0 : count == 1 ? kTwoHeldChars : 6);
        *O_ = '-';
        O_ += kUtf7ClosesWithDash[u[2 * count]];
    }

    // A run of two units, closed at once: "+", their four bytes as six
    // characters (by either rules), and "-" (which counts where the unit
    // after it needs it).
    std::uint64_t TwoUnitRun(std::uint16_t first, std::uint16_t second) const {
        const std::uint32_t group = (std::uint32_t{first} << 8 | second >> 8) & 0xFFFFFF;
        return std::uint64_t{'+'} | std::uint64_t{FourChars(group)} << 8 |
               std::uint64_t{Pairs_.Pair[(second & 0xFFu) << 4]} << 40 | std::uint64_t{'-'} << 56;
    }

    // Units that are not direct one or two together, and not the block's
    // last, as in text with a letter or two in a run now and then: each a
    // run of one or two units closed at once, or "+-" (after which a unit
    // beside it is a run of its own), between the direct text.
    void PutScatteredBlock(TMask others) {
        unsigned pos = 0;
        while (others != 0) {
            const auto at = static_cast<unsigned>(std::countr_zero(others));
            others &= others - 1;
            Form::StoreDirect(P_ + 2 * pos, at - pos, O_);
            O_ += at - pos;
            const std::uint8_t* const u = P_ + 2 * at;
            const std::uint16_t unit = Utf16UnitAt(u);
            const bool plus = unit == '+';
            // The block's last unit is direct, so `at + 1` is in it.
            const bool two = !plus && ((others >> (at + 1)) & 1) != 0;
            others &= two ? others - 1 : others;
            const std::uint64_t chars = plus  ? std::uint64_t{'+'} | std::uint64_t{'-'} << 8
                                        : two ? TwoUnitRun(unit, Utf16UnitAt(u + 2))
                                              : OneUnitRun(unit);
            std::memcpy(O_, &chars, 8);
            O_ += plus ? 2 : two ? 7 + kUtf7ClosesWithDash[u[4]] : kOneUnitRun + kUtf7ClosesWithDash[u[2]];
            pos = at + (two ? 2 : 1);
        }
        Form::StoreDirect(P_ + 2 * pos, kBlock - pos, O_);
        O_ += kBlock - pos;
        P_ += 2 * kBlock;
    }

    // The run goes on through the block: whole groups of units, the held
    // bytes the same after them.
    void PutRunThroughBlock() {
        if constexpr (Form::kEncodesRuns) {
            if (Held_ == 0) {
                Form::EncodeRunUnits(P_, O_);
                P_ += 2 * Form::kRunUnits;
                O_ += 8 * Form::kRunUnits / 3;
                return;
            }
        }
#pragma GCC unroll 5
        for (unsigned k = 0; k < (kBlock - 1) / 3; ++k, P_ += 6) PutThreeUnits(P_);
    }

    // The run ends in the block, before its first direct unit; where.
    unsigned EndRunInBlock(TMask direct) {
        const auto length = static_cast<unsigned>(std::countr_zero(direct));
        const std::uint8_t* u = P_;
        const std::uint8_t* const runEnd = P_ + 2 * length;
        if constexpr (Form::kEncodesRuns) {
            // From a group boundary (as every run that a block began is):
            // the form's characters at once.
            if (Held_ == 0) {
                O_ += Form::EncodeClosedRun(u, length, O_);
                *O_ = '-';
                O_ += kUtf7ClosesWithDash[*runEnd];
                InRun_ = false;
                Bits_ = 0;
                return length;
            }
        }
        for (; runEnd - u >= 6; u += 6) PutThreeUnits(u);
        for (; u < runEnd; u += 2) {
            // Two bytes more: a group of three goes out where there are
            // three or four.
            Bits_ = Bits_ << 16 | Utf16UnitAt(u);
            const unsigned now = Held_ + 2;
            const unsigned keep = now >= 3 ? now - 3 : now;
            const std::uint32_t chars = FourChars(static_cast<std::uint32_t>(Bits_ >> (8 * keep)) & 0xFFFFFF);
            std::memcpy(O_, &chars, 4);
            O_ += now >= 3 ? 4 : 0;
            Bits_ &= (std::uint32_t{1} << (8 * keep)) - 1;
            Held_ = keep;
        }
        // One held byte gives two characters, two give four: as 24 bits,
        // the missing ones zero, the fourth character of two held bytes is
        // then the zero bits' "A".
        const std::uint32_t chars = FourChars((Held_ == 1 ? Bits_ << 16 : Bits_ << 8) & 0xFFFFFF);
        std::memcpy(O_, &chars, 4);
        const unsigned closing = Held_ == 2 ? kTwoHeldChars : 2 * Held_;
        O_[closing] = '-';
        O_ += closing + kUtf7ClosesWithDash[*runEnd];
        InRun_ = false;
        Held_ = 0;
        Bits_ = 0;
        return length;
    }

    // The rest of the block from `pos`, outside a run: direct text
    // reloaded from where it starts, and the runs that the block closes.
    void PutRestOfBlock(TMask direct, unsigned pos) {
        for (;;) {
            // All of the block's ones from `pos`, where it ends with them.
            const auto length = static_cast<unsigned>(std::countr_zero(static_cast<TMask>(~(direct >> pos))));
            Form::StoreDirect(P_ + 2 * pos, length, O_);
            O_ += length;
            pos += length;
            if (pos == kBlock) break;
            const std::uint8_t* const u = P_ + 2 * pos;
            if (Utf16UnitAt(u) == '+') {
                O_[0] = '+';
                O_[1] = '-';
                O_ += 2;
                if (++pos == kBlock) break;
                continue;
            }
            const TMask ahead = direct >> pos;
            if (ahead == 0) {
                // A run that goes on past the block: from its first unit,
                // in the next turn.
                *O_++ = '+';
                InRun_ = true;
                Held_ = 0;
                Bits_ = 0;
                break;
            }
            const auto count = static_cast<unsigned>(std::countr_zero(ahead));
            PutRunOfBlock(u, count);
            pos += count;
        }
        P_ += 2 * pos;
    }

    // A run of `count` units at `u` that the block closes.
    void PutRunOfBlock(const std::uint8_t* u, unsigned count) {
        if (count == 1) {
            // The commonest.
            PutOneUnitRun(u);
            return;
        }
        if (count == 2) {
            const std::uint64_t chars = TwoUnitRun(Utf16UnitAt(u), Utf16UnitAt(u + 2));
            std::memcpy(O_, &chars, 8);
            O_ += 7 + kUtf7ClosesWithDash[u[4]];
            return;
        }
        *O_++ = '+';
        if constexpr (Form::kEncodesRuns) {
            O_ += Form::EncodeClosedRun(u, count, O_);
            *O_ = '-';
            O_ += kUtf7ClosesWithDash[u[2 * count]];
        } else {
            PutClosedRun(u, count);
        }
    }

    void Block() {
        // The block's bytes go out as its direct text, whatever they are.
        const TMask direct = Form::DirectBlock(P_, O_);
        unsigned pos = 0;
        if (!InRun_) {
            if (direct == kAll) {
                P_ += 2 * kBlock;
                O_ += kBlock;
                return;
            }
            const TMask others = direct ^ kAll;
            // No three together, and the last direct.
            if ((others & static_cast<TMask>(others << 1) & static_cast<TMask>(others << 2)) == 0 &&
                (others & kLast) == 0) {
                PutScatteredBlock(others);
                return;
            }
            pos = static_cast<unsigned>(std::countr_zero(others));
            O_ += pos;
        } else if (direct == 0) {
            PutRunThroughBlock();
            return;
        } else {
            pos = EndRunInBlock(direct);
        }
        PutRestOfBlock(direct, pos);
    }

    void SaveState() {
        State_.InBase64 = InRun_;
        State_.GroupCount = static_cast<std::int32_t>(Held_);
        if (Held_ == 2) {
            State_.Group[0] = static_cast<std::uint8_t>(Bits_ >> 8);
            State_.Group[1] = static_cast<std::uint8_t>(Bits_);
        } else if (Held_ == 1) {
            State_.Group[0] = static_cast<std::uint8_t>(Bits_);
        }
    }

    TUtf7WriteState& State_;
    const TBase64Pairs& Pairs_;
    const std::uint8_t* const In_;
    const std::uint8_t* P_;
    const std::uint8_t* const End_;
    std::uint8_t* const Out_;
    std::uint8_t* O_;
    std::uint8_t* const OutEnd_;
    // The run's bytes not yet written, as a number of `Held_` bytes.
    bool InRun_;
    unsigned Held_;
    std::uint32_t Bits_;
};

}  // namespace wrenfold::bulk_utf7
