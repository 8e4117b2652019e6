#include "charset/bulk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "base/exception.h"
#include "charset/bulk/dispatch.h"
#include "charset/bulk/kernels.h"
#include "charset/bulk/utf7_kernels.h"
#include "charset/charrw.h"
#include "charset/decode_step.h"
#include "charset/inverse_table.h"
#include "charset/registry.h"
#include "charset/single_byte.h"
#include "charset/standard.h"
#include "charset/bulk/standard_utf.h"
#include "charset/standard/codec.h"
#include "charset/standard/utf16.h"
#include "charset/standard/utf8.h"
#include "charset/utf7.h"
#include "charset/utf8.h"
#include "charset/widestring.h"

// The loops take the codecs' steps in whole, so that a step is not a call.
#define WRENFOLD_LOOP_BODY [[gnu::flatten]]

namespace wrenfold {

namespace {

enum class TCodecKind : std::uint8_t { SingleByte, Utf8, Widestring, Utf7, Classes };

// --- Decoders: one read of the reader class, over bytes ----------------------
//
// kInWidth: input bytes of an ASCII unit. AsciiFloor: from which of 0 and 1
// every unit up to 0x7F is read, one read each, as the bytes of its own
// value (0x80: none). ReadLength: the bytes a read that begins with `lead`
// asks for.

struct TSingleByteDecoder {
    static constexpr std::size_t kInWidth = 1;
    static constexpr std::size_t kMaxRead = 1;
    const TCodeTable* Table = nullptr;
    const bulk_kernels::TDecodeTable* Marked = nullptr;  // Table with its bytes without character marked
    std::uint8_t AsciiFloor = 0x80;
    TDecodeStep Step(const std::uint8_t* bytes, std::size_t available) const {
        return DecodeSingleByte(*Table, bytes, available);
    }
    static std::size_t ReadLength(std::uint8_t /*lead*/) { return 1; }
};

struct TUtf8Decoder {
    static constexpr std::size_t kInWidth = 1;
    static constexpr std::size_t kMaxRead = kUtf8MaxUnitLength;
    std::uint8_t AsciiFloor = 0;
    static TDecodeStep Step(const std::uint8_t* bytes, std::size_t available) { return DecodeUtf8(bytes, available); }
    static std::size_t ReadLength(std::uint8_t lead) { return Utf8ReadLength(lead); }
};

struct TWidestringDecoder {
    static constexpr std::size_t kInWidth = 2;
    static constexpr std::size_t kMaxRead = 2;
    std::uint8_t AsciiFloor = 0;
    static TDecodeStep Step(const std::uint8_t* bytes, std::size_t available) {
        return DecodeWidestring(bytes, available);
    }
    static std::size_t ReadLength(std::uint8_t /*lead*/) { return 2; }
};

// --- Encoders: one WriteChar of the writer class, into bytes -------------------
//
// TryPut writes the unit and returns the bytes written, or -1 where the
// unit is to be reported: CanEncode False while character references are
// off (only where kMayRefuse says it can be). kOutWidth and AsciiFloor as for the decoders, on the output side.

struct TSingleByteEncoder {
    static constexpr bool kMayRefuse = true;
    static constexpr std::size_t kOutWidth = 1;
    static constexpr std::size_t kMaxUnitBytes = kCharRefLength;
    const TInverseTable* Inverse = nullptr;
    bool CharRefs = false;
    std::uint8_t AsciiFloor = 0x80;
    std::ptrdiff_t TryPut(char16_t unit, std::uint8_t* out) const {
        std::uint8_t byte = 0;
        if (Inverse->Find(unit, byte)) {
            *out = byte;
            return 1;
        }
        if (!CharRefs) return -1;
        FormatCharRef(unit, *reinterpret_cast<char(*)[kCharRefLength]>(out));
        return static_cast<std::ptrdiff_t>(kCharRefLength);
    }
};

struct TUtf8Encoder {
    static constexpr bool kMayRefuse = false;
    static constexpr std::size_t kOutWidth = 1;
    static constexpr std::size_t kMaxUnitBytes = kUtf8MaxUnitLength;
    std::uint8_t AsciiFloor = 0;
    static std::ptrdiff_t TryPut(char16_t unit, std::uint8_t* out) {
        return static_cast<std::ptrdiff_t>(
            EncodeUtf8(unit, *reinterpret_cast<std::uint8_t(*)[kUtf8MaxUnitLength]>(out)));
    }
};

struct TWidestringEncoder {
    static constexpr bool kMayRefuse = false;
    static constexpr std::size_t kOutWidth = 2;
    static constexpr std::size_t kMaxUnitBytes = 2;
    std::uint8_t AsciiFloor = 0;
    static std::ptrdiff_t TryPut(char16_t unit, std::uint8_t* out) {
        EncodeWidestring(unit, *reinterpret_cast<std::uint8_t(*)[2]>(out));
        return 2;
    }
};

// Outside a run, the units that the writer writes as their own byte, with
// no run to close: both direct classes.
constexpr std::array<bool, 128> kUtf7Direct = [] {
    std::array<bool, 128> direct{};
    for (std::size_t unit = 0; unit < direct.size(); ++unit) {
        direct[unit] = kUtf7AsciiClasses[unit] == TUtf7UnitClass::DirectNoDash ||
                       kUtf7AsciiClasses[unit] == TUtf7UnitClass::DirectWithDash;
    }
    return direct;
}();

struct TUtf7Encoder {
    static constexpr bool kMayRefuse = false;
    static constexpr std::size_t kOutWidth = 1;
    static constexpr std::size_t kMaxUnitBytes = kUtf7MaxUnitLength;
    // Not all of ASCII is direct: the runs go through DirectRun instead.
    std::uint8_t AsciiFloor = 0x80;
    TUtf7WriteState State;
    std::ptrdiff_t TryPut(char16_t unit, std::uint8_t* out) {
        return static_cast<std::ptrdiff_t>(EncodeUtf7(State, unit, out));
    }
    // Leading units (of `width` bytes each) that are direct while no run is
    // open, written as their bytes; the count taken.
    template <std::size_t Width>
    std::size_t DirectRun(const std::uint8_t* in, std::size_t units, std::uint8_t* out) const {
        if (State.InBase64) return 0;
        std::size_t i = 0;
        for (; i < units; ++i) {
            const std::uint8_t low = in[Width * i];
            if constexpr (Width == 2) {
                if (in[2 * i + 1] != 0) break;
            }
            if (low >= 0x80 || !kUtf7Direct[low]) break;
            out[i] = low;
        }
        return i;
    }
};

// What a call carries to the next for one input.
struct TInputState {
    std::int64_t Offset = 0;  // of the next byte a call is given
    std::uint8_t Carry[4] = {};
    std::size_t CarryLength = 0;  // bytes of a read cut short, before Offset
    TConversionFailure Failure;
    // UTF-7: the run state, a read that a piece ended in the middle of, and
    // a second unit of a read, returned by the read after it.
    TUtf7ReadState Utf7;
    TUtf7Delivery Delivery;
    bool InRead = false;
    std::int64_t ReadStart = 0;
    std::uint8_t ReadLead = 0;  // the read's first byte, for its failure
    char16_t Pending = 0;
    std::int64_t PendingOffset = 0;
};

TConversionFailure DecodeFailure(std::int64_t offset, const TDecodeStep& step) {
    TConversionFailure failure;
    failure.Kind = TConversionFailure::TKind::Undecodable;
    failure.Offset = offset;
    failure.Message = DecodeErrorMessage(step);
    failure.Byte = step.Lead;
    return failure;
}

TConversionFailure EncodeFailure(std::int64_t offset, char32_t unit) {
    TConversionFailure failure;
    failure.Kind = TConversionFailure::TKind::Unencodable;
    failure.Offset = offset;
    failure.Unit = unit;
    return failure;
}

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

// The pair's kernel, where it has one: whole blocks of reads that cannot
// fail, from `p` on; where they end.
template <class Dec, class Enc>
inline constexpr bool kHasKernel = (std::is_same_v<Dec, TSingleByteDecoder> &&
                                    std::is_same_v<Enc, TWidestringEncoder>) ||
                                   (std::is_same_v<Dec, TWidestringDecoder> &&
                                    std::is_same_v<Enc, TSingleByteEncoder>) ||
                                   (std::is_same_v<Dec, TWidestringDecoder> && std::is_same_v<Enc, TUtf8Encoder>) ||
                                   (std::is_same_v<Dec, TUtf8Decoder> && std::is_same_v<Enc, TWidestringEncoder>);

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
constexpr std::size_t kReadBurst = 32;

// The reads of one call, for decoders whose reads are self-contained byte
// steps.
template <class Dec, class Enc>
WRENFOLD_LOOP_BODY TBulkStep RunReads(TInputState& state, const bulk_dispatch::TKernels& kernels, const Dec& dec,
                                      Enc& enc, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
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

    enum class TOutcome { Written, Held, Failed };
    // One read from `at` (`available` bytes there) that began at `offset`.
    auto read = [&](const std::uint8_t* at, std::size_t available, std::int64_t offset, TDecodeStep& step) {
        step = dec.Step(at, available);
        if (step.Error == TDecodeError::Truncated && !last) return TOutcome::Held;
        if (step.Error != TDecodeError::None) {
            state.Failure = DecodeFailure(offset, step);
            return TOutcome::Failed;
        }
        const std::ptrdiff_t written = enc.TryPut(step.Unit, o);
        if (written < 0) {
            state.Failure = EncodeFailure(offset, step.Unit);
            return TOutcome::Failed;
        }
        o += written;
        return TOutcome::Written;
    };

    if (state.CarryLength > 0) {
        // The read that the last piece cut short, completed from this one.
        if (static_cast<std::size_t>(outEnd - o) < Enc::kMaxUnitBytes) return finish(TBulkStatus::OutputFull);
        std::uint8_t bytes[sizeof state.Carry + Dec::kMaxRead];
        std::memcpy(bytes, state.Carry, state.CarryLength);
        const std::size_t wanted = Dec::ReadLength(bytes[0]) - state.CarryLength;
        const std::size_t taken = std::min(wanted, input.size());
        // The last call may come with no input at all, and no address.
        if (taken > 0) std::memcpy(bytes + state.CarryLength, p, taken);
        const std::size_t held = state.CarryLength;
        TDecodeStep step;
        const TOutcome outcome = read(bytes, held + taken, state.Offset - static_cast<std::int64_t>(held), step);
        if (outcome == TOutcome::Held) {
            if (taken > 0) std::memcpy(state.Carry + held, p, taken);
            state.CarryLength = held + taken;
            p += taken;
            return finish(TBulkStatus::Done);
        }
        state.CarryLength = 0;
        // A read that began in the carry used at least the carried bytes.
        p += step.Used - held;
        if (outcome == TOutcome::Failed) return finish(TBulkStatus::Failed);
    }

    const std::uint8_t floor = std::max(dec.AsciiFloor, enc.AsciiFloor);
    // Where the next unit is no ASCII, a run would end at once.
    auto asciiNext = [&]() {
        if constexpr (Dec::kInWidth == 2) return end - p >= 2 && p[1] == 0 && p[0] < 0x80;
        return *p < 0x80;
    };
    while (p < end) {
        if (floor < 0x80 && asciiNext()) {
            const std::size_t units = std::min(static_cast<std::size_t>(end - p) / Dec::kInWidth,
                                               static_cast<std::size_t>(outEnd - o) / Enc::kOutWidth);
            const std::size_t moved = AsciiRun<Dec, Enc>(kernels, p, units, o, floor);
            p += moved * Dec::kInWidth;
            o += moved * Enc::kOutWidth;
            if (p == end) break;
        }
        if constexpr (std::is_same_v<Enc, TUtf7Encoder>) {
            if (dec.AsciiFloor < 0x80) {
                const std::size_t units =
                    std::min(static_cast<std::size_t>(end - p) / Dec::kInWidth, static_cast<std::size_t>(outEnd - o));
                const std::size_t moved = enc.template DirectRun<Dec::kInWidth>(p, units, o);
                p += moved * Dec::kInWidth;
                o += moved;
                if (p == end) break;
            }
        }
        if constexpr (kHasKernel<Dec, Enc>) {
            const bulk_kernels::TAdvance moved = RunKernel(kernels, dec, enc, p, end, o, outEnd);
            p = moved.In;
            o = moved.Out;
            if (p == end) break;
        }
        std::size_t reads = std::min(kReadBurst, static_cast<std::size_t>(outEnd - o) / Enc::kMaxUnitBytes);
        if (reads == 0) return finish(TBulkStatus::OutputFull);
        // Reads with all their bytes at hand: the step sees as many bytes as
        // a read can take, which it never passes, and nothing can be held.
        const std::size_t whole = std::min(reads, static_cast<std::size_t>(end - p) / Dec::kMaxRead);
        std::size_t done = 0;
        for (; done < whole; ++done) {
            const TDecodeStep step = dec.Step(p, Dec::kMaxRead);
            if (step.Error != TDecodeError::None) break;
            const std::ptrdiff_t written = enc.TryPut(step.Unit, o);
            if (Enc::kMayRefuse && written < 0) break;
            o += written;
            p += step.Used;
        }
        if (done == whole && whole > 0) continue;
        // A failure, or the last bytes of the piece: one read the careful way.
        for (reads -= done; reads > 0 && p < end; --reads) {
            TDecodeStep step;
            const auto available = static_cast<std::size_t>(end - p);
            const TOutcome outcome = read(p, available, state.Offset + (p - begin), step);
            if (outcome == TOutcome::Held) {
                std::memcpy(state.Carry, p, available);
                state.CarryLength = available;
                p = end;
                break;
            }
            p += step.Used;
            if (outcome == TOutcome::Failed) return finish(TBulkStatus::Failed);
        }
    }
    return finish(TBulkStatus::Done);
}

// The base64 characters' values, filled as each converter is made.
using TUtf7Values = bulk_utf7::TValues;

std::int32_t FoldUtf7Count(std::int64_t count) {
    return static_cast<std::int32_t>(count > utf7::kCountFold ? (count - 1) % utf7::kCountFold + 1 : count);
}

// The UTF-7 reads of a call for a writer that encodes every unit, from
// where no read is in progress (`p`, within [begin, end)) for as long as
// they are plain: direct text, and a run of any length, taken in windows of
// 64 bytes whose classes are known at once, so that where direct text and
// runs end comes from bits rather than from the bytes. They stop before a
// read that fails, near the end of the piece and with little room, and
// leave the state as the steps would have left it there, for the steps to
// go on.
template <class Enc>
WRENFOLD_LOOP_BODY void FastUtf7Reads(TInputState& state, const bulk_dispatch::TKernels& kernels,
                                      const TUtf7Values& values, Enc& enc, const std::uint8_t* begin,
                                      const std::uint8_t* end, const std::uint8_t*& p, std::uint8_t* outEnd,
                                      std::uint8_t*& o) {
    static_assert(!Enc::kMayRefuse);
    using bulk_utf7::TWindow;
    constexpr bool kIsUtf7 = std::is_same_v<Enc, TUtf7Encoder>;
    // Its TryPut only writes at `out`, so a unit may be written and then
    // not counted.
    constexpr bool kPlainPut = !kIsUtf7;
    // A window gives at most a unit for each of its bytes; the loops below
    // write up to 16 units past what they count.
    constexpr std::ptrdiff_t kWindowRoom = (TWindow::kSize + 16) * static_cast<std::ptrdiff_t>(Enc::kMaxUnitBytes);
    // A window's bytes, and those that the eight-byte loads read past it.
    constexpr std::ptrdiff_t kWindowInput = TWindow::kSize + 16;
    TUtf7ReadState& run = state.Utf7;
    const std::uint8_t* q = p;
    std::uint8_t* w = o;
    bool inRun = run.InBase64;
    std::int64_t chars = run.CharCount;
    std::int64_t bytes = run.ByteCount;
    std::uint8_t high = run.HighByte;
    // The "+" of the last run, and the "-" after the last run's whole
    // groups, which a read went on after.
    const std::uint8_t* plus = q;
    const std::uint8_t* dash = nullptr;
    // Whether the writer takes [1, 0x7F] as they are: known for the
    // Unicode writers, asked of the others.
    const bool asciiStraight =
        std::is_same_v<Enc, TWidestringEncoder> || std::is_same_v<Enc, TUtf8Encoder> || enc.AsciiFloor < 0x80;
    auto putIf = [&](char16_t unit, bool take) {
        if constexpr (kPlainPut) {
            const std::ptrdiff_t written = enc.TryPut(unit, w);
            w += take ? written : 0;
        } else if (take) {
            w += enc.TryPut(unit, w);
        }
    };
    // The first `count` units of UnitsOfSix, but those that are 0.
    auto putUnits = [&](std::uint64_t units, unsigned count) {
        if constexpr (std::is_same_v<Enc, TWidestringEncoder>) {
            // Where none of the `count` is 0: all three as UTF-16LE in one
            // word, `count` of them counted. (A borrow from a unit of 0
            // marks only units after it.)
            const std::uint64_t x = units >> 8;
            const std::uint64_t le = x >> 32 | (x & 0xFFFF0000u) | (x & 0xFFFFu) << 32;
            constexpr std::uint64_t kLow = 0x000100010001u;
            const std::uint64_t zeros = (le - kLow) & ~le & (kLow << 15);
            if ((zeros & ((std::uint64_t{1} << (16 * count)) - 1)) == 0) {
                std::memcpy(w, &le, 8);
                w += 2 * count;
                return;
            }
        }
#pragma GCC unroll 3
        for (unsigned k = 0; k < 3; ++k) {
            const char16_t unit = bulk_utf7::UnitAt(units, k);
            putIf(unit, k < count && unit != 0);
        }
    };
    // The first `count` units of DecodeLeadingUnits, but those that are 0.
    auto putUnitsLE = [&](std::uint64_t le, unsigned count) {
        if constexpr (std::is_same_v<Enc, TWidestringEncoder>) {
            // Where none of the `count` is 0: all three at once, `count` of
            // them counted. (A borrow from a unit of 0 marks only units
            // after it.)
            constexpr std::uint64_t kLow = 0x000100010001u;
            static constexpr std::uint64_t kCounted[] = {0, 0x8000u, 0x80008000u, 0x800080008000u};
            if (((le - kLow) & ~le & kCounted[count]) == 0) {
                std::memcpy(w, &le, 8);
                w += 2 * count;
                return;
            }
        }
#pragma GCC unroll 3
        for (unsigned k = 0; k < 3; ++k) {
            const auto unit = static_cast<char16_t>(le >> (16 * k));
            putIf(unit, k < count && unit != 0);
        }
    };
    // `count` bytes of direct text at `at`, each a read of its own value.
    auto putDirect = [&](const bulk_utf7::TWindow& window, const std::uint8_t* at, std::size_t count) {
        if constexpr (kIsUtf7) {
            std::size_t done = 0;
            while (done < count) {
                const std::size_t taken = enc.template DirectRun<1>(at + done, count - done, w);
                w += taken;
                done += taken;
                if (done < count) w += enc.TryPut(at[done++], w);
            }
        } else if (asciiStraight) {
            if (count <= 16) {
                if constexpr (Enc::kOutWidth == 1) {
                    std::memcpy(w, at, 16);
                } else {
                    std::memcpy(w, window.Wide + 2 * (at - q), 32);
                }
            } else if constexpr (Enc::kOutWidth == 1) {
                kernels.Utf7DirectBytes(at, count, w);
            } else {
                kernels.Utf7DirectUnits(at, count, w);
            }
            w += count * Enc::kOutWidth;
        } else {
            for (std::size_t k = 0; k < count; ++k) w += enc.TryPut(at[k], w);
        }
    };
    // Direct text from `at` for as long as it goes (at least to the
    // window's end); the bytes taken.
    auto putLongDirect = [&](const bulk_utf7::TWindow& window, const std::uint8_t* at) -> std::size_t {
        const auto available = static_cast<std::size_t>(end - at);
        const auto room = static_cast<std::size_t>(outEnd - w) / Enc::kOutWidth;
        std::size_t taken = 0;
        if constexpr (kIsUtf7) {
            taken = enc.template DirectRun<1>(at, std::min(available, room), w);
            if (taken == 0) {
                // The writer's own view of the byte differs: it closes a
                // run or encodes the byte.
                w += enc.TryPut(*at, w);
                return 1;
            }
        } else if (asciiStraight) {
            if constexpr (Enc::kOutWidth == 1) {
                taken = kernels.Utf7DirectBytes(at, std::min(available, room), w);
            } else {
                taken = kernels.Utf7DirectUnits(at, std::min(available, room), w);
            }
        } else {
            taken = TWindow::kSize - static_cast<std::size_t>(at - q);
            putDirect(window, at, taken);
            return taken;
        }
        w += taken * Enc::kOutWidth;
        return taken;
    };
    // Two whole groups at `at`: three units, and the same parity after.
    auto putEight = [&](const std::uint8_t* at) {
        if ((bytes & 1) == 0) {
            putUnitsLE(bulk_utf7::DecodeEightUnits(values, at), 3);
            high = 0;
            chars += 8;
            bytes += 6;
            return;
        }
        const std::uint64_t units = bulk_utf7::UnitsOfSix(bulk_utf7::DecodeEightValid(values, at), true, high);
        putUnits(units, 3);
        high = static_cast<std::uint8_t>(units);
        chars += 8;
        bytes += 6;
    };

    bool stopped = false;
    while (!stopped && end - q >= kWindowInput && outEnd - w >= kWindowRoom) {
        const std::uint8_t* const base = q;
        TWindow window;
        kernels.Utf7Classify(base, window);
        unsigned pos = 0;
        while (pos < TWindow::kSize) {
            if (!inRun) {
                const std::uint64_t stops = window.Stop >> pos;
                if (stops == 0) {
                    // Direct text to the window's end and perhaps far past it:
                    // as far as it goes, and a new window after it.
                    pos += static_cast<unsigned>(putLongDirect(window, base + pos));
                    break;
                }
                const auto length = static_cast<unsigned>(__builtin_ctzll(stops));
                putDirect(window, base + pos, length);
                pos += length;
                if (pos == TWindow::kSize) break;
                if (((window.Stop & window.Base64) >> pos & 1) == 0) {
                    // Not "+": a read of its own value; 0 gives no unit.
                    const std::uint8_t byte = base[pos];
                    putIf(byte, byte != 0);
                    ++pos;
                    continue;
                }
                plus = base + pos;
                if (pos + 1 < TWindow::kSize) {
                    // The commonest run, short and closed in the window:
                    // its one to seven characters and how it ends, at once.
                    const unsigned first = pos + 1;
                    const std::uint64_t after = ~window.Base64 >> first;
                    const unsigned length = after == 0 ? TWindow::kSize : static_cast<unsigned>(__builtin_ctzll(after));
                    const unsigned endAt = first + length;
                    const unsigned ending = bulk_utf7::RunEnding(length & 7, false);
                    if (length - 1 < 7 && endAt < TWindow::kSize && (ending & 4) == 0) {
                        putUnitsLE(bulk_utf7::DecodeLeadingUnits(values, base + first, length), ending & 3);
                        const bool endsWithDash = ((window.Dash >> endAt) & 1) != 0;
                        // After a whole group a "-" does not end the read.
                        dash = length == 4 && endsWithDash ? base + endAt : nullptr;
                        pos = endAt + (endsWithDash ? 1 : 0);
                        continue;
                    }
                }
                ++pos;
                inRun = true;
                chars = 0;
                bytes = 0;
                if (pos == TWindow::kSize) break;
            }
            // At a group boundary in a run: its characters left in the window.
            const std::uint64_t others = ~window.Base64 >> pos;
            unsigned length = others == 0 ? TWindow::kSize - pos : static_cast<unsigned>(__builtin_ctzll(others));
            for (; length >= 8; length -= 8, pos += 8) putEight(base + pos);
            // A run that goes on past the window goes on in the next one.
            if (pos + length == TWindow::kSize) break;
            // The run ends at base[pos + length].
            const bool endsWithDash = ((window.Dash >> (pos + length)) & 1) != 0;
            if (length == 0 && chars == 0) {
                // "+-" is the plus sign; "+" before anything else fails.
                if (!endsWithDash) {
                    stopped = true;
                    break;
                }
                putIf(u'+', true);
                ++pos;
                inRun = false;
                continue;
            }
            const bool odd = (bytes & 1) != 0;
            const unsigned ending = bulk_utf7::RunEnding(length, odd);
            // A last group that leaves half a unit fails.
            if ((ending & 4) != 0) {
                stopped = true;
                break;
            }
            if (odd) {
                putUnits(bulk_utf7::UnitsOfSix(bulk_utf7::DecodeLeading(values, base + pos, length), true, high),
                         ending & 3);
            } else {
                putUnitsLE(bulk_utf7::DecodeLeadingUnits(values, base + pos, length), ending & 3);
            }
            const unsigned partial = length % 4;
            pos += length;
            // After whole groups a "-" does not end the read, which goes on
            // with the next byte. Any other end is a read of its own value,
            // as direct text is.
            dash = partial == 0 && endsWithDash ? base + pos : nullptr;
            pos += endsWithDash ? 1 : 0;
            inRun = false;
        }
        q = base + pos;
    }

    if (inRun) {
        run.InBase64 = true;
        run.CharCount = FoldUtf7Count(chars);
        run.ByteCount = FoldUtf7Count(bytes);
        run.HighByte = high;
        run.Group = {};
        if (chars > 0) {
            run.GroupFill = 4;
            run.GroupFlushed = true;
        } else {
            // The read of the run's first group began at its "+", or at a
            // "-" just before it.
            const std::uint8_t* const readStart = dash != nullptr && plus == dash + 1 ? dash : plus;
            state.InRead = true;
            state.ReadStart = state.Offset + (readStart - begin);
            state.ReadLead = *readStart;
        }
    } else {
        run.InBase64 = false;
        if (dash != nullptr && q == dash + 1) {
            state.InRead = true;
            state.ReadStart = state.Offset + (dash - begin);
            state.ReadLead = '-';
        }
    }
    p = q;
    o = w;
}

// The reads of one call for the UTF-7 reader, whose reads run over any
// number of bytes and may give two units: byte by byte through its step,
// with whole groups of four characters taken at once inside a run.
template <class Enc>
WRENFOLD_LOOP_BODY TBulkStep RunUtf7Reads(TInputState& state, const bulk_dispatch::TKernels& kernels,
                                          const TUtf7Values& values, Enc& enc, std::span<const std::uint8_t> input,
                                          std::span<std::uint8_t> output, bool last) {
    const std::uint8_t* const begin = input.data();
    const std::uint8_t* const end = begin + input.size();
    const std::uint8_t* p = begin;
    std::uint8_t* const outBegin = output.data();
    std::uint8_t* const outEnd = outBegin + output.size();
    std::uint8_t* o = outBegin;
    TUtf7ReadState& run = state.Utf7;

    auto finish = [&](TBulkStatus status) {
        const auto consumed = static_cast<std::size_t>(p - begin);
        state.Offset += static_cast<std::int64_t>(consumed);
        return TBulkStep{consumed, static_cast<std::size_t>(o - outBegin), status};
    };
    auto offsetOf = [&](const std::uint8_t* at) { return state.Offset + (at - begin); };
    // A unit that a read returned at `offset`; false when it is reported.
    auto put = [&](char16_t unit, std::int64_t offset) {
        const std::ptrdiff_t written = enc.TryPut(unit, o);
        if (written < 0) {
            state.Failure = EncodeFailure(offset, unit);
            return false;
        }
        o += written;
        return true;
    };
    // The end of a read: its unit, then its second one, which the next read
    // returns without a byte, from where this one ended.
    auto deliver = [&](std::int64_t nextOffset) {
        const TUtf7Delivery delivery = state.Delivery;
        state.Delivery = {};
        state.InRead = false;
        if (delivery.Pending != 0) {
            state.Pending = delivery.Pending;
            state.PendingOffset = nextOffset;
        }
        return delivery.Result == 0 || put(delivery.Result, state.ReadStart);
    };
    auto invalid = [&]() {
        TConversionFailure failure;
        failure.Offset = state.ReadStart;
        failure.Message = kInvalidUtf7Message;
        failure.Byte = state.ReadLead;
        state.Failure = failure;
        state.Delivery = {};
        state.InRead = false;
    };
    constexpr std::size_t kRoomPerByte = 2 * Enc::kMaxUnitBytes;

    for (;;) {
        if (static_cast<std::size_t>(outEnd - o) < kRoomPerByte) return finish(TBulkStatus::OutputFull);
        if (state.Pending != 0) {
            const char16_t unit = state.Pending;
            state.Pending = 0;
            if (!put(unit, state.PendingOffset)) return finish(TBulkStatus::Failed);
            continue;
        }
        if (p == end) break;
        if constexpr (!Enc::kMayRefuse) {
            if (!state.InRead) {
                const std::uint8_t* const from = p;
                FastUtf7Reads(state, kernels, values, enc, begin, end, p, outEnd, o);
                if (p != from) continue;
            }
        }
        if (!state.InRead && !run.InBase64) {
            // Outside a run every byte but "+" is a read of its own value.
            const std::uint8_t* plus =
                static_cast<const std::uint8_t*>(std::memchr(p, '+', static_cast<std::size_t>(end - p)));
            const std::uint8_t* stop = plus == nullptr ? end : plus;
            const std::size_t room = static_cast<std::size_t>(outEnd - o) / Enc::kOutWidth;
            const std::size_t units = std::min(static_cast<std::size_t>(stop - p), room);
            std::size_t moved = 0;
            if constexpr (std::is_same_v<Enc, TUtf7Encoder>) {
                moved = enc.template DirectRun<1>(p, units, o);
            } else if (enc.AsciiFloor < 0x80) {
                // Byte 0 gives no unit, so it ends the run.
                moved = AsciiRun<TUtf8Decoder, Enc>(kernels, p, units, o, 1);
            }
            p += moved;
            o += moved * Enc::kOutWidth;
            if (moved > 0) continue;
        }
        if (!state.InRead) {
            state.InRead = true;
            state.ReadStart = offsetOf(p);
            state.ReadLead = *p;
        }
        if (run.InBase64 && run.CharCount % 4 == 0 && end - p >= 4) {
            // A whole group: the step's four characters at once.
            const auto& value = values.Value;
            const std::uint8_t v0 = value[p[0]], v1 = value[p[1]], v2 = value[p[2]], v3 = value[p[3]];
            if ((v0 | v1 | v2 | v3) < 64) {
                run.CharCount += 4;
                if (run.CharCount > utf7::kCountFold) run.CharCount -= utf7::kCountFold;
                run.GroupFill = 4;
                run.Group = {v0, v1, v2, v3};
                utf7::FlushGroup(run, state.Delivery);
                p += 4;
                if (!deliver(offsetOf(p))) return finish(TBulkStatus::Failed);
                continue;
            }
        }
        const TUtf7Step step = DecodeUtf7Byte(run, *p++, state.Delivery);
        if (step == TUtf7Step::ReadOn) continue;
        if (step == TUtf7Step::Invalid) {
            invalid();
            return finish(TBulkStatus::Failed);
        }
        if (!deliver(offsetOf(p))) return finish(TBulkStatus::Failed);
    }
    if (last && state.InRead) {
        if (DecodeUtf7End(run, state.Delivery) == TUtf7Step::Invalid) {
            invalid();
            return finish(TBulkStatus::Failed);
        }
        if (!deliver(offsetOf(p))) return finish(TBulkStatus::Failed);
        // Its second unit, if any, still needs room.
        if (state.Pending != 0) return finish(TBulkStatus::OutputFull);
    }
    return finish(TBulkStatus::Done);
}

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

// A stream that appends what is written to a text; reads deliver nothing.
class TAppendStream : public TStream {
public:
    explicit TAppendStream(std::string& sink) : Sink_(sink) {}
    std::int32_t Read(void* /*buffer*/, std::int32_t /*count*/) override { return 0; }
    std::int32_t Write(const void* buffer, std::int32_t count) override {
        if (count <= 0) return 0;
        Sink_.append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
        return count;
    }
    std::int32_t Seek(std::int32_t /*offset*/, TSeekOrigin /*origin*/) override {
        return static_cast<std::int32_t>(std::min<std::size_t>(Sink_.size(), INT32_MAX));
    }

private:
    std::string& Sink_;
};

TCodecKind KindOf(const TCharRWBase& codec) {
    const std::type_info& type = typeid(codec);
    if (type == typeid(T8bitReader) || type == typeid(T8bitWriter)) return TCodecKind::SingleByte;
    if (type == typeid(TUTF8Reader) || type == typeid(TUTF8Writer)) return TCodecKind::Utf8;
    if (type == typeid(TWidestringReader) || type == typeid(TWidestringWriter)) return TCodecKind::Widestring;
    if (type == typeid(TUTF7Reader) || type == typeid(TUTF7Writer)) return TCodecKind::Utf7;
    return TCodecKind::Classes;
}

// The lowest of 0 and 1 from which the table reads every byte up to 0x7F
// as itself; 0x80 when it does not.
std::uint8_t AsciiFloorOf(const TCodeTable& table) {
    for (std::size_t byte = 1; byte < 0x80; ++byte) {
        if (table[byte] != byte) return 0x80;
    }
    return 1;  // byte 0 has no character in any table
}

}  // namespace

// --- The converter ---------------------------------------------------------------

class TBulkConverter::TImpl {
public:
    using TRun = TBulkStep (*)(TImpl&, std::span<const std::uint8_t>, std::span<std::uint8_t>, bool);

