// The encoding tables as the load section leaves them: the edge values one by
// one, and every entry of each table against its rule worked out here.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

#include "base/exception.h"
#include "encoding/encoding_tables.h"

namespace wrenfold {
namespace {

// A character's position here is its value, which lets the tests derive the decode table with a
// plain find.
constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string HexByte(int b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

// The cast matters where char is signed: 0x80 would otherwise reach HexByte as -128 and print as a
// cut-off string of F digits.
std::string HexOf(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) out += (out.empty() ? "" : " ") + HexByte(static_cast<unsigned char>(c));
    return "[" + out + "]";
}

// The value of a hexadecimal digit, or -1.
int DigitValue(int c) {
    // Worked out by ranges and not taken from a table under test, so the checks below stay
    // independent of the tables.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct ByteCase {
    int Character;
    int Expected;
};

// Character indexes the table directly and unchecked, so a case must keep it within 0 to 255.
void ExpectByteTable(const std::array<std::uint8_t, 256>& table, const char* name,
                     std::initializer_list<ByteCase> cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(table[c.Character], c.Expected) << name << " at " << HexByte(c.Character);
    }
}

// --- base64 -------------------------------------------------------------

TEST(Base64Tables, AlphabetIsRfc4648InValueOrder) {
    // The view takes its length from the array, so a missing or extra character fails as well as a
    // wrong one.
    EXPECT_EQ(std::string_view(Base64Alphabet.data(), Base64Alphabet.size()), kBase64);
}

TEST(Base64Tables, DecodeEdgeValues) {
    // 254 marks the padding character and 255 a byte outside the alphabet. '-' is 255: the
    // URL-safe variant is not accepted.
    ExpectByteTable(
        Base64DecodeTable, "Base64DecodeTable",
        {{'A', 0}, {'a', 26}, {'0', 52}, {'+', 62}, {'/', 63}, {'=', 254}, {'-', 255}, {0, 255}, {255, 255}});
}

TEST(Base64Tables, DecodeEveryByte) {
    for (int b = 0; b < 256; ++b) {
        // Byte 0 is not found, because kBase64 ends before the literal's terminating zero. Bytes
        // from 128 up match none of the ASCII characters either.
        const auto at = kBase64.find(static_cast<char>(b));
        // 'a' is found at 26 and expects 26; '=' is not found and expects 254; '-' expects 255.
        const int expected = at != std::string_view::npos ? static_cast<int>(at) : b == '=' ? 254 : 255;
        EXPECT_EQ(Base64DecodeTable[b], expected) << "Base64DecodeTable at " << HexByte(b);
    }
}

// --- hexadecimal --------------------------------------------------------

TEST(HexTables, ValueEdgeValues) {
    // Both tables follow one rule, so they share the cases; the address only picks the name for
    // the message.
    for (const auto* table : {&HexValueTable, &HexValueTable2}) {
        ExpectByteTable(*table, table == &HexValueTable ? "HexValueTable" : "HexValueTable2",
                        {{'F', 15}, {'f', 15}, {'0', 0}, {'9', 9}, {'G', 255}, {'g', 255}, {' ', 255}, {255, 255}});
    }
}

TEST(HexTables, HighNibbleEdgeValues) {
    // The digit's value times 16: 'F' is 15 * 16 = 240. That is the highest valid entry, so 255
    // stays free to mark a non-digit.
    ExpectByteTable(HexHighNibbleTable, "HexHighNibbleTable", {{'F', 240}, {'9', 144}, {'0', 0}, {'x', 255}});
}

TEST(HexTables, NibbleEdgeValues) {
    // In this table a non-digit has Value 0, the same as the digit '0'. Only IsHexDigit tells them
    // apart, so both fields are checked.
    struct NibbleCase {
        int Character;
        int Half;
        int Value;
        bool IsHexDigit;
    };
    const NibbleCase cases[] = {
        {'a', HexLowHalf, 10, true},
        {'a', HexHighHalf, 160, true},
        {'G', HexLowHalf, 0, false},
        {'G', HexHighHalf, 0, false},
    };
    for (const auto& c : cases) {
        const THexNibble got = HexNibbleTable[c.Half][c.Character];
        EXPECT_EQ(got.Value, c.Value) << HexByte(c.Character) << " half " << c.Half;
        EXPECT_EQ(got.IsHexDigit, c.IsHexDigit) << HexByte(c.Character) << " half " << c.Half;
    }
}

TEST(HexTables, EveryByte) {
    for (int b = 0; b < 256; ++b) {
        const int v = DigitValue(b);
        const int value = v < 0 ? 255 : v;
        // For 'B', v is 11, giving 11 and 176. For 'G', v is -1, giving 255 in the plain tables
        // but 0 with a false flag in the nibble table.
        const int high = v < 0 ? 255 : v * 16;
        EXPECT_EQ(HexValueTable[b], value) << "HexValueTable at " << HexByte(b);
        EXPECT_EQ(HexValueTable2[b], value) << "HexValueTable2 at " << HexByte(b);
        EXPECT_EQ(HexHighNibbleTable[b], high) << "HexHighNibbleTable at " << HexByte(b);
        EXPECT_EQ(HexNibbleTable[HexLowHalf][b].Value, v < 0 ? 0 : v) << "low half at " << HexByte(b);
        EXPECT_EQ(HexNibbleTable[HexHighHalf][b].Value, v < 0 ? 0 : v * 16) << "high half at " << HexByte(b);
        EXPECT_EQ(HexNibbleTable[HexLowHalf][b].IsHexDigit, v >= 0) << "low half at " << HexByte(b);
        EXPECT_EQ(HexNibbleTable[HexHighHalf][b].IsHexDigit, v >= 0) << "high half at " << HexByte(b);
    }
}

// --- quoted-printable and "Q" -------------------------------------------

std::string TextOf(const TEncodedByte& entry) {
    // A length outside 1 to 3 is turned into a readable text such as "<Len 0>" instead of being
    // used to read Text. No real entry looks like that, so the comparison fails with a clear
    // message.
    if (entry.Len < 1 || entry.Len > 3) return "<Len " + std::to_string(entry.Len) + ">";
    return std::string(entry.Text, static_cast<std::size_t>(entry.Len));
}

std::string Escaped(int b) {
    // Room for "=", two digits and the terminating zero, which is enough only for values 0 to 255.
    char text[4];
    std::snprintf(text, sizeof text, "=%02X", b);
    return text;
}

struct EncodedCase {
    int Byte;
    std::string Text;
    bool IsLineBreak;
};

void ExpectEncoded(const TEncodeTable& table, const char* name, int b, const std::string& text, bool line_break) {
    // Texts are shown in hex, since many entries are control bytes or not ASCII.
    EXPECT_EQ(TextOf(table[b]), text) << name << " at " << HexByte(b) << ": got " << HexOf(TextOf(table[b]))
                                      << ", expected " << HexOf(text);
    EXPECT_EQ(table[b].IsLineBreak, line_break) << name << " at " << HexByte(b);
}

// The cases sit on both sides of each border: 126 and 127 stand for themselves while 128 is
// escaped, and TAB and LF are kept while 11, just after them, is escaped.
TEST(QPEncodeTableTest, EdgeValues) {
    const EncodedCase cases[] = {
        {61, "=3D", false}, {32, " ", false},    {127, "\x7F", false}, {9, "\t", false},
        {13, "\r", true},   {10, "\n", true},    {11, "=0B", false},   {200, "=C8", false},
        {0, "=00", false},  {255, "=FF", false}, {126, "~", false},    {128, "=80", false},
    };
    for (const auto& c : cases) ExpectEncoded(QPEncodeTable, "QPEncodeTable", c.Byte, c.Text, c.IsLineBreak);
}

// Quoted-printable: 32 to 127 and TAB stand for themselves, CR and LF too as
// line breaks, "=" and everything else is escaped.
std::string QuotedPrintable(int b) {
    // Has to come first: "=" is 61, inside the range that the next line passes through unchanged.
    if (b == '=') return "=3D";
    if ((b >= 32 && b <= 127) || b == '\t' || b == '\r' || b == '\n') return std::string(1, static_cast<char>(b));
    return Escaped(b);
}

TEST(QPEncodeTableTest, EveryByte) {
    for (int b = 0; b < 256; ++b)
        ExpectEncoded(QPEncodeTable, "QPEncodeTable", b, QuotedPrintable(b), b == 13 || b == 10);
}

// '>' (62) lies between the escaped "=" (61) and "?" (63) and must stay as it is.
TEST(QEncodeTableTest, EdgeValues) {
    const EncodedCase cases[] = {
        {32, "=20", false}, {95, "=5F", false}, {63, "=3F", false}, {9, "=09", false},  {10, "\n", true},
        {13, "\r", true},   {65, "A", false},   {62, ">", false},   {61, "=3D", false}, {127, "\x7F", false},
    };
    for (const auto& c : cases) ExpectEncoded(QEncodeTable, "QEncodeTable", c.Byte, c.Text, c.IsLineBreak);
}

TEST(QEncodeTableTest, EveryByte) {
    // TAB, space, "=", "?" and "_". In an encoded word "?" separates the parts and "_" stands for
    // a space, so neither can appear as itself.
    const std::set<int> escaped_in_words = {9, 32, 61, 63, 95};
    for (int b = 0; b < 256; ++b) {
        const std::string expected = escaped_in_words.count(b) ? Escaped(b) : QuotedPrintable(b);
        ExpectEncoded(QEncodeTable, "QEncodeTable", b, expected, b == 13 || b == 10);
    }
}

TEST(QEncodeTableTest, DiffersFromQuotedPrintableOnlyWhereWordsEscapeMore) {
    // "=" is escaped in both already, so four of the five entries differ.
    std::set<int> differing;
    // Compares the two tables with each other, without the rules above, so a change to just one of
    // them shows up here by byte value.
    for (int b = 0; b < 256; ++b) {
        if (TextOf(QEncodeTable[b]) != TextOf(QPEncodeTable[b]) ||
            QEncodeTable[b].IsLineBreak != QPEncodeTable[b].IsLineBreak) {
            differing.insert(b);
        }
    }
    EXPECT_EQ(differing, (std::set<int>{9, 32, 63, 95}));
}

// --- SetEncodedByte -------------------------------------------------------

TEST(SetEncodedByteTest, SetsLengthTextAndClearsLineBreak) {
    TEncodeTable table{};
    // Raised by hand first, so that the check below proves the call clears it.
    table[13].IsLineBreak = true;
    SetEncodedByte(table, 13, "=0D");
    EXPECT_EQ(table[13].Len, 3);
    EXPECT_EQ(TextOf(table[13]), "=0D");
    EXPECT_FALSE(table[13].IsLineBreak);

    // A shorter text over a longer one: Len must drop to 1, or the old "0D" would still count. The
    // flag is cleared even for a bare CR, so code that fills a table must set IsLineBreak after
    // this call, not before.
    table[13].IsLineBreak = true;
    SetEncodedByte(table, 13, "\r");
    EXPECT_EQ(table[13].Len, 1);
    EXPECT_EQ(TextOf(table[13]), "\r");
    EXPECT_FALSE(table[13].IsLineBreak);

    // The last index of the table, with the one allowed length not yet tried.
    SetEncodedByte(table, 255, "ab");
    EXPECT_EQ(TextOf(table[255]), "ab");
    // The neighbours are untouched.
    EXPECT_EQ(table[254].Len, 0);
    EXPECT_EQ(table[12].Len, 0);
}

TEST(SetEncodedByteTest, RefusesTextsThatDoNotFit) {
    TEncodeTable table{};
    // No characters and four characters, just outside the allowed 1 to 3. Len still being 0
    // afterwards shows that a refused text does not change the entry's length.
    for (const std::string_view text : {std::string_view(), std::string_view("=3DX")}) {
        EXPECT_THROW(SetEncodedByte(table, 65, text), Exception) << HexOf(text);
        EXPECT_EQ(table[65].Len, 0) << HexOf(text);
    }
}

// --- the two halves of the load work ---------------------------------------

struct Snapshot {
    // Take() fills these by position, and four of them have the same type. A different order here
    // would still compile but compare the wrong tables.
    std::array<std::uint8_t, 256> Base64Decode, HexValue, HexValue2, HexHighNibble;
    std::array<std::array<THexNibble, 256>, 2> HexNibble;
    TEncodeTable QP, Q;

