#pragma once

// The codecs' steps as the bulk path's loops take them: a decoder per
// reader class (one read over bytes), an encoder per writer class (one
// WriteChar into bytes), and what a call carries to the next for one
// input.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "charset/bulk.h"
#include "charset/bulk/kernels/single_byte/single_byte.h"
#include "charset/charrw.h"
#include "charset/decode_step.h"
#include "charset/bulk/kernels/single_byte/inverse_table.h"
#include "charset/single_byte.h"
#include "charset/single_byte_steps.h"
#include "charset/utf7.h"
#include "charset/utf7_steps.h"
#include "charset/utf8.h"
#include "charset/utf8_steps.h"
#include "charset/widestring.h"
#include "charset/widestring_steps.h"

// The loops take the codecs' steps, and their own parts, in whole, so that
// a step is not a call. On a loop's declaration as on its definition.
#define WRENFOLD_LOOP_BODY [[gnu::flatten]]

namespace wrenfold::bulk_loops {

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
    static TDecodeStep Step(const std::uint8_t* bytes, std::size_t available) {
        return DecodeUtf8Unit(bytes, available);
    }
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
            if (!IsUtf7DirectUnit(low)) break;
            out[i] = low;
        }
        return i;
    }
};

// What a call carries to the next for one input.
struct TInputState {
    std::int64_t Offset = 0;  // of the next byte a call is given
    // Room for the longest read that a piece may cut (the standard UTF-7
    // reader's: "-+" and six characters).
    std::uint8_t Carry[8] = {};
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
    // Every failure of the input, and how many of them are returned; the
    // loops go on after the later ones by themselves.
    TFailureCounts Counts;
    std::uint64_t FailuresReturned = std::numeric_limits<std::uint64_t>::max();

    // Whether a failure of `kind` here is passed over, counted.
    bool PassOver(TConversionFailure::TKind kind) {
        if (static_cast<std::uint64_t>(Counts.Undecodable + Counts.Unencodable) < FailuresReturned) return false;
        ++(kind == TConversionFailure::TKind::Undecodable ? Counts.Undecodable : Counts.Unencodable);
        return true;
    }
};

inline TConversionFailure DecodeFailure(std::int64_t offset, const TDecodeStep& step) {
    TConversionFailure failure;
    failure.Kind = TConversionFailure::TKind::Undecodable;
    failure.Offset = offset;
    failure.Message = DecodeErrorMessage(step);
    failure.Byte = step.Lead;
    return failure;
}

inline TConversionFailure EncodeFailure(std::int64_t offset, char32_t unit) {
    TConversionFailure failure;
    failure.Kind = TConversionFailure::TKind::Unencodable;
    failure.Offset = offset;
    failure.Unit = unit;
    return failure;
}

// Units of an ASCII run moved at once, for a pair whose both sides pass

}  // namespace wrenfold::bulk_loops