    TImpl(std::unique_ptr<TCharReader> reader, std::unique_ptr<TCharWriter> writer)
        : ReaderPrototype_(std::move(reader)), Writer_(std::move(writer)) {
        ReaderKind_ = KindOf(*ReaderPrototype_);
        WriterKind_ = KindOf(*Writer_);
        if (ReaderKind_ == TCodecKind::Classes || WriterKind_ == TCodecKind::Classes) {
            ReaderKind_ = WriterKind_ = TCodecKind::Classes;
            Run_ = &RunClasses;
            Writer_->AttachStream(&Spill_, false);
            // Two standard objects pass whole code points, so that a pair
            // is checked and reported as one.
            StandardWriter_ = dynamic_cast<standard::TStandardWriter*>(Writer_.get());
            if (dynamic_cast<const standard::TStandardReader*>(ReaderPrototype_.get()) == nullptr) {
                StandardWriter_ = nullptr;
            }
            PickStandardLoop();
        } else {
            Run_ = PickRun(ReaderKind_, WriterKind_);
        }
        if (ReaderKind_ == TCodecKind::SingleByte) {
            Table_ = static_cast<const T8bitReader&>(*ReaderPrototype_).Table();
            SingleByteDecoder_.Table = &Table_;
            MarkedTable_ = bulk_kernels::MakeDecodeTable(Table_);
            SingleByteDecoder_.Marked = &MarkedTable_;
            SingleByteDecoder_.AsciiFloor = AsciiFloorOf(Table_);
        }
        if (WriterKind_ == TCodecKind::SingleByte) {
            Inverse_ = std::make_unique<TInverseTable>(static_cast<const T8bitWriter&>(*Writer_).ReverseIndex());
            SingleByteEncoder_.Inverse = Inverse_.get();
            SingleByteEncoder_.AsciiFloor = Inverse_->AsciiFloor();
        }
        if (WriterKind_ == TCodecKind::Utf7) Utf7Pairs_.Fill();
        if (ReaderKind_ == TCodecKind::Utf7) {
            Utf7Values_.Fill();
        }
        // The standard UTF-7 reader keeps U+0000 and always gives a unit.
        ZeroIsNoUnit_ = dynamic_cast<const standard::TStandardReader*>(ReaderPrototype_.get()) == nullptr &&
                        ReaderZeroIsNoUnit(ReaderPrototype_->Name());
        BeginInput();
    }