    static Snapshot Take() {
        return {Base64DecodeTable, HexValueTable, HexValueTable2, HexHighNibbleTable,
                HexNibbleTable,    QPEncodeTable, QEncodeTable};
    }
};

bool SameEntries(const TEncodeTable& a, const TEncodeTable& b) {
    for (int i = 0; i < 256; ++i) {
        // Compared through TextOf, so bytes of Text beyond Len, which may be left over from a
        // longer text, do not count.
        if (TextOf(a[i]) != TextOf(b[i]) || a[i].IsLineBreak != b[i].IsLineBreak) return false;
    }
    return true;
}

// Compared field by field, which asks for no operator== on THexNibble.
bool SameNibbles(const std::array<std::array<THexNibble, 256>, 2>& a,
                 const std::array<std::array<THexNibble, 256>, 2>& b) {
    for (int half = 0; half < 2; ++half) {
        for (int i = 0; i < 256; ++i) {
            if (a[half][i].Value != b[half][i].Value || a[half][i].IsHexDigit != b[half][i].IsHexDigit) return false;
        }
    }
    return true;
}

void ExpectEqualToSnapshot(const Snapshot& s) {
    EXPECT_EQ(Base64DecodeTable, s.Base64Decode);
    EXPECT_EQ(HexValueTable, s.HexValue);
    EXPECT_EQ(HexValueTable2, s.HexValue2);
    EXPECT_EQ(HexHighNibbleTable, s.HexHighNibble);
    EXPECT_TRUE(SameNibbles(HexNibbleTable, s.HexNibble));
    EXPECT_TRUE(SameEntries(QPEncodeTable, s.QP));
    EXPECT_TRUE(SameEntries(QEncodeTable, s.Q));
}

TEST(EncodingTablesLoad, ResetMarksFourTablesAndFillRestoresAll) {
    // Has to be taken before the reset, as it is the only record of the loaded state. The tables
    // are shared by the whole process, so the other tests depend on this one putting them back.
    const Snapshot loaded = Snapshot::Take();

    ResetEncodingTables();
    const std::array<std::uint8_t, 256> all_marked = [] {
        std::array<std::uint8_t, 256> a;
        a.fill(255);
        return a;
    }();
    EXPECT_EQ(Base64DecodeTable, all_marked);
    EXPECT_EQ(HexHighNibbleTable, all_marked);
    EXPECT_EQ(HexValueTable, all_marked);
    // A nibble entry is not marked with 255: a cleared flag and Value 0 already mean "not a
    // digit".
    for (int half = 0; half < 2; ++half) {
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(HexNibbleTable[half][i].Value, 0) << "half " << half << " at " << HexByte(i);
            EXPECT_FALSE(HexNibbleTable[half][i].IsHexDigit) << "half " << half << " at " << HexByte(i);
        }
    }
    // The other tables are the second half's alone.
    EXPECT_EQ(HexValueTable2, loaded.HexValue2);
    EXPECT_TRUE(SameEntries(QPEncodeTable, loaded.QP));
    EXPECT_TRUE(SameEntries(QEncodeTable, loaded.Q));

    // Run on the reset tables, this must give back every entry, including those of the three
    // tables the reset left alone.
    FillEncodingTables();
    ExpectEqualToSnapshot(loaded);

    // Run over tables that are already filled: repeating the whole load must change nothing.
    InitEncodingTables();
    ExpectEqualToSnapshot(loaded);
}

}  // namespace
}  // namespace wrenfold
