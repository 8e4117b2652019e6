// The DER/BER reader: elements and values of small literal encodings,
// hostile inputs with their faults and offsets, the same results however
// the input is cut into pieces, values cut at the limit, and DER read
// inside OCTET and BIT STRINGs.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "asn1/reader.h"
#include "asn1_test_support.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::FromHex;
using testing_support::Hex;
using testing_support::ReadLines;
using testing_support::ReadLinesInPieces;

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

struct ReadCase {
    const char* Name;
    std::string Input;  // as FromHex reads it
    std::vector<std::string> Lines;
};

void ExpectCases(const std::vector<ReadCase>& cases, const asn1::TAsn1Options& options = {}) {
    for (const ReadCase& c : cases) {
        const std::string bytes = FromHex(c.Input);
        EXPECT_EQ(Joined(ReadLines(bytes, options)), Joined(c.Lines)) << c.Name << ": " << Hex(bytes);
    }
}

const std::vector<ReadCase>& StructureCases() {
    static const std::vector<ReadCase> kCases = {
        {"Sequence", "30 06 02 01 05 01 01 FF", {"0 d0 hl2 l6 u16 c", "2 d1 hl2 l1 u2 p =5", "5 d1 hl2 l1 u1 p =true"}},
        {"Indefinite", "30 80 02 01 05 00 00", {"0 d0 hl2 linf u16 c", "2 d1 hl2 l1 u2 p =5", "5 d1 hl2 l0 u0 p eoc"}},
        {"IndefiniteInDefinite",
         "30 06 30 80 05 00 00 00",
         {"0 d0 hl2 l6 u16 c", "2 d1 hl2 linf u16 c", "4 d2 hl2 l0 u5 p", "6 d2 hl2 l0 u0 p eoc"}},
        {"ConstructedOctetString",
         "24 80 04 01 AA 04 01 BB 00 00",
         {"0 d0 hl2 linf u4 c", "2 d1 hl2 l1 u4 p =AA", "5 d1 hl2 l1 u4 p =BB", "8 d1 hl2 l0 u0 p eoc"}},
        {"Elements in a row", "05 00 02 01 7F", {"0 d0 hl2 l0 u5 p", "2 d0 hl2 l1 u2 p =127"}},
        {"Empty input", "", {}},
        {"LongFormTag", "9F 81 00 01 AB", {"0 d0 hl4 l1 c128 p =AB"}},
        {"LongTagAt64Bits", "DF 81 FF FF FF FF FF FF FF FF 7F 00", {"0 d0 hl12 l0 p18446744073709551615 p ="}},
        {"LongFormLength", "04 82 00 02 01 02", {"0 d0 hl4 l2 u4 p =0102"}},
        {"ApplicationAndPrivate", "61 03 C1 01 00", {"0 d0 hl2 l3 a1 c", "2 d1 hl2 l1 p1 p =00"}},
        {"UnknownUniversal", "1F 28 01 41", {"0 d0 hl3 l1 u40 p =41"}},
    };
    return kCases;
}

TEST(Asn1Reader, Structure) { ExpectCases(StructureCases()); }