    ~TImpl() {
        Reader_.reset();
        Writer_->AttachStream(nullptr, false);
    }

    bool UseCharRefs() const { return Writer_->UseCharRefs(); }
    void SetUseCharRefs(bool useCharRefs) {
        Writer_->SetUseCharRefs(useCharRefs);
        SingleByteEncoder_.CharRefs = useCharRefs;
    }

    void BeginInput() {
        Input_ = TInputState{};
        if (ReaderKind_ == TCodecKind::Classes) {
            Reader_ = ReaderPrototype_->CloneReader();
            StandardReader_ =
                StandardWriter_ == nullptr ? nullptr : static_cast<standard::TStandardReader*>(Reader_.get());
            Held_ = std::make_unique<TMemoryStream>();
            Reader_->AttachStream(Held_.get(), false);
            // A standard reader is fed as the input comes.
            HeldStarted_ = StandardReader_ != nullptr;
            HeldBase_ = 0;
            ReaderStopped_ = false;
        }
    }

    TBulkStep Convert(std::span<const std::uint8_t> input, std::span<std::uint8_t> output, bool last) {
        return Run_(*this, input, output, last);
    }

    const TConversionFailure& Failure() const { return Input_.Failure; }
    std::int64_t InputOffset() const { return Input_.Offset; }

