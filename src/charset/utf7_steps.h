#pragma once

// The UTF-7 steps that the classes and the bulk path share: one byte of a
// read or one unit of a write at a time, on the run state of utf7.h. Not
// installed: a program uses the classes.

#include <array>
#include <cstddef>
#include <cstdint>

#include "charset/utf7.h"
#include "encoding/encoding_tables.h"

namespace wrenfold {

// The message of every undecodable place; raised as the base Exception.
inline constexpr char kInvalidUtf7Message[] = "Invalid utf7 sequence";
[[noreturn]] void RaiseInvalidUtf7();

// --- Reading ------------------------------------------------------------------

// What one read returns, and a second unit kept for the read after it. 0 in
// either means none: a decoded U+0000 is never delivered.
struct TUtf7Delivery {
    char16_t Result = 0;
    char16_t Pending = 0;
};

// Where a read stands after a byte, or after the end of the input.
enum class TUtf7Step : std::uint8_t {
    ReadOn,   // nothing to return yet: the read takes the next byte
    Return,   // the read ends with the delivery (its Result may be 0)
    Invalid,  // the read raises kInvalidUtf7Message; its delivery is lost
};

// By the character ranges, not through the decode table.
inline bool IsUtf7Base64Char(std::uint8_t byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '+' || byte == '/';
}

namespace utf7 {

// Far below the counts' limit, and a multiple of 4.
inline constexpr std::int32_t kCountFold = std::int32_t{1} << 30;

// A count of characters or bytes since a run opened, as the state keeps it.
inline std::int32_t FoldCount(std::int64_t count) {
    return static_cast<std::int32_t>(count > kCountFold ? (count - 1) % kCountFold + 1 : count);
}

inline void Deliver(TUtf7Delivery& delivery, char16_t unit) {
    if (delivery.Result == 0) {
        delivery.Result = unit;
    } else {
        delivery.Pending = unit;
    }
}

inline void TakeByte(TUtf7ReadState& state, TUtf7Delivery& delivery, std::uint8_t byte) {
    if (++state.ByteCount > kCountFold) state.ByteCount -= kCountFold;
    if (state.ByteCount % 2 != 0) {
        state.HighByte = byte;
    } else if (state.HighByte != 0 || byte != 0) {
        Deliver(delivery, static_cast<char16_t>(state.HighByte << 8 | byte));
    }
}

// Two characters give one byte, whose low four bits of the second are
// lost; a lone character gives its six bits and two zero bits.
inline void FlushGroup(TUtf7ReadState& state, TUtf7Delivery& delivery) {
    const std::int32_t n = (state.CharCount - 1) % 4 + 1;
    const std::array<std::uint8_t, 4> g = state.Group;
    TakeByte(state, delivery, static_cast<std::uint8_t>(g[0] << 2 | g[1] >> 4));
    if (n >= 3) TakeByte(state, delivery, static_cast<std::uint8_t>((g[1] & 0x0F) << 4 | g[2] >> 2));
    if (n == 4) TakeByte(state, delivery, static_cast<std::uint8_t>((g[2] & 0x03) << 6 | g[3]));
    state.Group = {};
    state.GroupFlushed = true;
}

// A "+" opens a run: no character and no byte yet.
inline void OpenRun(TUtf7ReadState& state) {
    state.InBase64 = true;
    state.CharCount = 0;
    state.ByteCount = 0;
}

// A "-" that ends a run is absorbed. After whole groups (every character
// already turned into bytes) the read goes on with the next byte; after
// part of a group the "-" ends the read with the group's units.
inline bool DashReadsOn(bool atGroupBoundary) { return atGroupBoundary; }

// Four base64 characters (their 6-bit values) at a group boundary inside a
// run, taken at once: what DecodeUtf7Byte does with each of them.
inline void TakeWholeGroup(TUtf7ReadState& state, const std::array<std::uint8_t, 4>& values, TUtf7Delivery& delivery) {
    state.CharCount += 4;
    if (state.CharCount > kCountFold) state.CharCount -= kCountFold;
    state.GroupFill = 4;
    state.Group = values;
    FlushGroup(state, delivery);
}

// The state inside a run after `chars` characters (at least one, a whole
// number of groups) that gave `bytes` bytes, `high` the high byte that an
// odd count leaves: as the steps leave it after the last group's fourth
// character.
inline void SetAfterWholeGroups(TUtf7ReadState& state, std::int64_t chars, std::int64_t bytes, std::uint8_t high) {
    state.InBase64 = true;
    state.CharCount = FoldCount(chars);
    state.ByteCount = FoldCount(bytes);
    state.HighByte = high;
    state.Group = {};
    state.GroupFill = 4;
    state.GroupFlushed = true;
}

}  // namespace utf7

// One byte of a read. The delivery starts empty at the read's first byte
// and carries on to its last.
inline TUtf7Step DecodeUtf7Byte(TUtf7ReadState& state, std::uint8_t byte, TUtf7Delivery& delivery) {
    if (state.InBase64) {
        if (IsUtf7Base64Char(byte)) {
            state.GroupFlushed = false;
            if (++state.CharCount > utf7::kCountFold) state.CharCount -= utf7::kCountFold;
            state.GroupFill = (state.CharCount - 1) % 4 + 1;
            state.Group[static_cast<std::size_t>(state.GroupFill - 1)] = Base64DecodeTable[byte];
            if (state.GroupFill != 4) return TUtf7Step::ReadOn;
            utf7::FlushGroup(state, delivery);
            return TUtf7Step::Return;
        }
        state.InBase64 = false;
        if (state.CharCount == 0) {
            // "+-" is the plus sign; a "+" before anything else is no run.
            if (byte != '-') return TUtf7Step::Invalid;
            utf7::Deliver(delivery, u'+');
            return TUtf7Step::Return;
        }
        const bool atGroupBoundary = state.GroupFlushed;
        if (!atGroupBoundary) {
            utf7::FlushGroup(state, delivery);
            if (state.ByteCount % 2 != 0) return TUtf7Step::Invalid;
        }
        if (byte == '-') return utf7::DashReadsOn(atGroupBoundary) ? TUtf7Step::ReadOn : TUtf7Step::Return;
        utf7::Deliver(delivery, byte);
        return TUtf7Step::Return;
    }
    if (byte == '+') {
        utf7::OpenRun(state);
        return TUtf7Step::ReadOn;
    }
    utf7::Deliver(delivery, byte);
    return TUtf7Step::Return;
}

// The input ended during a read: Return or Invalid, never ReadOn. A run that
// never got a character is bad input, and is closed by the failure.
inline TUtf7Step DecodeUtf7End(TUtf7ReadState& state, TUtf7Delivery& delivery) {
    if (!state.InBase64) return TUtf7Step::Return;
    if (state.CharCount == 0) {
        state.InBase64 = false;
        return TUtf7Step::Invalid;
    }
    if (!state.GroupFlushed) {
        utf7::FlushGroup(state, delivery);
        if (state.ByteCount % 2 != 0) return TUtf7Step::Invalid;
    }
    return TUtf7Step::Return;
}

// --- Writing ------------------------------------------------------------------

// How the writer treats a unit.
enum class TUtf7UnitClass : std::uint8_t {
    DirectNoDash,    // closes a run without "-", then stands for itself
    DirectWithDash,  // closes a run with "-" (it could be read as base64), then itself
    PlusSign,        // "+-" outside a run, encoded inside one
    Base64,          // encoded, opening a run where none is open
};

// Only the characters of RFC 2152's first set and the four white-space
// characters are direct; its optional ones and the comma are encoded.
inline constexpr std::array<TUtf7UnitClass, 128> kUtf7AsciiClasses = [] {
    std::array<TUtf7UnitClass, 128> classes{};
    classes.fill(TUtf7UnitClass::Base64);
    for (const char c : {'\t', '\n', '\r', ' ', '\'', '(', ')', '.', ':', '?'}) {
        classes[static_cast<std::size_t>(c)] = TUtf7UnitClass::DirectNoDash;
    }
    for (const char c : {'-', '/'}) classes[static_cast<std::size_t>(c)] = TUtf7UnitClass::DirectWithDash;
    for (char c = '0'; c <= '9'; ++c) classes[static_cast<std::size_t>(c)] = TUtf7UnitClass::DirectWithDash;
    for (char c = 'A'; c <= 'Z'; ++c) classes[static_cast<std::size_t>(c)] = TUtf7UnitClass::DirectWithDash;
    for (char c = 'a'; c <= 'z'; ++c) classes[static_cast<std::size_t>(c)] = TUtf7UnitClass::DirectWithDash;
    classes[static_cast<std::size_t>('+')] = TUtf7UnitClass::PlusSign;
    return classes;
}();

inline TUtf7UnitClass Utf7UnitClass(char16_t unit) {
    return unit < 128 ? kUtf7AsciiClasses[unit] : TUtf7UnitClass::Base64;
}

// The units that the writer writes as their own byte outside a run (both
// direct classes), and 1 for those of them that close a run with "-".
inline constexpr std::array<bool, 128> kUtf7DirectUnits = [] {
    std::array<bool, 128> direct{};
    for (std::size_t unit = 0; unit < direct.size(); ++unit) {
        direct[unit] = kUtf7AsciiClasses[unit] == TUtf7UnitClass::DirectNoDash ||
                       kUtf7AsciiClasses[unit] == TUtf7UnitClass::DirectWithDash;
    }
    return direct;
}();
inline constexpr std::array<std::uint8_t, 128> kUtf7ClosesWithDash = [] {
    std::array<std::uint8_t, 128> dash{};
    for (std::size_t unit = 0; unit < dash.size(); ++unit) {
        dash[unit] = kUtf7AsciiClasses[unit] == TUtf7UnitClass::DirectWithDash ? 1 : 0;
    }
    return dash;
}();

inline bool IsUtf7DirectUnit(char16_t unit) { return unit < 128 && kUtf7DirectUnits[unit]; }

// The most bytes that one unit, or Flush, gives: the last four characters
// of a run, its "-" and the unit's own byte.
inline constexpr std::size_t kUtf7MaxUnitLength = 6;

namespace utf7 {

// The writer steps append to `out` and return the new end.

inline std::uint8_t* AddByte(TUtf7WriteState& state, std::uint8_t byte, std::uint8_t* out) {
    state.Group[static_cast<std::size_t>(state.GroupCount)] = byte;
    if (++state.GroupCount == 3) {
        const std::uint8_t b0 = state.Group[0];
        const std::uint8_t b1 = state.Group[1];
        const std::uint8_t b2 = state.Group[2];
        *out++ = static_cast<std::uint8_t>(Base64Alphabet[b0 >> 2]);
        *out++ = static_cast<std::uint8_t>(Base64Alphabet[(b0 & 0x03) << 4 | b1 >> 4]);
        *out++ = static_cast<std::uint8_t>(Base64Alphabet[(b1 & 0x0F) << 2 | b2 >> 6]);
        *out++ = static_cast<std::uint8_t>(Base64Alphabet[b2 & 0x3F]);
        state.GroupCount = 0;
    }
    return out;
}

inline std::uint8_t* EncodeUnit(TUtf7WriteState& state, char16_t unit, std::uint8_t* out) {
    if (!state.InBase64) {
        state.InBase64 = true;
        state.GroupCount = 0;
        *out++ = '+';
    }
    out = AddByte(state, static_cast<std::uint8_t>(unit >> 8), out);
    return AddByte(state, static_cast<std::uint8_t>(unit & 0xFF), out);
}

// Two held bytes are written as four characters, the last of them all zero
// bits, where RFC 2152 uses three.
inline std::uint8_t* CloseRun(TUtf7WriteState& state, bool withDash, std::uint8_t* out) {
    if (!state.InBase64) return out;
    const std::uint8_t b0 = state.Group[0];
    const std::uint8_t b1 = state.Group[1];
    if (state.GroupCount == 1) {
        *out++ = static_cast<std::uint8_t>(Base64Alphabet[b0 >> 2]);
        *out++ = static_cast<std::uint8_t>(Base64Alphabet[(b0 & 0x03) << 4]);
    } else if (state.GroupCount == 2) {
        *out++ = static_cast<std::uint8_t>(Base64Alphabet[b0 >> 2]);
        *out++ = static_cast<std::uint8_t>(Base64Alphabet[(b0 & 0x03) << 4 | b1 >> 4]);
        *out++ = static_cast<std::uint8_t>(Base64Alphabet[(b1 & 0x0F) << 2]);
        *out++ = 'A';
    }
    if (withDash) *out++ = '-';
    state.GroupCount = 0;
    state.InBase64 = false;
    return out;
}

}  // namespace utf7

// The bytes for one unit, into `out`, which has room for kUtf7MaxUnitLength;
// their number. Up to two of the unit's bytes may stay in the state.
inline std::size_t EncodeUtf7(TUtf7WriteState& state, char16_t unit, std::uint8_t* out) {
    std::uint8_t* end = out;
    switch (Utf7UnitClass(unit)) {
    case TUtf7UnitClass::DirectNoDash:
        end = utf7::CloseRun(state, false, end);
        *end++ = static_cast<std::uint8_t>(unit);
        break;
    case TUtf7UnitClass::DirectWithDash:
        end = utf7::CloseRun(state, true, end);
        *end++ = static_cast<std::uint8_t>(unit);
        break;
    case TUtf7UnitClass::PlusSign:
        if (state.InBase64) {
            end = utf7::EncodeUnit(state, unit, end);
        } else {
            *end++ = '+';
            *end++ = '-';
        }
        break;
    case TUtf7UnitClass::Base64: end = utf7::EncodeUnit(state, unit, end); break;
    }
    return static_cast<std::size_t>(end - out);
}

// Closes an open run with "-"; nothing without one.
inline std::size_t FlushUtf7(TUtf7WriteState& state, std::uint8_t* out) {
    return static_cast<std::size_t>(utf7::CloseRun(state, true, out) - out);
}

}  // namespace wrenfold