const std::vector<ReadCase>& ValueCases() {
    static const std::vector<ReadCase> kCases = {
        {"IntegerZero", "02 01 00", {"0 d0 hl2 l1 u2 p =0"}},
        {"IntegerMinusOne", "02 01 FF", {"0 d0 hl2 l1 u2 p =-1"}},
        {"Integer128", "02 02 00 80", {"0 d0 hl2 l2 u2 p =128"}},
        {"IntegerMinus128", "02 01 80", {"0 d0 hl2 l1 u2 p =-128"}},
        {"IntegerMax64", "02 08 7F FF FF FF FF FF FF FF", {"0 d0 hl2 l8 u2 p =9223372036854775807"}},
        {"IntegerMin64", "02 08 80 00 00 00 00 00 00 00", {"0 d0 hl2 l8 u2 p =-9223372036854775808"}},
        {"Integer2Pow64Minus1", "02 09 00 FF FF FF FF FF FF FF FF", {"0 d0 hl2 l9 u2 p =0xFFFFFFFFFFFFFFFF"}},
        {"IntegerMinus2Pow64", "02 09 FF 00 00 00 00 00 00 00 00", {"0 d0 hl2 l9 u2 p =-0x10000000000000000"}},
        {"IntegerBigNegative", "02 09 FE FF FF FF FF FF FF FF FF", {"0 d0 hl2 l9 u2 p =-0x10000000000000001"}},
        {"IntegerBigOddDigits", "02 09 0F 00 00 00 00 00 00 00 01", {"0 d0 hl2 l9 u2 p =0xF0000000000000001"}},
        {"Enumerated", "0A 01 03", {"0 d0 hl2 l1 u10 p =3"}},
        {"BooleanFalse", "01 01 00", {"0 d0 hl2 l1 u1 p =false"}},
        {"BooleanBerTrue", "01 01 01", {"0 d0 hl2 l1 u1 p =true"}},
        {"Null", "05 00", {"0 d0 hl2 l0 u5 p"}},
        {"OidCommonName", "06 03 55 04 03", {"0 d0 hl2 l3 u6 p =2.5.4.3 name=commonName"}},
        {"OidEd25519", "06 03 2B 65 70", {"0 d0 hl2 l3 u6 p =1.3.101.112 name=ED25519"}},
        // In the system's table alone.
        {"OidSystemName",
         "06 09 2A 24 A0 F2 A0 7D 01 01 02",
         {"0 d0 hl2 l9 u6 p =1.2.36.68980861.1.1.2 name=Signet personal"}},
        {"OidUnnamed", "06 02 88 37", {"0 d0 hl2 l2 u6 p =2.999"}},
        {"OidArc64Bits", "06 0B 2A 81 FF FF FF FF FF FF FF FF 7F", {"0 d0 hl2 l11 u6 p =1.2.18446744073709551615"}},
        {"RelativeOid", "0D 03 01 81 00", {"0 d0 hl2 l3 u13 p =1.128"}},
        {"BitString", "03 02 07 80", {"0 d0 hl2 l2 u3 p =80 unused=7"}},
        {"BitStringEmpty", "03 01 00", {"0 d0 hl2 l1 u3 p ="}},
        {"Utf8String", "0C 05 'h' C3 A9 'll'", {"0 d0 hl2 l5 u12 p =h\xC3\xA9ll"}},
        {"PrintableString", "13 0F 'A-z 0(9)+,./:=?'", {"0 d0 hl2 l15 u19 p =A-z 0(9)+,./:=?"}},
        {"Ia5String", "16 03 'a@' 7F", {"0 d0 hl2 l3 u22 p =a@\x7F"}},
        {"NumericString", "12 03 '1 2'", {"0 d0 hl2 l3 u18 p =1 2"}},
        {"VisibleString", "1A 02 '~!'", {"0 d0 hl2 l2 u26 p =~!"}},
        {"TeletexAsLatin1", "14 02 'e' E9", {"0 d0 hl2 l2 u20 p =e\xC3\xA9"}},
        {"BmpString", "1E 04 00 41 00 E9", {"0 d0 hl2 l4 u30 p =A\xC3\xA9"}},
        {"BmpStringPair", "1E 04 D8 3D DE 00", {"0 d0 hl2 l4 u30 p =\xF0\x9F\x98\x80"}},
        {"UniversalString", "1C 08 00 00 00 41 00 01 F6 00", {"0 d0 hl2 l8 u28 p =A\xF0\x9F\x98\x80"}},
        {"UtcTime", "17 0D '491231235959Z'", {"0 d0 hl2 l13 u23 p =2049-12-31T23:59:59Z"}},
        {"UtcTimeFifty", "17 0D '500101000000Z'", {"0 d0 hl2 l13 u23 p =1950-01-01T00:00:00Z"}},
        {"UtcTimeOffset", "17 0F '0001010000+0130'", {"0 d0 hl2 l15 u23 p =2000-01-01T00:00+01:30"}},
        {"GeneralizedTime", "18 13 '20240229120000.123Z'", {"0 d0 hl2 l19 u24 p =2024-02-29T12:00:00.123Z"}},
        {"GeneralizedTimeLocal", "18 0A '2024010112'", {"0 d0 hl2 l10 u24 p =2024-01-01T12"}},
        {"GeneralizedLeapSecond", "18 0F '20161231235960Z'", {"0 d0 hl2 l15 u24 p =2016-12-31T23:59:60Z"}},
        {"ContextPrimitive", "80 02 01 02", {"0 d0 hl2 l2 c0 p =0102"}},
        {"Real", "09 03 80 FB 05", {"0 d0 hl2 l3 u9 p =80FB05"}},
    };
    return kCases;
}