    std::size_t Flush(std::span<std::uint8_t> output) {
        // The loop of a standard pair leaves the writer untouched.
        if (StandardLoop_ != nullptr) return 0;
        if (WriterKind_ == TCodecKind::Utf7) return FlushUtf7(Utf7Encoder_.State, output.data());
        if (WriterKind_ != TCodecKind::Classes) return 0;
        Writer_->Flush();
        return Drain(output.data(), output.size());
    }

private:
    template <TCodecKind Kind>
    const auto& Decoder() const {
        if constexpr (Kind == TCodecKind::SingleByte) return SingleByteDecoder_;
        if constexpr (Kind == TCodecKind::Utf8) return Utf8Decoder_;
        if constexpr (Kind == TCodecKind::Widestring) return WidestringDecoder_;
    }
    template <TCodecKind Kind>
    auto& Encoder() {
        if constexpr (Kind == TCodecKind::SingleByte) return SingleByteEncoder_;
        if constexpr (Kind == TCodecKind::Utf8) return Utf8Encoder_;
        if constexpr (Kind == TCodecKind::Widestring) return WidestringEncoder_;
        if constexpr (Kind == TCodecKind::Utf7) return Utf7Encoder_;
    }

    template <TCodecKind From, TCodecKind To>
    static TBulkStep RunPair(TImpl& self, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                             bool last) {
        if constexpr (From == TCodecKind::Utf7) {
            return RunUtf7Reads(self.Input_, *self.Kernels_, self.Utf7Values_, self.Encoder<To>(), input, output, last);
        } else if constexpr (From == TCodecKind::Widestring && To == TCodecKind::Utf7) {
            return RunUtf7Writes(self.Input_, *self.Kernels_, self.Utf7Encoder_, self.Utf7Pairs_, input, output, last);
        } else {
            return RunReads(self.Input_, *self.Kernels_, self.Decoder<From>(), self.Encoder<To>(), input, output, last);
        }
    }

