/*
 * Holds the lookup tables for base64, hexadecimal, quoted-printable and header-word coding, and
 * builds all but the constant base64 alphabet at run time. Resetting marks the decoding entries as
 * having no value, then filling writes the valid ones over them. The encoding tables are built in
 * layers, general ranges first and exceptions after, so the order of the assignments decides the
 * result.
 */
#include "encoding/encoding_tables.h"

#include <cstring>

#include "base/exception.h"

namespace wrenfold {

constinit const std::array<char, 64> Base64Alphabet = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V',
    'W', 'X', 'Y', 'Z', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r',
    's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '+', '/'};

// Zero-initialised static storage: no constructor runs before the load.
constinit std::array<std::uint8_t, 256> Base64DecodeTable{};
constinit std::array<std::uint8_t, 256> HexValueTable{};
constinit std::array<std::uint8_t, 256> HexValueTable2{};
constinit std::array<std::uint8_t, 256> HexHighNibbleTable{};
constinit std::array<std::array<THexNibble, 256>, 2> HexNibbleTable{};
constinit TEncodeTable QPEncodeTable{};
constinit TEncodeTable QEncodeTable{};

namespace {

constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

// "=" and the byte as two upper-case hexadecimal digits.
void SetEscaped(TEncodeTable& table, unsigned byte) {
    const char text[3] = {'=', kUpperHexDigits[byte >> 4], kUpperHexDigits[byte & 0x0F]};
    SetEncodedByte(table, static_cast<std::uint8_t>(byte), std::string_view(text, 3));
}

void SetLiteral(TEncodeTable& table, unsigned byte) {
    const char text = static_cast<char>(byte);
    SetEncodedByte(table, static_cast<std::uint8_t>(byte), std::string_view(&text, 1));
}

// Goes through an unsigned byte because char may be signed, and a negative value would index
// outside the table.
std::uint8_t Index(char c) { return static_cast<std::uint8_t>(c); }

// Sets table[c] = first + (c - from) for the characters from..to.
void SetRun(std::array<std::uint8_t, 256>& table, char from, char to, std::uint8_t first) {
    for (char c = from; c <= to; ++c) table[Index(c)] = static_cast<std::uint8_t>(first + (c - from));
}

}  // namespace

// The length is checked before the entry is touched, so a throw leaves it as it was. The text is
// stored without a terminator; Len alone says how much of it counts.
void SetEncodedByte(TEncodeTable& table, std::uint8_t byte, std::string_view text) {
    TEncodedByte& entry = table[byte];
    if (text.empty() || text.size() > sizeof entry.Text) {
        throw Exception("An encoded byte takes one to three characters");
    }
    entry.Len = static_cast<std::int32_t>(text.size());
    std::memcpy(entry.Text, text.data(), text.size());
    entry.IsLineBreak = false;
}

// Needed before filling, which writes only the entries of valid characters: left at zero, the
// others would look like the digit 0. HexValueTable2 is not reset here because the fill does it
// itself.
void ResetEncodingTables() {
    Base64DecodeTable.fill(NoTableValue);
    for (auto& half : HexNibbleTable) half.fill(THexNibble{0, false});
    HexHighNibbleTable.fill(NoTableValue);
    HexValueTable.fill(NoTableValue);
}

void FillEncodingTables() {
    constexpr std::string_view kHexDigits = "0123456789abcdefABCDEF";
    for (std::size_t i = 0; i < kHexDigits.size(); ++i) {
        const std::uint8_t c = Index(kHexDigits[i]);
        // Positions 16 to 21 are the upper-case letters, so 'A' at 16 gives 10 and 'F' at 21 gives
        // 15, the same as their lower-case forms.
        const auto v = static_cast<std::uint8_t>(i < 16 ? i : i - 6);
        HexNibbleTable[HexLowHalf][c] = {v, true};
        // Stored already shifted, so a high and a low digit combine by addition: "A7" is 160 + 7 =
        // 167. The largest, 15 * 16 = 240, still fits a byte.
        HexNibbleTable[HexHighHalf][c] = {static_cast<std::uint8_t>(v * 16), true};
        HexHighNibbleTable[c] = static_cast<std::uint8_t>(v * 16);
        HexValueTable[c] = v;
    }

    for (unsigned b = 32; b <= 127; ++b) SetLiteral(QPEncodeTable, b);
    for (unsigned b = 0; b <= 31; ++b) SetEscaped(QPEncodeTable, b);
    // Has to follow the literal loop, which has just made '=' stand for itself.
    SetEncodedByte(QPEncodeTable, '=', "=3D");
    SetEncodedByte(QPEncodeTable, '\r', "\r");
    SetEncodedByte(QPEncodeTable, '\n', "\n");
    // Set only after the text, since SetEncodedByte clears the flag.
    QPEncodeTable['\r'].IsLineBreak = true;
    QPEncodeTable['\n'].IsLineBreak = true;
    SetEncodedByte(QPEncodeTable, '\t', "\t");
    for (unsigned b = 128; b <= 255; ++b) SetEscaped(QPEncodeTable, b);

    // From the finished quoted-printable table; a header word also escapes
    // the characters that delimit it or stand for a space.
    QEncodeTable = QPEncodeTable;
    // CR and LF are not overridden here, so they keep the literal text and the IsLineBreak flag
    // that came with the copy.
    SetEncodedByte(QEncodeTable, ' ', "=20");
    SetEncodedByte(QEncodeTable, '\t', "=09");
    SetEncodedByte(QEncodeTable, '=', "=3D");
    SetEncodedByte(QEncodeTable, '?', "=3F");
    SetEncodedByte(QEncodeTable, '_', "=5F");

    HexValueTable2.fill(NoTableValue);
    SetRun(HexValueTable2, 'a', 'f', 10);
    SetRun(HexValueTable2, 'A', 'F', 10);
    SetRun(HexValueTable2, '0', '9', 0);

    for (std::size_t i = 0; i < Base64Alphabet.size(); ++i) {
        Base64DecodeTable[Index(Base64Alphabet[i])] = static_cast<std::uint8_t>(i);
    }
    // The padding character is not in the alphabet, so the loop leaves it at NoTableValue; its own
    // value lets a decoder tell it from a foreign byte.
    Base64DecodeTable[Index('=')] = Base64PadValue;
}

// The order matters: a reset after the fill would wipe the base64 and most of the hexadecimal
// decoding entries.
void InitEncodingTables() {
    ResetEncodingTables();
    FillEncodingTables();
}

}  // namespace wrenfold
