#pragma once

// The result of decoding one code unit from a run of bytes. Each codec's
// step function returns it; the reader classes add only the stream, so a
// bulk path that calls the same functions gets the same units, byte counts
// and messages.
//
// The step functions are always inlined: a step returned through memory is
// stored in pieces and loaded whole, which stalls the load on every unit.

#include <cstdint>
#include <string>

namespace wrenfold {

enum class TDecodeError : std::uint8_t {
    None,
    NoCharacter,       // the byte has no character in the table; empty message
    IllegalUtf8Lead,   // a byte that cannot begin a UTF-8 sequence
    IllegalCharacter,  // an overlong or a four- to six-byte UTF-8 sequence
    Truncated,         // the input ended before the unit was complete
};

struct TDecodeStep {
    char16_t Unit = 0;
    // Bytes that the reader consumes for this step, also when it fails: what
    // it asked the stream for, or fewer where the input ended.
    std::uint8_t Used = 0;
    TDecodeError Error = TDecodeError::None;
    // The first byte of the step, for the message of IllegalUtf8Lead.
    std::uint8_t Lead = 0;
};

// The exception's message text for a failed step.
std::string DecodeErrorMessage(const TDecodeStep& step);
// Raises EIllegalChar with that message. Only for a failed step.
[[noreturn]] void RaiseDecodeError(const TDecodeStep& step);

}  // namespace wrenfold
