// The standard UTF-7 read into UTF-16LE and UTF-8: direct text, "+-", and
// the whole groups and clean ends of runs through the system's UTF-7
// kernels, which decode base64 alike; everything else (refusals, surrogate
// halves, units of 0 in a run, bits that may be left over, the end of a
// piece) through the reader's own steps (standard/utf7.h) on its carried
// position, so that a read ends, fails and takes bytes where the reader's
// does.

#include <algorithm>
#include <cstring>

#include "charset/bulk/dispatch.h"
#include "charset/bulk/kernels/utf7_read/utf7_read.h"
#include "charset/bulk/standard/multi_byte_loops.h"
#include "charset/bulk/standard/standard_utf.h"
#include "charset/standard/utf7.h"
#include "charset/standard/utf8.h"

namespace wrenfold::bulk_standard {

namespace {

using standard::TUtf7ReadPosition;

const bulk_utf7::TBase64Values& Values() {
    static const bulk_utf7::TBase64Values values = [] {
        bulk_utf7::TBase64Values made;
        made.Fill();
        return made;
    }();
    return values;
}

// Memory as the reader's bytes: its end is the text's only with `last`;
// before that, a read that would go past it waits for more (Starved).
struct TMemoryBytes {
    const std::uint8_t* At;
    const std::uint8_t* End;
    bool Last;
    bool Starved = false;