    template <TCodecKind From>
    static TRun PickTo(TCodecKind to) {
        switch (to) {
        case TCodecKind::SingleByte: return &RunPair<From, TCodecKind::SingleByte>;
        case TCodecKind::Utf8: return &RunPair<From, TCodecKind::Utf8>;
        case TCodecKind::Widestring: return &RunPair<From, TCodecKind::Widestring>;
        default: return &RunPair<From, TCodecKind::Utf7>;
        }
    }

    static TRun PickRun(TCodecKind from, TCodecKind to) {
        switch (from) {
        case TCodecKind::SingleByte: return PickTo<TCodecKind::SingleByte>(to);
        case TCodecKind::Utf8: return PickTo<TCodecKind::Utf8>(to);
        case TCodecKind::Widestring: return PickTo<TCodecKind::Widestring>(to);
        default: return PickTo<TCodecKind::Utf7>(to);
        }
    }

    // The classes themselves, for a codec of another class: the input is
    // held until its end, then read through a fresh reader, and the writer's
    // bytes pass through a spill that the output drains.
    static TBulkStep RunClasses(TImpl& self, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                                bool last) {
        TBulkStep result;
        // A standard reader takes at most this many bytes for one code point
        // and the look-ahead after it, so it never meets an end that is only
        // the end of a piece.
        constexpr std::int32_t kStandardReach = 16;
        const bool streaming = self.StandardReader_ != nullptr;
        if (streaming && self.Held_->Position() > (1 << 20)) self.DropReadHeld();
        if (!input.empty()) {
            const std::int32_t position = self.Held_->Position();
            self.Held_->Seek(0, TSeekOrigin::End);
            self.Held_->Write(input.data(), static_cast<std::int32_t>(input.size()));
            self.Held_->SetPosition(position);
            self.Input_.Offset += static_cast<std::int64_t>(input.size());
        }
        result.Consumed = input.size();
        std::uint8_t* const out = output.data();
        result.Produced = self.Drain(out, output.size());
        if (self.SpillNext_ < self.SpillText_.size()) {
            result.Status = TBulkStatus::OutputFull;
            return result;
        }
        if (!last && !streaming) return result;
        if (!self.HeldStarted_) {
            self.Held_->SetPosition(0);
            self.HeldStarted_ = true;
        }
        TCharReader& reader = *self.Reader_;
        auto enoughHeld = [&]() { return last || self.Held_->Size() - self.Held_->Position() >= kStandardReach; };
        while (!self.ReaderStopped_ && enoughHeld() && !reader.AtEnd()) {
            const std::int64_t offset = self.HeldBase_ + self.Held_->Position();
            char32_t unit = 0;
            try {
                unit = self.StandardReader_ != nullptr ? self.StandardReader_->ReadPoint() : reader.ReadChar();
            } catch (const Exception& e) {
                TConversionFailure& failure = self.Input_.Failure;
                failure = TConversionFailure{};
                failure.Offset = offset;
                failure.Message = e.Message();
                const std::int64_t at = offset - self.HeldBase_;
                if (at < self.Held_->Size()) failure.Byte = self.Held_->Data()[static_cast<std::size_t>(at)];
                // A failure that consumed nothing would come back for ever.
                if (self.Held_->Position() == at) self.ReaderStopped_ = true;
                result.Status = TBulkStatus::Failed;
                return result;
            }
            if (unit == 0 && self.ZeroIsNoUnit_) continue;
            standard::TStandardWriter* const points = self.StandardWriter_;
            const bool encodable =
                points != nullptr ? points->CanEncodePoint(unit) : self.Writer_->CanEncode(static_cast<char16_t>(unit));
            if (!self.Writer_->UseCharRefs() && !encodable) {
                self.Input_.Failure = EncodeFailure(offset, unit);
                result.Status = TBulkStatus::Failed;
                return result;
            }
            if (points != nullptr) {
                points->WritePoint(unit);
            } else {
                self.Writer_->WriteChar(static_cast<char16_t>(unit));
            }
            result.Produced += self.Drain(out + result.Produced, output.size() - result.Produced);
            if (self.SpillNext_ < self.SpillText_.size()) {
                result.Status = TBulkStatus::OutputFull;
                return result;
            }
        }
        return result;
    }