TEST(Asn1Reader, Values) { ExpectCases(ValueCases()); }

// A value that its type does not allow: the element with what could be
// made of it, then the fault at the byte at fault; the reading goes on.
const std::vector<ReadCase>& StringFaultCases() {
    static const std::vector<ReadCase> kCases = {
        {"PrintableAt",
         "13 03 'a@b' 05 00",
         {"0 d0 hl2 l3 u19 p =a@b", "value@3 PrintableString does not allow byte 0x40 ('@')", "5 d0 hl2 l0 u5 p"}},
        {"PrintableStar",
         "13 03 '*.x'",
         {"0 d0 hl2 l3 u19 p =*.x", "value@2 PrintableString does not allow byte 0x2A ('*')"}},
        {"NumericLetter",
         "12 02 '1a'",
         {"0 d0 hl2 l2 u18 p =1a", "value@3 NumericString does not allow byte 0x61 ('a')"}},
        {"Ia5High", "16 02 'a' E9", {"0 d0 hl2 l2 u22 p =a\xEF\xBF\xBD", "value@3 IA5String does not allow byte 0xE9"}},
        {"VisibleControl",
         "1A 02 'a' 0A",
         {"0 d0 hl2 l2 u26 p =a\n", "value@3 VisibleString does not allow byte 0x0A"}},
        {"Utf8Broken",
         "0C 03 'a' C3 28",
         {"0 d0 hl2 l3 u12 p =a\xEF\xBF\xBD(", "value@3 UTF8String holds a UTF-8 sequence cut short"}},
        {"Utf8Overlong",
         "0C 02 C0 80",
         {"0 d0 hl2 l2 u12 p =\xEF\xBF\xBD\xEF\xBF\xBD", "value@2 UTF8String holds an overlong UTF-8 sequence"}},
        {"Utf8Lead",
         "0C 02 'a' F8",
         {"0 d0 hl2 l2 u12 p =a\xEF\xBF\xBD", "value@3 UTF8String holds a byte that begins no UTF-8 sequence"}},
        {"Utf8Surrogate",
         "0C 03 ED A0 80",
         {"0 d0 hl2 l3 u12 p =\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
          "value@2 UTF8String holds an encoded surrogate half"}},
        {"BmpOdd",
         "1E 03 00 41 00",
         {"0 d0 hl2 l3 u30 p =A\xEF\xBF\xBD", "value@4 BMPString of an odd number of bytes"}},
        {"BmpLoneSurrogate",
         "1E 04 D8 00 00 41",
         {"0 d0 hl2 l4 u30 p =\xEF\xBF\xBD"
          "A",
          "value@2 BMPString holds a surrogate half without its partner"}},
        {"UniversalTooLarge",
         "1C 04 00 11 00 00",
         {"0 d0 hl2 l4 u28 p =\xEF\xBF\xBD", "value@2 UniversalString holds 0x00110000, which is no character"}},
        {"UniversalShort",
         "1C 06 00 00 00 41 00 00",
         {"0 d0 hl2 l6 u28 p =A\xEF\xBF\xBD", "value@6 UniversalString of a length that is not a multiple of 4"}},
    };
    return kCases;
}

