// The code tables against Wine's MultiByteToWideChar, one byte at a time, for
// the code pages Wine has: 1250, 28591 to 28599, 28603 and 28605 (Wine 8 has
// no 28600, 28601, 28604 or 28606, so iso-8859-10, -11, -14 and -16 are
// compared with glibc iconv only). What the tables mean to differ in is listed
// per code page below; every other byte must read as Wine reads it.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "code_table_peer.h"

namespace wrenfold {
namespace {

using testing_support::IntendedDifferences;
using testing_support::Joined;
using testing_support::OwnValues;
using testing_support::PeerReading;
using testing_support::TableVsPeerCase;

struct CodePageCase {
    UINT CodePage;
    TableVsPeerCase Table;
};

void PrintTo(const CodePageCase& c, std::ostream* os) { testing_support::PrintTo(c.Table, os); }

const IntendedDifferences kNul = {{0x00, 0, "byte 0x00 counts as having no character; Wine gives U+0000"}};

// Without MB_ERR_INVALID_CHARS Wine would turn these into private-use code
// points; with it, it rejects them.
const char* const kHole = "undefined in the standard; Wine rejects it, the table reads the byte's own value";

CodePageCase Page(UINT code_page, const char* name, const TCodeTable* table, IntendedDifferences intended) {
    return {code_page, {name, table, "Wine's code page " + std::to_string(code_page), std::move(intended)}};
}

const CodePageCase kCases[] = {
    Page(1250, "cp_1250", &Cp1250Table,
         Joined({kNul,
                 {{0x81, 0, "a hole of 1250: Wine reads U+0081, the table has no character"},
                  {0x83, 0, "a hole of 1250: Wine reads U+0083, the table has no character"},
                  {0x88, 0, "a hole of 1250: Wine reads U+0088, the table has no character"},
                  {0x90, 0, "a hole of 1250: Wine reads U+0090, the table has no character"},
                  {0x98, 0, "a hole of 1250: Wine reads U+0098, the table has no character"}}})),
    Page(28591, "iso_8859_1", &Iso8859_1Table, kNul),
    Page(28592, "iso_8859_2", &Iso8859_2Table, kNul),
    Page(28593, "iso_8859_3", &Iso8859_3Table,
         Joined({kNul, OwnValues(0xA5, 0xA5, kHole), OwnValues(0xAE, 0xAE, kHole), OwnValues(0xBE, 0xBE, kHole),
                 OwnValues(0xC3, 0xC3, kHole), OwnValues(0xD0, 0xD0, kHole), OwnValues(0xE3, 0xE3, kHole),
                 OwnValues(0xF0, 0xF0, kHole)})),
    Page(28594, "iso_8859_4", &Iso8859_4Table, kNul),
    Page(28595, "iso_8859_5", &Iso8859_5Table, kNul),
    Page(28596, "iso_8859_6", &Iso8859_6Table,
         Joined({kNul, OwnValues(0xA1, 0xA3, kHole), OwnValues(0xA5, 0xAB, kHole), OwnValues(0xAE, 0xBA, kHole),
                 OwnValues(0xBC, 0xBE, kHole), OwnValues(0xC0, 0xC0, kHole), OwnValues(0xDB, 0xDF, kHole),
                 OwnValues(0xF3, 0xFF, kHole)})),
    // Wine's 28597 is the 1987 edition: other quotation marks, no additions.
    Page(28597, "iso_8859_7", &Iso8859_7Table,
         Joined({kNul,
                 {{0xA1, 0x2018, "the 2003 edition's quotation mark; Wine has the 1987 edition's U+02BD"},
                  {0xA2, 0x2019, "the 2003 edition's quotation mark; Wine has the 1987 edition's U+02BC"}},
                 OwnValues(0xA4, 0xA5, kHole),
                 OwnValues(0xAA, 0xAA, kHole),
                 OwnValues(0xAE, 0xAE, kHole),
                 OwnValues(0xD2, 0xD2, kHole),
                 OwnValues(0xFF, 0xFF, kHole)})),
    // Wine's 28598 predates the 1999 edition: an overline at 0xAF, no
    // direction marks.
    Page(28598, "iso_8859_8", &Iso8859_8Table,
         Joined({kNul,
                 {{0xAF, 0x00AF, "the 1999 edition's macron; Wine reads U+203E (overline)"},
                  {0xFD, 0x200E, "the 1999 edition's left-to-right mark; Wine rejects the byte"},
                  {0xFE, 0x200F, "the 1999 edition's right-to-left mark; Wine rejects the byte"}},
                 OwnValues(0xA1, 0xA1, kHole),
                 OwnValues(0xBF, 0xDE, kHole),
                 OwnValues(0xFB, 0xFC, kHole),
                 OwnValues(0xFF, 0xFF, kHole)})),
    Page(28599, "iso_8859_9", &Iso8859_9Table, kNul),
    Page(28603, "iso_8859_13", &Iso8859_13Table, kNul),
    Page(28605, "iso_8859_15", &Iso8859_15Table, kNul),
};

class CodeTableVsWine : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(CodeTableVsWine, EveryByte) {
    const CodePageCase& c = GetParam();
    // A missing code page fails: the comparison must not go quietly missing.
    ASSERT_TRUE(::IsValidCodePage(c.CodePage)) << "Wine has no code page " << c.CodePage;
    testing_support::ExpectTableMatchesPeer(c.Table, [&](std::uint8_t byte) -> PeerReading {
        const char in = static_cast<char>(byte);
        wchar_t out[4] = {};
        ::SetLastError(0);
        const int written = ::MultiByteToWideChar(c.CodePage, MB_ERR_INVALID_CHARS, &in, 1, out, 4);
        if (written == 0) {
            EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION))
                << c.Table.Peer << " byte " << static_cast<int>(byte);
            return std::nullopt;
        }
        EXPECT_EQ(written, 1) << c.Table.Peer << " byte " << static_cast<int>(byte) << " gave other than one code unit";
        return static_cast<std::uint16_t>(out[0]);
    });
}

INSTANTIATE_TEST_SUITE_P(Tables, CodeTableVsWine, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CodePageCase>& info) {
                             return std::string(info.param.Table.Name) + "_cp" + std::to_string(info.param.CodePage);
                         });

}  // namespace
}  // namespace wrenfold