    using TStandardLoop = bulk_standard::TUtfAdvance (*)(const bulk_dispatch::TKernels&, const std::uint8_t*,
                                                         const std::uint8_t*, std::uint8_t*, std::uint8_t*, bool);

    // Standard UTF-8 to and from UTF-16LE run in a loop of their own.
    void PickStandardLoop() {
        const TCharReader& reader = *ReaderPrototype_;
        const TCharWriter& writer = *Writer_;
        const auto* utf16Writer = dynamic_cast<const standard::TStandardUtf16Writer*>(&writer);
        const auto* utf16Reader = dynamic_cast<const standard::TStandardUtf16Reader*>(&reader);
        if (typeid(reader) == typeid(standard::TStandardUtf8Reader) && utf16Writer != nullptr &&
            utf16Writer->IsPlainLittleEndian()) {
            StandardLoop_ = &bulk_standard::Utf8ToUtf16;
        } else if (utf16Reader != nullptr && utf16Reader->IsPlainLittleEndian() &&
                   typeid(writer) == typeid(standard::TStandardUtf8Writer)) {
            StandardLoop_ = &bulk_standard::Utf16ToUtf8;
        }
        if (StandardLoop_ != nullptr) {
            Run_ = &RunStandardLoop;
            StandardKernels_ = &bulk_dispatch::ActiveKernels();
        }
    }

