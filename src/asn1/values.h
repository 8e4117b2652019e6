#pragma once

// A primitive element's content as text: each universal type by its own
// rules, everything else as hex digits. A value that its type does not
// allow still gets a text (a string with U+FFFD for what cannot be
// decoded, hex digits otherwise) and one fault, at the first byte at fault.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "asn1/reader.h"

namespace wrenfold::asn1 {

struct TValueFault {
    std::uint64_t Offset = 0;
    std::string Message;
};

struct TDecodedValue {
    TAsn1ValueKind Kind = TAsn1ValueKind::None;
    std::string Text;
    std::string_view Name;
    std::uint8_t UnusedBits = 0;
    std::optional<TValueFault> Fault;
    std::string NameRoom;  // a name from the system's table, which Name then shows
};

// `content` starts at byte `offset` of the input; `cut` says that it is
// the front of a longer content, so that a character it cuts in two is no
// fault. `out` is reused from call to call: its texts keep their room.
void DecodeValue(TAsn1Class tagClass, std::uint64_t tag, std::span<const std::uint8_t> content, std::uint64_t offset,
                 bool cut, TDecodedValue& out);

// Hex digits, upper case, appended.
void AppendHex(std::string& out, std::span<const std::uint8_t> bytes);

// The rules of X.690 on the form of universal types: a fault message for a
// constructed INTEGER, a primitive SEQUENCE and the like, or null.
const char* FormFault(std::uint64_t tag, bool constructed);

}  // namespace wrenfold::asn1