const std::vector<ReadCase>& OtherValueFaultCases() {
    static const std::vector<ReadCase> kCases = {
        {"IntegerLongerThanNeeded",
         "02 02 00 01",
         {"0 d0 hl2 l2 u2 p =1", "value@2 an INTEGER in more bytes than it needs"}},
        {"IntegerEmpty", "02 00", {"0 d0 hl2 l0 u2 p =", "value@2 an INTEGER with no content"}},
        {"BooleanTwoBytes", "01 02 00 00", {"0 d0 hl2 l2 u1 p =0000", "value@2 a BOOLEAN of 2 bytes, not 1"}},
        {"NullWithContent", "05 01 00", {"0 d0 hl2 l1 u5 p =00", "value@2 a NULL with content"}},
        {"OidPast64Bits",
         "06 0B 2A 82 80 80 80 80 80 80 80 80 00",
         {"0 d0 hl2 l11 u6 p =2A82808080808080808000", "value@3 an OID component past 64 bits"}},
        {"OidCutInComponent",
         "06 02 2A 86",
         {"0 d0 hl2 l2 u6 p =2A86", "value@3 an OBJECT IDENTIFIER that ends inside a component"}},
        {"OidLeading80",
         "06 03 2A 80 01",
         {"0 d0 hl2 l3 u6 p =2A8001", "value@3 an OID component in more bytes than it needs"}},
        {"OidEmpty", "06 00", {"0 d0 hl2 l0 u6 p =", "value@2 an OBJECT IDENTIFIER with no content"}},
        {"BitStringNoContent", "03 00", {"0 d0 hl2 l0 u3 p =", "value@2 a BIT STRING with no content"}},
        {"BitStringEightUnused",
         "03 02 08 00",
         {"0 d0 hl2 l2 u3 p =0800", "value@2 a BIT STRING with 8 unused bits, more than 7"}},
        {"BitStringUnusedNoBits",
         "03 01 03",
         {"0 d0 hl2 l1 u3 p =03", "value@2 a BIT STRING without bits that has unused bits"}},
        {"UtcTimeMonth13",
         "17 0D '241301000000Z'",
         {"0 d0 hl2 l13 u23 p =241301000000Z", "value@2 a UTCTime that is not YYMMDDhhmm[ss] with Z or an offset"}},
        {"UtcTimeNoZone",
         "17 0C '240101000000'",
         {"0 d0 hl2 l12 u23 p =240101000000", "value@2 a UTCTime that is not YYMMDDhhmm[ss] with Z or an offset"}},
        {"GeneralizedNotLeap",
         "18 0B '2023022912Z'",
         {"0 d0 hl2 l11 u24 p =2023022912Z",
          "value@2 a GeneralizedTime that is not YYYYMMDDhh[mm[ss[.f]]] with Z, an offset or none"}},
        {"ConstructedInteger",
         "22 03 02 01 05",
         {"0 d0 hl2 l3 u2 c", "value@0 a type that is always primitive, in the constructed form",
          "2 d1 hl2 l1 u2 p =5"}},
        {"PrimitiveSequence",
         "10 01 00",
         {"0 d0 hl2 l1 u16 p =00", "value@0 a type that is always constructed, in the primitive form"}},
    };
    return kCases;
}

TEST(Asn1Reader, ValueFaults) {
    ExpectCases(StringFaultCases());
    ExpectCases(OtherValueFaultCases());
}

