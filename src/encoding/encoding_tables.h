#pragma once

// Process-wide look-up tables for hexadecimal digits, quoted-printable text,
// the "Q" encoding of header words and base64. All zero until the utility
// library's load section fills them; read-only afterwards and never released.

#include <array>
#include <cstdint>
#include <string_view>

namespace wrenfold {

struct THexNibble {
    std::uint8_t Value;  // the digit's value, or the value times 16 in the high half
    bool IsHexDigit;
};

struct TEncodedByte {
    char Text[3];  // only the first Len characters count
    std::int32_t Len;
    bool IsLineBreak;
};

using TEncodeTable = std::array<TEncodedByte, 256>;

// Marks of the byte-valued tables: a character outside the table's set, and
// base64's padding character.
inline constexpr std::uint8_t NoTableValue = 255;
inline constexpr std::uint8_t Base64PadValue = 254;

// Base64 in value order: position = 6-bit value.
extern const std::array<char, 64> Base64Alphabet;

extern std::array<std::uint8_t, 256> Base64DecodeTable;
extern std::array<std::uint8_t, 256> HexValueTable;
// Same content as HexValueTable, held and filled separately.
extern std::array<std::uint8_t, 256> HexValueTable2;
extern std::array<std::uint8_t, 256> HexHighNibbleTable;
// [HexLowHalf] holds the digit values, [HexHighHalf] the values times 16.
inline constexpr int HexLowHalf = 0;
inline constexpr int HexHighHalf = 1;
extern std::array<std::array<THexNibble, 256>, 2> HexNibbleTable;
extern TEncodeTable QPEncodeTable;
extern TEncodeTable QEncodeTable;

// Sets the entry's text (one to three characters) and clears IsLineBreak.
// Characters of an earlier, longer text beyond the new length stay.
// Throws Exception for an empty or longer text rather than overrun Text.
void SetEncodedByte(TEncodeTable& table, std::uint8_t byte, std::string_view text);

// The two halves of the load work, which the load section runs with the
// UTF-8 lead-byte table between them: first the marks for "no value"
// (base64 decoding and the three hexadecimal tables), then every table's
// values.
void ResetEncodingTables();
void FillEncodingTables();
// Both halves in turn, for users that want the tables without the rest of
// the load.
void InitEncodingTables();

}  // namespace wrenfold