    bool Next(std::uint8_t& byte) {
        if (At == End) {
            Starved = Starved || !Last;
            return false;
        }
        byte = *At++;
        return true;
    }
    void Unread(std::int32_t count) { At -= count; }
};

struct TToUtf16 {
    static constexpr std::size_t kWidth = 2;
    static std::size_t Direct(const bulk_dispatch::TKernels& k, const std::uint8_t* in, std::size_t n,
                              std::uint8_t* out) {
        return k.Utf7DirectUnits(in, n, out);
    }
    static void Put(char32_t cp, std::uint8_t*& o) {
        if (cp < 0x10000) {
            o = PutUnit(o, cp);
        } else {
            o = PutUnit(o, 0xD800 + ((cp - 0x10000) >> 10));
            o = PutUnit(o, 0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
};

struct TToUtf8 {
    static constexpr std::size_t kWidth = 1;
    static std::size_t Direct(const bulk_dispatch::TKernels& k, const std::uint8_t* in, std::size_t n,
                              std::uint8_t* out) {
        return k.Utf7DirectBytes(in, n, out);
    }
    static void Put(char32_t cp, std::uint8_t*& o) {
        if (cp < 0x80) {
            *o++ = static_cast<std::uint8_t>(cp);
        } else if (cp < 0x800) {
            o[0] = static_cast<std::uint8_t>(0xC0 | cp >> 6);
            o[1] = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
            o += 2;
        } else if (cp < 0x10000) {
            o[0] = static_cast<std::uint8_t>(0xE0 | cp >> 12);
            o[1] = static_cast<std::uint8_t>(0x80 | (cp >> 6 & 0x3F));
            o[2] = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
            o += 3;
        } else {
            std::uint8_t bytes[standard::kUtf8MaxLength];
            o = std::copy_n(bytes, standard::EncodeUtf8Point(cp, bytes), o);
        }
    }
};

// Units that a run's whole groups give go through a scratch buffer of at
// most this many on their way to UTF-8.
constexpr std::size_t kScratchUnits = 768;
// What the run kernel may write past its units.
constexpr std::size_t kKernelSlack = 32;

// Whether any of the `count` (at most 24) UTF-16LE units at `units` is a
// surrogate half: four at a time, a unit's top five bits against 11011
// (a lane of x that is zero borrows into its own top bit only).
inline bool HasHalf(const std::uint8_t* units, unsigned count) {
    constexpr std::uint64_t kTop = 0xF800F800F800F800u;
    constexpr std::uint64_t kHalf = 0xD800D800D800D800u;
    constexpr std::uint64_t kOnes = 0x0001000100010001u;
    constexpr std::uint64_t kHigh = 0x8000800080008000u;
    std::uint64_t found = 0;
    unsigned k = 0;
    for (; k + 4 <= count; k += 4) {
        std::uint64_t w = 0;
        std::memcpy(&w, units + 2 * k, 8);
        const std::uint64_t x = (w & kTop) ^ kHalf;
        found |= (x - kOnes) & ~x & kHigh;
    }
    for (; k < count; ++k) found |= (units[2 * k + 1] & 0xF8) == 0xD8 ? 1 : 0;
    return found != 0;
}

template <class TOut>
class TUtf7Reads {
public:
    TUtf7Reads(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
               std::uint8_t* outEnd, bool last)
        : TUtf7Reads(*context.Kernels, *context.States, in, inEnd, out, outEnd, last) {}

    TUtf7Reads(const bulk_dispatch::TKernels& kernels, TCodecStates& states, const std::uint8_t* in,
               const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd, bool last)
        : Kernels_(kernels),
          States_(states),
          Values_(Values()),
          At_(states.Utf7),
          P_(in),
          InEnd_(inEnd),
          O_(out),
          OutEnd_(outEnd),
          Last_(last) {}

    TUtfAdvance Run() {
        for (;;) {
            if (Room() < kRoomForOne) return Stop({P_, O_, TStop::OutputFull});
            if (TakeFast()) continue;
            TUtf7ReadPosition next = At_;
            TMemoryBytes bytes{P_, InEnd_, Last_};
            const bool mayEnd = standard::TUtf7Steps<TMemoryBytes>(next, bytes).RunMayEnd();
            if (bytes.Starved) return Stop({P_, O_, TStop::Done});
            At_ = next;
            P_ = bytes.At;
            if (mayEnd && P_ == InEnd_ && Last_) return Stop({P_, O_, TStop::Done});
            TMemoryBytes read{P_, InEnd_, Last_};
            const standard::TUtf7Point point = standard::TUtf7Steps<TMemoryBytes>(next, read).Read();
            if (read.Starved) return Stop({P_, O_, TStop::NeedMore});
            At_ = next;
            if (point.Failed) {
                const auto used = static_cast<std::uint8_t>(read.At - P_);
                return Stop({P_, O_, TStop::Failed, point.Kind, used});
            }
            TOut::Put(point.CodePoint, O_);
            P_ = read.At;
        }
    }

private:
    template <class>
    friend class TUtf7Reads;

    std::size_t Room() const { return static_cast<std::size_t>(OutEnd_ - O_); }
    std::size_t Available(const std::uint8_t* at) const { return static_cast<std::size_t>(InEnd_ - at); }

    TUtfAdvance Stop(const TUtfAdvance& a) {
        States_.Utf7 = At_;
        return a;
    }

    // Reads that the kernels take as the steps would; false where none.
    bool TakeFast() {
        if (At_.HasPending || P_ == InEnd_) return false;
        if ((!At_.InRun || At_.BitCount == 0) && Available(P_) >= kWindowInput && Room() >= kWindowRoom) {
            const std::uint8_t* const from = P_;
            if constexpr (TOut::kWidth == 2) {
                TakeWindows();
            } else {
                TakeWindowsThroughUnits();
            }
            if (P_ != from) return true;
        }
        if (At_.InRun) return At_.BitCount == 0 && TakeRun(P_);
        if (*P_ != '+') {
            const std::size_t moved = TOut::Direct(Kernels_, P_, std::min(Available(P_), Room() / TOut::kWidth), O_);
            P_ += moved;
            O_ += moved * TOut::kWidth;
            return moved > 0;
        }
        if (Available(P_) < 2) return false;
        if (P_[1] == '-') {
            TOut::Put('+', O_);
            P_ += 2;
            return true;
        }
        return Values_.Value[P_[1]] < 64 && TakeRun(P_ + 1);
    }

    using TWindow = bulk_utf7::TWindow;
    // A window's bytes and the eight that the group decoding reads past
    // them; the most a window writes (a unit a byte) and what the copies
    // and the kernels write past it.
    static constexpr std::size_t kWindowInput = TWindow::kSize + 16;
    static constexpr std::size_t kWindowRoom = 3 * TWindow::kSize + 64;

    // One window of 64 bytes from P_, whose classes are known at once:
    // direct text, "+-", and runs that end cleanly in it or go on past
    // it in whole groups; it stops before anything else, for the steps.
    void TakeWindow(bool checkHalves) {
        static_assert(TOut::kWidth == 2);
        const std::uint8_t* const base = P_;
        TWindow window;
        Kernels_.Utf7Classify(base, window);
        unsigned pos = 0;
        bool inRun = At_.InRun;
        while (pos < TWindow::kSize) {
            if (inRun) {
                if (!TakeWindowRun(window, base, pos, inRun, checkHalves)) break;
                continue;
            }
            const std::uint64_t stops = window.Stop >> pos;
            if (stops == 0) {
                // Direct text to the window's end and perhaps far past it.
                const std::uint8_t* const at = base + pos;
                const std::size_t moved =
                    TOut::Direct(Kernels_, at, std::min(Available(at), Room() / TOut::kWidth), O_);
                O_ += moved * TOut::kWidth;
                P_ = at + moved;
                At_.InRun = false;
                return;
            }
            const unsigned length = stops == 0 ? TWindow::kSize - pos : static_cast<unsigned>(__builtin_ctzll(stops));
            PutDirect(window, pos, length);
            pos += length;
            // "+" at the window's end, 0 and 8-bit bytes: the steps.
            if (pos + 1 >= TWindow::kSize || base[pos] != '+') break;
            if ((window.Dash >> (pos + 1) & 1) != 0) {
                TOut::Put('+', O_);
                pos += 2;
                continue;
            }
            if ((window.Base64 >> (pos + 1) & 1) == 0) break;
            unsigned at = pos + 1;
            if (!TakeWindowRun(window, base, at, inRun, checkHalves)) break;
            pos = at;
        }
        P_ = base + pos;
        At_.InRun = inRun;
        At_.Bits = 0;
        At_.BitCount = 0;
    }

    // UTF-16LE: windows one after the other, for as long as they take
    // something and the bytes and the room allow, their long runs' units
    // checked for surrogate halves at the end, all at once (read back at
    // once, they would wait on the stores that wrote them): where there is
    // one, the window that wrote it again, checking as it goes.
    void TakeWindows() {
        static_assert(TOut::kWidth == 2);
        struct TMark {
            const std::uint8_t* P;
            std::uint8_t* O;
            bool InRun;
        };
        constexpr unsigned kWindows = 64;
        TMark marks[kWindows];
        unsigned count = 0;
        while (count < kWindows && Available(P_) >= kWindowInput && Room() >= kWindowRoom) {
            marks[count] = {P_, O_, At_.InRun};
            TakeWindow(false);
            if (P_ == marks[count].P) break;
            ++count;
        }
        if (Unchecked_ == nullptr) return;
        const auto units = static_cast<std::size_t>(UncheckedEnd_ - Unchecked_) / 2;
        const std::uint8_t* const half = Unchecked_ + 2 * Kernels_.UnitsBeforeSurrogate(Unchecked_, units);
        Unchecked_ = nullptr;
        if (half == UncheckedEnd_) return;
        unsigned k = count;
        while (marks[k - 1].O > half) --k;
        P_ = marks[k - 1].P;
        O_ = marks[k - 1].O;
        At_.InRun = marks[k - 1].InRun;
        TakeWindow(true);
    }

    // To UTF-8: windows read into UTF-16LE units in a scratch buffer, which
    // the conversion kernel then takes at once (three bytes a unit at
    // most; no surrogate half among them).
    void TakeWindowsThroughUnits() {
        constexpr std::size_t kUnitBytes = 8192;
        alignas(64) std::uint8_t units[kUnitBytes];
        const std::size_t room = std::min(kUnitBytes, Room() / 3 * 2);
        if (room < TUtf7Reads<TToUtf16>::kWindowRoom) return;
        States_.Utf7 = At_;
        TUtf7Reads<TToUtf16> reads(Kernels_, States_, P_, InEnd_, units, units + room, Last_);
        reads.TakeWindows();
        P_ = reads.P_;
        At_ = reads.At_;
        const std::uint8_t* const end = reads.O_;
        const bulk_kernels::TAdvance fast = Kernels_.Utf16ToUtf8Plain(units, end, O_, OutEnd_);
        O_ = fast.Out;
        for (const std::uint8_t* u = fast.In; u < end; u += 2) TOut::Put(u[0] | u[1] << 8, O_);
    }

    // The window's pieces below write UTF-16LE only: UTF-8 has its windows
    // read into units (TakeWindowsThroughUnits).
    void PutDirect(const TWindow& window, unsigned pos, unsigned length) {
        // Short text in one fixed copy, which the room allows.
        if (length <= 16) {
            std::memcpy(O_, window.Wide + 2 * pos, 32);
        } else {
            std::memcpy(O_, window.Wide + 2 * pos, 2 * length);
        }
        O_ += 2 * length;
    }

    // A run's characters from base[pos], a boundary of whole groups with no
    // bits held: to its clean end and past the "-" that ends it, or its
    // whole groups to the window's end (`inRun` then). False where it does
    // neither, or gives a surrogate half; nothing is then taken.
    [[gnu::always_inline]] bool TakeWindowRun(const TWindow& window, const std::uint8_t* base, unsigned& pos,
                                              bool& inRun, bool checkHalves) {
        const std::uint64_t others = ~window.Base64 >> pos;
        const unsigned length = others == 0 ? TWindow::kSize - pos : static_cast<unsigned>(__builtin_ctzll(others));
        const bool toEnd = pos + length == TWindow::kSize;
        const unsigned tail = toEnd ? 0 : length % 8;
        const unsigned chars = toEnd ? length / 8 * 8 : length;
        if (chars == 0 && toEnd) return false;
        if (tail % 3 != 0) return false;
        // The bits that the last character leaves over must be zero.
        static constexpr std::uint8_t kLeftOver[] = {0, 0, 0, 3, 0, 0, 15};
        if (tail != 0 && (Values_.Value[base[pos + chars - 1]] & kLeftOver[tail]) != 0) return false;
        const unsigned units = chars / 8 * 3 + tail / 3;
        if (chars < 8) {
            if (!PutShortRun(base + pos, units)) return false;
        } else if (!DecodeUnits(base + pos, chars, units, checkHalves)) {
            return false;
        }
        pos += chars;
        inRun = toEnd;
        if (!toEnd && (window.Dash >> pos & 1) != 0) ++pos;
        return true;
    }

    // The commonest run, of three or six characters (`units` of 1 or 2),
    // or none.
    [[gnu::always_inline]] bool PutShortRun(const std::uint8_t* in, unsigned units) {
        if (units == 0) return true;
        const std::uint64_t le = bulk_utf7::DecodeLeadingUnits(Values_, in, 3 * units);
        const auto first = static_cast<char16_t>(le);
        const auto second = static_cast<char16_t>(le >> 16);
        if (standard::IsSurrogate(first) || (units == 2 && standard::IsSurrogate(second))) return false;
        std::memcpy(O_, &le, 8);
        O_ += 2 * units;
        return true;
    }

    // The `units` units of `chars` characters at `in` to the output, where
    // none is a surrogate half.
    bool DecodeUnits(const std::uint8_t* in, unsigned chars, unsigned units, bool checkHalves) {
        std::uint8_t* const into = O_;
        if (chars < 16 || !Kernels_.Utf7DecodeRunUnits(Values_, in, chars, units, into)) {
            std::uint8_t* u = into;
            for (unsigned k = 0; k + 8 <= chars; k += 8, u += 6) {
                const std::uint64_t three = bulk_utf7::DecodeEightUnits(Values_, in + k);
                std::memcpy(u, &three, 8);
            }
            if (chars % 8 != 0) {
                const std::uint64_t rest = bulk_utf7::DecodeLeadingUnits(Values_, in + chars / 8 * 8, chars % 8);
                std::memcpy(u, &rest, 8);
            }
        }
        if (checkHalves && HasHalf(into, units)) return false;
        if (!checkHalves) {
            if (Unchecked_ == nullptr) Unchecked_ = into;
            UncheckedEnd_ = into + 2 * units;
        }
        O_ += 2 * units;
        return true;
    }

    // The base64 characters from `at`, at most 64.
    std::size_t Base64Length(const std::uint8_t* at) const {
        if (Available(at) >= bulk_utf7::TWindow::kSize) {
            bulk_utf7::TWindow window;
            Kernels_.Utf7Classify(at, window);
            const std::uint64_t others = ~window.Base64;
            return others == 0 ? bulk_utf7::TWindow::kSize : static_cast<std::size_t>(__builtin_ctzll(others));
        }
        std::size_t n = 0;
        while (n < Available(at) && n < bulk_utf7::TWindow::kSize && Values_.Value[at[n]] < 64) ++n;
        return n;
    }

    // A run's characters from `at`, a boundary of whole groups with no bits
    // held: whole groups, or the characters that end it cleanly.
    bool TakeRun(const std::uint8_t* at) {
        const std::size_t length = Base64Length(at);
        if (length >= 8) return TakeGroups(at);
        if (length == Available(at)) return false;
        return TakeEnd(at, length);
    }

    // A run that ends after `length` (0 to 7) characters at `at`: the
    // units they give, where they leave no bits and no surrogate half comes.
    bool TakeEnd(const std::uint8_t* at, std::size_t length) {
        if (length % 3 != 0 || Room() < 8) return false;
        std::uint64_t bits = 0;
        for (std::size_t k = 0; k < length; ++k) bits = bits << 6 | Values_.Value[at[k]];
        const std::size_t units = length / 3;
        const unsigned leftOver = 6 * static_cast<unsigned>(length) - 16 * static_cast<unsigned>(units);
        if ((bits & ((1u << leftOver) - 1)) != 0) return false;
        char16_t unit[2] = {};
        for (std::size_t k = 0; k < units; ++k) {
            unit[k] = static_cast<char16_t>(bits >> (leftOver + 16 * (units - 1 - k)));
            if (standard::IsSurrogate(unit[k])) return false;
        }
        for (std::size_t k = 0; k < units; ++k) TOut::Put(unit[k], O_);
        P_ = at + length + (at[length] == '-' ? 1 : 0);
        At_.InRun = false;
        return true;
    }

    // Whole groups of eight characters from `at`, three units each, up to
    // the first that is not one, gives a unit of 0 or a surrogate half,
    // or to the room; false where not even one.
    bool TakeGroups(const std::uint8_t* at) {
        if (Room() < kKernelSlack + 8) return false;
        std::uint8_t scratch[2 * kScratchUnits + kKernelSlack];
        std::uint8_t* const into = TOut::kWidth == 2 ? O_ : scratch;
        const std::size_t room = TOut::kWidth == 2 ? (Room() - kKernelSlack) / 2 : std::min(Room() / 3, kScratchUnits);
        const std::uint8_t* q = at;
        std::size_t units = 0;
        for (;;) {
            const std::size_t length = Base64Length(q);
            // The kernel reads up to eight bytes past the last group.
            const std::size_t fits = std::min(length, Available(q) - std::min<std::size_t>(Available(q), 8));
            const std::size_t groups = std::min(fits / 8, (room - std::min(room, units)) / 3);
            if (groups == 0) break;
            const auto chars = static_cast<unsigned>(8 * groups);
            if (!Kernels_.Utf7DecodeRunUnits(Values_, q, chars, static_cast<unsigned>(3 * groups), into + 2 * units)) {
                break;
            }
            q += chars;
            units += 3 * groups;
            if (length < bulk_utf7::TWindow::kSize) break;
        }
        units = Kernels_.UnitsBeforeSurrogate(into, units) / 3 * 3;
        if (units == 0) return false;
        if constexpr (TOut::kWidth == 2) {
            O_ += 2 * units;
        } else {
            // The kernel takes whole blocks; the units after them one by one.
            const bulk_kernels::TAdvance fast = Kernels_.Utf16ToUtf8Plain(scratch, scratch + 2 * units, O_, OutEnd_);
            O_ = fast.Out;
            for (const std::uint8_t* u = fast.In; u < scratch + 2 * units; u += 2) TOut::Put(u[0] | u[1] << 8, O_);
        }
        P_ = at + units / 3 * 8;
        At_.InRun = true;
        At_.Bits = 0;
        At_.BitCount = 0;
        return true;
    }

    const bulk_dispatch::TKernels& Kernels_;
    TCodecStates& States_;
    const bulk_utf7::TBase64Values& Values_;
    TUtf7ReadPosition At_;
    const std::uint8_t* P_;
    const std::uint8_t* const InEnd_;
    std::uint8_t* O_;
    std::uint8_t* const OutEnd_;
    const bool Last_;
    // UTF-16LE: the units of long runs that the windows wrote without
    // looking for surrogate halves.
    std::uint8_t* Unchecked_ = nullptr;
    std::uint8_t* UncheckedEnd_ = nullptr;
};

}  // namespace

TUtfAdvance Utf7ToUtf16(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                        std::uint8_t* out, std::uint8_t* outEnd, bool last) {
    return TUtf7Reads<TToUtf16>(context, in, inEnd, out, outEnd, last).Run();
}

TUtfAdvance Utf7ToUtf8(const TLoopContext& context, const std::uint8_t* in, const std::uint8_t* inEnd,
                       std::uint8_t* out, std::uint8_t* outEnd, bool last) {
    return TUtf7Reads<TToUtf8>(context, in, inEnd, out, outEnd, last).Run();
}

}  // namespace wrenfold::bulk_standard