// A fault in the structure stops the reading, after what came before it.
const std::vector<ReadCase>& HostileCases() {
    static const std::vector<ReadCase> kCases = {
        {"HeaderCut", "30", {"fatal@0 the input ends inside the header of an element"}},
        {"LongTagCut", "1F 81", {"fatal@0 the input ends inside the header of an element"}},
        {"LengthCut", "04 82 01", {"fatal@0 the input ends inside the header of an element"}},
        {"ContentCut", "04 05 01", {"fatal@0 the input ends 4 bytes before the end of the element"}},
        {"NestedCut",
         "30 05 02 01 05 02",
         {"0 d0 hl2 l5 u16 c", "2 d1 hl2 l1 u2 p =5", "fatal@5 the input ends inside the header of an element"}},
        {"ConstructedCut",
         "30 05 02 01 05",
         {"0 d0 hl2 l5 u16 c", "2 d1 hl2 l1 u2 p =5", "fatal@0 the input ends 2 bytes before the end of the element"}},
        {"IndefiniteCut",
         "30 80 02 01 05",
         {"0 d0 hl2 linf u16 c", "2 d1 hl2 l1 u2 p =5",
          "fatal@0 the input ends before the end-of-contents of the element"}},
        {"Length2Pow64",
         "04 89 01 00 00 00 00 00 00 00 00 00",
         {"fatal@0 a length in more than 8 bytes, past 64 bits"}},
        {"Length2Pow64Minus1",
         "04 88 FF FF FF FF FF FF FF FF",
         {"fatal@0 a length of 18446744073709551615, past the end of any input"}},
        {"LengthPastInput",
         "30 88 00 00 00 01 00 00 00 00",
         {"0 d0 hl10 l4294967296 u16 c", "fatal@0 the input ends 4294967296 bytes before the end of the element"}},
        {"LengthPastHolder",
         "30 04 04 05 00 00",
         {"0 d0 hl2 l4 u16 c", "fatal@2 a length of 5, past the end of the element at byte 0 that holds it"}},
        {"HeaderPastHolder",
         "30 03 05 00 04 82 00 05",
         {"0 d0 hl2 l3 u16 c", "2 d1 hl2 l0 u5 p",
          "fatal@4 a header that runs past the end of the element at byte 0 that holds it"}},
        {"ReservedLength", "04 FF 00", {"fatal@0 length byte 0xFF, which is reserved"}},
        {"IndefinitePrimitive", "04 80 00 00", {"fatal@0 an indefinite length on a primitive element"}},
        {"TagPast64Bits", "1F 82 80 80 80 80 80 80 80 80 00 00", {"fatal@0 a tag number past 64 bits"}},
        {"TagLeadingZero", "1F 80 41 00", {"fatal@0 a tag number in more bytes than it needs"}},
        {"LongTagBelow31", "1F 1E 00", {"fatal@0 a tag number below 31 in the long form"}},
        {"StrayEndOfContents",
         "05 00 00 00",
         {"0 d0 hl2 l0 u5 p", "fatal@2 end-of-contents outside an element of indefinite length"}},
        {"EndOfContentsWithContent",
         "30 80 00 01 00",
         {"0 d0 hl2 linf u16 c",
          "fatal@2 tag 0, which is for end-of-contents, with content or in the constructed form"}},
        {"IndefiniteWithoutEnd",
         "30 04 30 80 05 00 05 00",
         {"0 d0 hl2 l4 u16 c", "2 d1 hl2 linf u16 c", "4 d2 hl2 l0 u5 p",
          "fatal@2 an element of indefinite length without end-of-contents before the end of the element that holds "
          "it"}},
        {"Text", "'Hello, world'", {"fatal@0 the input ends 91 bytes before the end of the element"}},
        {"Ones", "FF FF FF FF", {"fatal@0 the input ends inside the header of an element"}},
        {"Zeros", "00 00", {"fatal@0 end-of-contents outside an element of indefinite length"}},
    };
    return kCases;
}

TEST(Asn1Reader, HostileInput) { ExpectCases(HostileCases()); }

// Nesting ends at 64 levels, however many the input holds: the elements
// down to depth 63 are told, then the fault.
TEST(Asn1Reader, TenThousandLevels) {
    std::string indefinite;
    for (int i = 0; i < 10000; ++i) indefinite += "\x30\x80";
    std::string definite = "\x05";
    definite += '\0';
    for (int i = 0; i < 10000; ++i) {
        const std::size_t n = definite.size();
        definite = std::string("\x30\x84", 2) + static_cast<char>(n >> 24) + static_cast<char>((n >> 16) & 0xFF) +
                   static_cast<char>((n >> 8) & 0xFF) + static_cast<char>(n & 0xFF) + definite;
    }
    for (const auto& [name, bytes, headerLength] :
         {std::tuple{"indefinite", indefinite, 2}, std::tuple{"definite", definite, 6}}) {
        const std::vector<std::string> lines = ReadLines(bytes);
        ASSERT_EQ(lines.size(), 65u) << name;
        EXPECT_EQ(lines[63].substr(0, lines[63].find(' ', lines[63].find(' ') + 1)),
                  std::to_string(63 * headerLength) + " d63")
            << name;
        EXPECT_EQ(lines[64], "fatal@" + std::to_string(64 * headerLength) + " nesting deeper than 64 levels") << name;
    }
}

std::vector<ReadCase> EveryTableCase() {
    std::vector<ReadCase> all;
    for (const auto* table :
         {&StructureCases(), &ValueCases(), &StringFaultCases(), &OtherValueFaultCases(), &HostileCases()}) {
        all.insert(all.end(), table->begin(), table->end());
    }
    return all;
}