    // The loop over the input as it comes; a code point that a piece cuts
    // short waits in the carry for the next piece.
    static TBulkStep RunStandardLoop(TImpl& self, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                                     bool last) {
        using bulk_standard::TStop;
        TInputState& state = self.Input_;
        const bulk_dispatch::TKernels& kernels = *self.StandardKernels_;
        TBulkStep result;
        auto fail = [&](std::int64_t offset, std::uint8_t byte, TMalformedKind kind) {
            state.Failure = TConversionFailure{};
            state.Failure.Offset = offset;
            state.Failure.Message = MalformedMessage(kind);
            state.Failure.Byte = byte;
            result.Status = TBulkStatus::Failed;
        };
        auto take = [&](std::size_t count) {
            result.Consumed += count;
            state.Offset += static_cast<std::int64_t>(count);
        };
        while (state.CarryLength > 0) {
            // The carry and the front of the input: the code point that
            // begins in the carry, and what the loop takes after it.
            const std::size_t held = state.CarryLength;
            std::uint8_t joined[2 * sizeof state.Carry];
            const std::size_t more = std::min(input.size() - result.Consumed, sizeof joined - held);
            std::copy_n(state.Carry, held, joined);
            std::copy_n(input.data() + result.Consumed, more, joined + held);
            const bool end = last && result.Consumed + more == input.size();
            std::uint8_t one[2 * bulk_standard::kRoomForOne];
            const bulk_standard::TUtfAdvance a =
                self.StandardLoop_(kernels, joined, joined + held + more, one, one + sizeof one, end);
            const bool failedHere = a.Stop == TStop::Failed && a.In == joined;
            const std::size_t pos = failedHere ? a.Used : static_cast<std::size_t>(a.In - joined);
            const std::size_t produced = static_cast<std::size_t>(a.Out - one);
            if (pos == 0 && a.Stop == TStop::NeedMore) {
                // Still inside the code point: all of it waits.
                std::copy_n(joined + held, more, state.Carry + held);
                state.CarryLength += more;
                take(more);
                return result;
            }
            if (produced > output.size() - result.Produced || (pos == 0 && !failedHere)) {
                result.Status = TBulkStatus::OutputFull;
                return result;
            }
            std::copy_n(one, produced, output.data() + result.Produced);
            result.Produced += produced;
            const std::int64_t carryOffset = state.Offset - static_cast<std::int64_t>(held);
            if (pos >= held) {
                state.CarryLength = 0;
                take(pos - held);
            } else {
                std::copy(state.Carry + pos, state.Carry + held, state.Carry);
                state.CarryLength = held - pos;
            }
            if (failedHere) {
                fail(carryOffset, joined[0], a.Kind);
                return result;
            }
        }
        const std::uint8_t* const in = input.data() + result.Consumed;
        const std::uint8_t* const inEnd = input.data() + input.size();
        std::uint8_t* const out = output.data() + result.Produced;
        const bulk_standard::TUtfAdvance a =
            self.StandardLoop_(kernels, in, inEnd, out, output.data() + output.size(), last);
        result.Produced += static_cast<std::size_t>(a.Out - out);
        const auto done = static_cast<std::size_t>(a.In - in);
        switch (a.Stop) {
        case TStop::Done: take(done); break;
        case TStop::OutputFull:
            take(done);
            result.Status = TBulkStatus::OutputFull;
            break;
        case TStop::NeedMore: {
            const auto rest = static_cast<std::size_t>(inEnd - a.In);
            std::copy_n(a.In, rest, state.Carry);
            state.CarryLength = rest;
            take(done + rest);
            break;
        }
        case TStop::Failed:
            fail(state.Offset + static_cast<std::int64_t>(done), *a.In, a.Kind);
            take(done + a.Used);
            break;
        }
        return result;
    }

    // The bytes a streaming reader has read are let go, so that memory stays
    // the same whatever the size of the input.
    void DropReadHeld() {
        const std::int32_t position = Held_->Position();
        auto rest = std::make_unique<TMemoryStream>();
        rest->Write(Held_->Data().data() + position, Held_->Size() - position);
        rest->SetPosition(0);
        HeldBase_ += position;
        Reader_->AttachStream(rest.get(), false);
        Held_ = std::move(rest);
    }

