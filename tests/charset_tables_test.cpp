// What holds for the code tables whatever their peers say: byte 0x00 has no
// character, ASCII and (in the ISO tables) the C1 controls read as
// themselves, only two tables map two bytes to one code point, and the
// entries that pick an edition or fill a hole.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "charset/tables/code_tables.h"

namespace wrenfold {
namespace {

using ByteGroups = std::set<std::set<int>>;

// One row per code table. Table is a pointer, so the tests index it as (*c.Table)[byte]. Iso picks
// which expectation holds from 0x80 on, and SharedCodePoints has to name complete groups, since it
// is compared as a whole.
struct TableCase {
    const char* Name;
    const TCodeTable* Table;
    bool Iso;
    ByteGroups SharedCodePoints;  // groups of bytes that read as one code point
};

// GoogleTest finds this by argument-dependent lookup when it describes a parameter; without it a
// report would show the raw bytes of the struct.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.Name << ", bytes 0x00-0xFF"; }

// The digits argument is a minimum width filled with zeros: Hex(0xA, 2) gives "0x0A", and a wider
// value is printed in full. The buffer holds "0x", the eight digits of a 32-bit int and the
// terminator, so digits should not go above 8.
std::string Hex(int value, int digits) {
    char text[12];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// Text for a failure message: one group of 0xAA and 0xD7 becomes "{ { 0xAA 0xD7 } }", and no
// groups at all "{ }". Both levels are ordered sets, so equal groups give equal text.
std::string Describe(const ByteGroups& groups) {
    std::string out = "{";
    for (const auto& group : groups) {
        out += " {";
        for (int b : group) out += " " + Hex(b, 2);
        out += " }";
    }
    return out + " }";
}

// A row here is enough to put a table through all the CodeTableFacts tests. An empty last field
// claims that no two of the 256 bytes read as the same value. The name ends up in the test name,
// so it must be unique and made of letters, digits and underscores.
const TableCase kTables[] = {
    {"iso_8859_1", &Iso8859_1Table, true, {}},
    {"iso_8859_2", &Iso8859_2Table, true, {}},
    {"iso_8859_3", &Iso8859_3Table, true, {}},
    {"iso_8859_4", &Iso8859_4Table, true, {}},
    {"iso_8859_5", &Iso8859_5Table, true, {}},
    {"iso_8859_6", &Iso8859_6Table, true, {}},
    {"iso_8859_7", &Iso8859_7Table, true, {}},
    // The hole 0xD7 reads as its own value, which is the multiplication
    // sign of 0xAA.
    {"iso_8859_8", &Iso8859_8Table, true, {{0xAA, 0xD7}}},
    {"iso_8859_9", &Iso8859_9Table, true, {}},
    {"iso_8859_10", &Iso8859_10Table, true, {}},
    {"iso_8859_11", &Iso8859_11Table, true, {}},
    {"iso_8859_13", &Iso8859_13Table, true, {}},
    {"iso_8859_14", &Iso8859_14Table, true, {}},
    {"iso_8859_15", &Iso8859_15Table, true, {}},
    {"iso_8859_16", &Iso8859_16Table, true, {}},
    // The five holes have no character, like byte 0x00.
    {"cp_1250", &Cp1250Table, false, {{0x00, 0x81, 0x83, 0x88, 0x90, 0x98}}},
};

class CodeTableFacts : public ::testing::TestWithParam<TableCase> {};

TEST_P(CodeTableFacts, NulHasNoCharacter) { EXPECT_EQ((*GetParam().Table)[0x00], 0) << GetParam().Name; }

TEST_P(CodeTableFacts, AsciiReadsAsItself) {
    const TableCase& c = GetParam();
    // Starts at 0x01 because 0x00 has a test of its own.
    for (int b = 0x01; b <= 0x7F; ++b) EXPECT_EQ((*c.Table)[b], b) << c.Name << " byte " << Hex(b, 2);
}

TEST_P(CodeTableFacts, C1ControlsReadAsThemselvesInIsoTables) {
    const TableCase& c = GetParam();
    if (!c.Iso) {
        // Code page 1250 has its punctuation there.
        EXPECT_EQ((*c.Table)[0x80], 0x20AC) << c.Name;
        // The loop below must not run for code page 1250: its byte 0x81, for one, reads as 0 and
        // not as 0x81.
        return;
    }
    for (int b = 0x80; b <= 0x9F; ++b) EXPECT_EQ((*c.Table)[b], b) << c.Name << " byte " << Hex(b, 2);
}

// Turns the table round, from each value to the bytes that read as it, and keeps the values
// reached by more than one byte. In code page 1250 the value 0 collects 0x00, 0x81, 0x83, 0x88,
// 0x90 and 0x98, which makes one group of six. In an ISO table 0x00 should be alone under 0 and so
// form no group.
TEST_P(CodeTableFacts, OnlyTheExpectedBytesShareACodePoint) {
    const TableCase& c = GetParam();
    std::map<int, std::set<int>> bytes_of;
    for (int b = 0; b < 256; ++b) bytes_of[(*c.Table)[b]].insert(b);
    ByteGroups shared;
    for (const auto& [code_point, bytes] : bytes_of) {
        if (bytes.size() > 1) shared.insert(bytes);
    }
    // Equality works both ways: a duplicate that is not listed fails, and so does a listed one
    // that has gone from the table.
    EXPECT_EQ(shared, c.SharedCodePoints)
        << c.Name << ": got " << Describe(shared) << ", expected " << Describe(c.SharedCodePoints);
}

// Cases are named after their rows, as in Tables/CodeTableFacts.NulHasNoCharacter/cp_1250, so a
// test filter keeps working when rows are moved or added.
INSTANTIATE_TEST_SUITE_P(Tables, CodeTableFacts, ::testing::ValuesIn(kTables),
                         [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.Name); });

// Goes beyond the shared facts by also checking 0xA0-0xFF, where the other ISO tables may differ
// from the byte value.
TEST(CodeTableEntries, Iso8859_1IsLatin1Throughout) {
    for (int b = 0x01; b <= 0xFF; ++b) EXPECT_EQ(Iso8859_1Table[b], b) << "byte " << Hex(b, 2);
}

// One byte of one table and the value it must read as. Byte is used directly as the index, so it
// has to lie in 0-255; an Expected of 0 means no character.
struct EntryCase {
    const char* Name;
    const TCodeTable* Table;
    int Byte;
    std::uint16_t Expected;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.Name << " byte " << Hex(c.Byte, 2); }

// Holes that read as their own value, and the entries that fix an edition.
const EntryCase kEntries[] = {
    {"iso_8859_3_hole_A5", &Iso8859_3Table, 0xA5, 0x00A5},
    {"iso_8859_3_hole_F0", &Iso8859_3Table, 0xF0, 0x00F0},
    {"iso_8859_6_hole_A1", &Iso8859_6Table, 0xA1, 0x00A1},
    {"iso_8859_6_hole_C0", &Iso8859_6Table, 0xC0, 0x00C0},
    {"iso_8859_6_hole_FF", &Iso8859_6Table, 0xFF, 0x00FF},
    {"iso_8859_6_comma_AC", &Iso8859_6Table, 0xAC, 0x060C},
    {"iso_8859_7_quote_A1", &Iso8859_7Table, 0xA1, 0x2018},
    {"iso_8859_7_quote_A2", &Iso8859_7Table, 0xA2, 0x2019},
    {"iso_8859_7_bar_AF", &Iso8859_7Table, 0xAF, 0x2015},
    {"iso_8859_7_not_euro_A4", &Iso8859_7Table, 0xA4, 0x00A4},
    {"iso_8859_7_not_drachma_A5", &Iso8859_7Table, 0xA5, 0x00A5},
    {"iso_8859_7_not_ypogegrammeni_AA", &Iso8859_7Table, 0xAA, 0x00AA},
    {"iso_8859_7_hole_AE", &Iso8859_7Table, 0xAE, 0x00AE},
    {"iso_8859_7_hole_D2", &Iso8859_7Table, 0xD2, 0x00D2},
    {"iso_8859_7_hole_FF", &Iso8859_7Table, 0xFF, 0x00FF},
    {"iso_8859_8_times_AA", &Iso8859_8Table, 0xAA, 0x00D7},
    {"iso_8859_8_hole_D7", &Iso8859_8Table, 0xD7, 0x00D7},
    {"iso_8859_8_hole_A1", &Iso8859_8Table, 0xA1, 0x00A1},
    {"iso_8859_8_hole_BF", &Iso8859_8Table, 0xBF, 0x00BF},
    {"iso_8859_8_hole_DE", &Iso8859_8Table, 0xDE, 0x00DE},
    {"iso_8859_8_double_low_line_DF", &Iso8859_8Table, 0xDF, 0x2017},
    {"iso_8859_8_alef_E0", &Iso8859_8Table, 0xE0, 0x05D0},
    {"iso_8859_8_ltr_mark_FD", &Iso8859_8Table, 0xFD, 0x200E},
    {"iso_8859_8_rtl_mark_FE", &Iso8859_8Table, 0xFE, 0x200F},
    {"iso_8859_8_hole_FF", &Iso8859_8Table, 0xFF, 0x00FF},
    {"iso_8859_11_nbsp_A0", &Iso8859_11Table, 0xA0, 0x00A0},
    {"iso_8859_11_ko_kai_A1", &Iso8859_11Table, 0xA1, 0x0E01},
    {"iso_8859_11_hole_DB", &Iso8859_11Table, 0xDB, 0x00DB},
    {"iso_8859_11_baht_DF", &Iso8859_11Table, 0xDF, 0x0E3F},
    {"iso_8859_11_hole_FC", &Iso8859_11Table, 0xFC, 0x00FC},
    {"iso_8859_15_euro_A4", &Iso8859_15Table, 0xA4, 0x20AC},
    {"cp_1250_euro_80", &Cp1250Table, 0x80, 0x20AC},
    {"cp_1250_hole_81", &Cp1250Table, 0x81, 0},
    {"cp_1250_hole_83", &Cp1250Table, 0x83, 0},
    {"cp_1250_hole_88", &Cp1250Table, 0x88, 0},
    {"cp_1250_hole_90", &Cp1250Table, 0x90, 0},
    {"cp_1250_hole_98", &Cp1250Table, 0x98, 0},
    {"cp_1250_caron_A1", &Cp1250Table, 0xA1, 0x02C7},
};

class CodeTableEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(CodeTableEntry, HasItsValue) {
    const EntryCase& c = GetParam();
    // The message adds the value in hex because EXPECT_EQ prints it in decimal, where 0x20AC would
    // show as 8364.
    EXPECT_EQ((*c.Table)[c.Byte], c.Expected)
        << c.Name << ": byte " << Hex(c.Byte, 2) << " reads as " << Hex((*c.Table)[c.Byte], 4);
}

// Entry names carry the table and the byte, which keeps them unique: iso_8859_7_quote_A1 and
// iso_8859_7_quote_A2 differ only there.
INSTANTIATE_TEST_SUITE_P(Tables, CodeTableEntry, ::testing::ValuesIn(kEntries),
                         [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace wrenfold