// The reader holds what a piece leaves open and goes on with the next: a
// byte at a time, and cut in two at every place, it tells what it tells
// of the whole.
TEST(Asn1Reader, PiecesOfAnySize) {
    for (const ReadCase& c : EveryTableCase()) {
        const std::string bytes = FromHex(c.Input);
        const std::vector<std::string> whole = ReadLines(bytes);
        std::vector<std::size_t> everyByte;
        for (std::size_t i = 1; i < bytes.size(); ++i) everyByte.push_back(i);
        EXPECT_EQ(Joined(ReadLinesInPieces(bytes, everyByte)), Joined(whole)) << c.Name << ": " << Hex(bytes);
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
            EXPECT_EQ(Joined(ReadLinesInPieces(bytes, {cut})), Joined(whole))
                << c.Name << " cut at " << cut << ": " << Hex(bytes);
        }
    }
}

// Of a value longer than the limit, its front is shown and the rest
// counted; a character that the limit cuts in two is left out.
TEST(Asn1Reader, ValueLimit) {
    asn1::TAsn1Options options;
    options.ValueLimit = 4;
    ExpectCases(
        {
            {"OctetString", "04 06 01 02 03 04 05 06", {"0 d0 hl2 l6 u4 p =01020304 cut=2"}},
            {"Utf8CutInCharacter", "0C 06 'abc' C3 A9 'd'", {"0 d0 hl2 l6 u12 p =abc cut=2"}},
            {"BmpCutInPair", "1E 06 00 41 D8 3D DE 00", {"0 d0 hl2 l6 u30 p =A cut=2"}},
            {"IntegerShownAsItStands", "02 05 01 02 03 04 05", {"0 d0 hl2 l5 u2 p =01020304 cut=1"}},
            {"PrintableFaultPastTheLimitUnchecked", "13 05 'abcd@'", {"0 d0 hl2 l5 u19 p =abcd cut=1"}},
            // Not read for DER: the content is not all there.
            {"EncodingNotLookedFor", "04 05 30 03 02 01 05", {"0 d0 hl2 l5 u4 p =30030201 cut=1"}},
        },
        options);
}

TEST(Asn1Reader, Encapsulated) {
    ExpectCases({
        {"SequenceInOctetString",
         "04 05 30 03 02 01 05",
         {"0 d0 hl2 l5 u4 p enc", "2 d1 hl2 l3 u16 c", "4 d2 hl2 l1 u2 p =5"}},
        {"OctetStringInOctetString", "04 04 04 02 AB CD", {"0 d0 hl2 l4 u4 p enc", "2 d1 hl2 l2 u4 p =ABCD"}},
        {"SequenceInBitString",
         "03 06 00 30 03 02 01 05",
         {"0 d0 hl2 l6 u3 p enc", "3 d1 hl2 l3 u16 c", "5 d2 hl2 l1 u2 p =5"}},
        {"Nested",
         "30 08 04 06 04 04 04 02 AB CD",
         {"0 d0 hl2 l8 u16 c", "2 d1 hl2 l6 u4 p enc", "4 d2 hl2 l4 u4 p enc", "6 d3 hl2 l2 u4 p =ABCD"}},
        // Not DER, or not only DER, or not the kind of element that bits
        // hold: shown as they stand.
        {"BitStringWithUnusedBits", "03 06 01 30 03 02 01 05", {"0 d0 hl2 l6 u3 p =3003020105 unused=1"}},
        {"PointInBitString", "03 05 00 04 02 AB CD", {"0 d0 hl2 l5 u3 p =0402ABCD"}},
        {"TrailingByte", "04 06 30 03 02 01 05 00", {"0 d0 hl2 l6 u4 p =300302010500"}},
        {"TwoElements", "04 04 05 00 05 00", {"0 d0 hl2 l4 u4 p =05000500"}},
        {"ContextPrimitive", "04 03 80 01 AB", {"0 d0 hl2 l3 u4 p =8001AB"}},
        {"InnerValueFault", "04 04 13 02 'a@'", {"0 d0 hl2 l4 u4 p =13026140"}},
        {"InnerCut", "04 04 30 05 02 01", {"0 d0 hl2 l4 u4 p =30050201"}},
        {"Empty", "04 00", {"0 d0 hl2 l0 u4 p ="}},
    });
    asn1::TAsn1Options off;
    off.ReadEncapsulated = false;
    ExpectCases({{"NotAskedFor", "04 05 30 03 02 01 05", {"0 d0 hl2 l5 u4 p =3003020105"}}}, off);
}

}  // namespace
}  // namespace wrenfold
