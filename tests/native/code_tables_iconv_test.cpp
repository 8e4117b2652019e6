// Every code table against glibc iconv, one byte at a time. What the tables
// mean to differ in is listed per table below; every other byte must read as
// iconv reads it.
#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "code_table_peer.h"

namespace wrenfold {
namespace {

using testing_support::IntendedDifferences;
using testing_support::Joined;
using testing_support::OwnValues;
using testing_support::PeerReading;
using testing_support::TableVsPeerCase;

// Holds each listed code table to iconv's reading of the same bytes. A row of kCases joins a
// table, iconv's name for the charset and the differences that are meant; the parameterized test
// opens one converter per row and gives ExpectTableMatchesPeer a function that reads a single byte
// through it. That converter is shared by all the calls, so each call resets it first. Every row
// includes kNul.
const IntendedDifferences kNul = {{0x00, 0, "byte 0x00 counts as having no character; iconv gives U+0000"}};

// The reason passed with each OwnValues range. Both ends belong to the range: 0xA1 to 0xA3 is
// three bytes, and a lone hole gives its byte twice.
const char* const kHole = "undefined in the standard; iconv rejects it, the table reads the byte's own value";

// Must stay below kNul: Joined reads it while this array is initialized, and initialization
// follows the order of definition.
const TableVsPeerCase kCases[] = {
    {"iso_8859_1", &Iso8859_1Table, "ISO-8859-1", kNul},
    {"iso_8859_2", &Iso8859_2Table, "ISO-8859-2", kNul},
    {"iso_8859_3", &Iso8859_3Table, "ISO-8859-3",
     Joined({kNul, OwnValues(0xA5, 0xA5, kHole), OwnValues(0xAE, 0xAE, kHole), OwnValues(0xBE, 0xBE, kHole),
             OwnValues(0xC3, 0xC3, kHole), OwnValues(0xD0, 0xD0, kHole), OwnValues(0xE3, 0xE3, kHole),
             OwnValues(0xF0, 0xF0, kHole)})},
    {"iso_8859_4", &Iso8859_4Table, "ISO-8859-4", kNul},
    {"iso_8859_5", &Iso8859_5Table, "ISO-8859-5", kNul},
    {"iso_8859_6", &Iso8859_6Table, "ISO-8859-6",
     Joined({kNul, OwnValues(0xA1, 0xA3, kHole), OwnValues(0xA5, 0xAB, kHole), OwnValues(0xAE, 0xBA, kHole),
             OwnValues(0xBC, 0xBE, kHole), OwnValues(0xC0, 0xC0, kHole), OwnValues(0xDB, 0xDF, kHole),
             OwnValues(0xF3, 0xFF, kHole)})},
    {"iso_8859_7", &Iso8859_7Table, "ISO-8859-7",
     Joined({kNul,
             {{0xA4, 0x00A4, "iconv has the 2003 addition U+20AC (euro); the table keeps the hole"},
              {0xA5, 0x00A5, "iconv has the 2003 addition U+20AF (drachma); the table keeps the hole"},
              {0xAA, 0x00AA, "iconv has the 2003 addition U+037A (ypogegrammeni); the table keeps the hole"}},
             OwnValues(0xAE, 0xAE, kHole),
             OwnValues(0xD2, 0xD2, kHole),
             OwnValues(0xFF, 0xFF, kHole)})},
    {"iso_8859_8", &Iso8859_8Table, "ISO-8859-8",
     Joined({kNul, OwnValues(0xA1, 0xA1, kHole), OwnValues(0xBF, 0xDE, kHole), OwnValues(0xFB, 0xFC, kHole),
             OwnValues(0xFF, 0xFF, kHole)})},
    {"iso_8859_9", &Iso8859_9Table, "ISO-8859-9", kNul},
    {"iso_8859_10", &Iso8859_10Table, "ISO-8859-10", kNul},
    {"iso_8859_11", &Iso8859_11Table, "ISO-8859-11",
     Joined({kNul, OwnValues(0xDB, 0xDE, kHole), OwnValues(0xFC, 0xFF, kHole)})},
    {"iso_8859_13", &Iso8859_13Table, "ISO-8859-13", kNul},
    {"iso_8859_14", &Iso8859_14Table, "ISO-8859-14", kNul},
    {"iso_8859_15", &Iso8859_15Table, "ISO-8859-15", kNul},
    {"iso_8859_16", &Iso8859_16Table, "ISO-8859-16", kNul},
    // The five holes of 1250 have no character in the table and iconv
    // rejects them: they agree.
    {"cp_1250", &Cp1250Table, "CP1250", kNul},
};

class CodeTableVsIconv : public ::testing::TestWithParam<TableVsPeerCase> {};

TEST_P(CodeTableVsIconv, EveryByte) {
    const TableVsPeerCase& c = GetParam();
    // Naming the byte order keeps iconv from writing a byte order mark, which would add a code
    // unit to the result.
    const iconv_t cd = iconv_open("UTF-16LE", c.Peer.c_str());
    // iconv_open reports failure as -1, not as null. The ASSERT leaves before such a descriptor
    // can be used or closed.
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "iconv cannot open " << c.Peer << ": " << std::strerror(errno);
    // The lambda holds cd by reference, so it must not be called after iconv_close.
    testing_support::ExpectTableMatchesPeer(c, [&](std::uint8_t byte) -> PeerReading {
        // Returns the converter to its initial state, so that no byte's reading depends on the one
        // before.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(byte);
        // Room for four code units, so that a longer result reaches the length check below.
        // Unsigned, so that joining the bytes extends no sign.
        unsigned char out[8] = {};
        char* in_at = &in;
        char* out_at = reinterpret_cast<char*>(out);
        std::size_t in_left = 1;
        std::size_t out_left = sizeof out;
        if (iconv(cd, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1)) {
            // EILSEQ means the byte has no character. Another error would be trouble with the call
            // and not a hole, so it fails the test.
            EXPECT_EQ(errno, EILSEQ) << c.Peer << " byte " << static_cast<int>(byte) << ": " << std::strerror(errno);
            return std::nullopt;
        }
        EXPECT_EQ(sizeof out - out_left, 2u)
            << c.Peer << " byte " << static_cast<int>(byte) << " gave other than one code unit";
        // Low byte first: CP1250 reads 0x80 as AC 20, which gives 0xAC | 0x20 << 8 = 0x20AC.
        return static_cast<std::uint16_t>(out[0] | out[1] << 8);
    });
    iconv_close(cd);
}

INSTANTIATE_TEST_SUITE_P(Tables, CodeTableVsIconv, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TableVsPeerCase>& info) {
                             // GoogleTest takes only letters, digits and underscores here, and no
                             // name twice, hence iso_8859_1 beside iconv's ISO-8859-1.
                             return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace wrenfold