    // What the spill holds, as far as `room` allows; the bytes moved.
    std::size_t Drain(std::uint8_t* out, std::size_t room) {
        const std::size_t n = std::min(room, SpillText_.size() - SpillNext_);
        std::memcpy(out, SpillText_.data() + SpillNext_, n);
        SpillNext_ += n;
        if (SpillNext_ == SpillText_.size()) {
            SpillText_.clear();
            SpillNext_ = 0;
        }
        return n;
    }

    std::unique_ptr<TCharReader> ReaderPrototype_;
    std::unique_ptr<TCharWriter> Writer_;
    TCodecKind ReaderKind_ = TCodecKind::Classes;
    TCodecKind WriterKind_ = TCodecKind::Classes;
    TRun Run_ = nullptr;
    // The kernels' forms, as chosen when the converter was made.
    const bulk_dispatch::TKernels* Kernels_ = &bulk_dispatch::ActiveKernels();
    bool ZeroIsNoUnit_ = false;

    TInputState Input_;

    TCodeTable Table_{};
    bulk_kernels::TDecodeTable MarkedTable_{};
    TSingleByteDecoder SingleByteDecoder_;
    TUtf8Decoder Utf8Decoder_;
    TWidestringDecoder WidestringDecoder_;
    std::unique_ptr<TInverseTable> Inverse_;
    TSingleByteEncoder SingleByteEncoder_;
    TUtf8Encoder Utf8Encoder_;
    TWidestringEncoder WidestringEncoder_;
    TUtf7Values Utf7Values_{};
    TUtf7Encoder Utf7Encoder_;
    bulk_utf7::TBase64Pairs Utf7Pairs_;

    // The classes' path.
    std::unique_ptr<TCharReader> Reader_;
    standard::TStandardReader* StandardReader_ = nullptr;
    standard::TStandardWriter* StandardWriter_ = nullptr;
    TStandardLoop StandardLoop_ = nullptr;
    const bulk_dispatch::TKernels* StandardKernels_ = nullptr;
    std::unique_ptr<TMemoryStream> Held_;
    bool HeldStarted_ = false;
    std::int64_t HeldBase_ = 0;
    bool ReaderStopped_ = false;
    std::string SpillText_;
    std::size_t SpillNext_ = 0;
    TAppendStream Spill_{SpillText_};
};

std::string FailureText(const TConversionFailure& failure, std::string_view fromKey) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (failure.Kind == TConversionFailure::TKind::Unencodable) {
        std::string text = "cannot encode U+";
        const int top = failure.Unit > 0xFFFFF ? 20 : failure.Unit > 0xFFFF ? 16 : 12;
        for (int shift = top; shift >= 0; shift -= 4) text += kDigits[(failure.Unit >> shift) & 0x0F];
        return text;
    }
    if (!failure.Message.empty()) return failure.Message;
    std::string text = "byte 0x";
    text += kDigits[failure.Byte >> 4];
    text += kDigits[failure.Byte & 0x0F];
    text += " has no character in ";
    text.append(fromKey);
    return text;
}

TBulkConverter::TBulkConverter(std::unique_ptr<TImpl> impl) : Impl_(std::move(impl)) {}
TBulkConverter::~TBulkConverter() = default;

std::unique_ptr<TBulkConverter> TBulkConverter::Create(std::string_view from, std::string_view to,
                                                       TCharsetFamily family) {
    std::unique_ptr<TCharReader> reader = NewFamilyReader(family, from);
    std::unique_ptr<TCharWriter> writer = NewFamilyWriter(family, to);
    if (reader == nullptr || writer == nullptr) return nullptr;
    return std::unique_ptr<TBulkConverter>(
        new TBulkConverter(std::make_unique<TImpl>(std::move(reader), std::move(writer))));
}

bool TBulkConverter::UseCharRefs() const { return Impl_->UseCharRefs(); }
void TBulkConverter::SetUseCharRefs(bool useCharRefs) { Impl_->SetUseCharRefs(useCharRefs); }
void TBulkConverter::BeginInput() { Impl_->BeginInput(); }

TBulkStep TBulkConverter::Convert(std::span<const std::uint8_t> input, std::span<std::uint8_t> output, bool last) {
    return Impl_->Convert(input, output, last);
}

const TConversionFailure& TBulkConverter::Failure() const { return Impl_->Failure(); }
std::int64_t TBulkConverter::InputOffset() const { return Impl_->InputOffset(); }
std::size_t TBulkConverter::Flush(std::span<std::uint8_t> output) { return Impl_->Flush(output); }

bool TBulkConverter::ConvertStream(TStream& input, TStream& output, const TFailureHandler& onFailure) {
    constexpr std::size_t kBlock = 64 * 1024;
    std::vector<std::uint8_t> in(kBlock);
    std::vector<std::uint8_t> out(2 * kBlock);
    BeginInput();
    bool last = false;
    while (!last) {
        // A stream that reports more than it was asked for has still given
        // only what was asked for.
        const std::int32_t got =
            std::min(input.Read(in.data(), static_cast<std::int32_t>(kBlock)), static_cast<std::int32_t>(kBlock));
        last = got <= 0;
        std::span<const std::uint8_t> rest(in.data(), last ? 0 : static_cast<std::size_t>(got));
        for (;;) {
            const TBulkStep step = Convert(rest, out, last);
            // An output that takes less than it is given has failed, and
            // converting on would only lose more.
            const auto produced = static_cast<std::int32_t>(step.Produced);
            if (produced > 0 && output.Write(out.data(), produced) < produced) return false;
            rest = rest.subspan(step.Consumed);
            if (step.Status == TBulkStatus::Failed) {
                if (!onFailure(Failure())) return false;
                continue;
            }
            if (step.Status == TBulkStatus::Done) break;
        }
    }
    return true;
}

TBulkResult ConvertBuffer(std::string_view from, std::string_view to, std::span<const std::uint8_t> input,
                          const TBulkOptions& options) {
    TBulkResult result;
    const std::unique_ptr<TBulkConverter> converter = TBulkConverter::Create(from, to, options.Family);
    if (converter == nullptr) return result;
    result.Known = true;
    converter->SetUseCharRefs(options.UseCharRefs);
    // Room for the usual growth of the pair's widest case, grown when short.
    std::string& out = result.Output;
    out.resize(2 * input.size() + TBulkConverter::kMinOutput);
    std::size_t produced = 0;
    auto room = [&]() {
        if (out.size() - produced < TBulkConverter::kMinOutput) out.resize(2 * out.size());
        return std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(out.data()) + produced, out.size() - produced);
    };
    std::span<const std::uint8_t> rest = input;
    for (;;) {
        const TBulkStep step = converter->Convert(rest, room(), true);
        produced += step.Produced;
        rest = rest.subspan(step.Consumed);
        if (step.Status == TBulkStatus::Failed) {
            result.Failures.push_back(converter->Failure());
            if (!options.KeepGoing) break;
            continue;
        }
        if (step.Status == TBulkStatus::Done) break;
    }
    produced += converter->Flush(room());
    out.resize(produced);
    return result;
}

TBulkResult ConvertBuffer(std::string_view from, std::string_view to, std::string_view input,
                          const TBulkOptions& options) {
    return ConvertBuffer(
        from, to, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()),
        options);
}

}  // namespace wrenfold
