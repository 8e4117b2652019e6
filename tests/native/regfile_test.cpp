// The regedit export reader that stands in for the registry natively, and
// ReadRegStringDef reading through it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/exception.h"
#include "platform/platform.h"
#include "platform/regfile.h"
#include "env.h"
#include "test_support.h"
#include "util/registry.h"

namespace wrenfold {
namespace {

namespace regfile = platform::regfile;
using testing_support::Hex;

// --- Building files ----------------------------------------------------------

enum class Format { Ansi, Unicode, Both };

// Copies each char to one byte with no conversion, so an ANSI file holds exactly the bytes of the
// literal, including ones such as \xE9 that are not valid UTF-8.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
// Built from iterators rather than a pointer, so NULs inside the data are kept and the length is
// the byte count.
std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// BOM, then `utf8` as UTF-16LE: a "Windows Registry Editor Version 5.00" file
// written legibly in the source.
std::vector<std::uint8_t> Utf16File(std::string_view utf8) {
    std::vector<std::uint8_t> out{0xFF, 0xFE};
    // Low byte first, as the FF FE mark announces: 0x20AC is written as AC 20.
    const auto unit = [&](std::uint32_t u) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of the sequence. Nothing is validated, so the input must
        // be well-formed UTF-8; a truncated sequence would read past the end of the view.
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask removes the length bits of the lead byte, and each further byte adds six bits.
        // For E2 82 AC, n is 3 and the mask 0x0F, leaving 2; then 2 becomes 0x82, and 0x82 becomes
        // 0x20AC, the euro sign.
        std::uint32_t cp = n == 1 ? lead : lead & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        // Code points above 0xFFFF need a surrogate pair. U+1F600 less 0x10000 is 0xF600; its
        // upper bits, 0x3D, give D83D and its low ten bits, 0x200, give DE00.
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
        i += n;
    }
    return out;
}

// Only '\n' is replaced, so the text must use bare '\n': a "\r\n" in it would turn into "\r\r\n".
// It works on the text before any UTF-16 conversion, so the line ends are widened with the rest.
std::string WithLineEnds(std::string_view text, std::string_view lineEnd) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += lineEnd;
        } else {
            out += c;
        }
    }
    return out;
}

// The header line of `format`, then `body` (so the body's first line is line 2).
std::vector<std::uint8_t> RegFile(Format format, std::string_view body, std::string_view lineEnd = "\n") {
    if (format == Format::Unicode) {
        return Utf16File(WithLineEnds("Windows Registry Editor Version 5.00\n" + std::string(body), lineEnd));
    }
    return Bytes(WithLineEnds("REGEDIT4\n" + std::string(body), lineEnd));
}

// Turns a table row's format into the ones to run. RegFile must be given a single format: it
// writes the ANSI form for whatever is not Unicode, Both included.
std::vector<Format> Expand(Format format) {
    if (format == Format::Both) return {Format::Ansi, Format::Unicode};
    return {format};
}

// Labels traces by the header in use. It expects an expanded format too, since Both would be
// called REGEDIT4.
const char* Name(Format format) { return format == Format::Unicode ? "5.00" : "REGEDIT4"; }

// --- Values as parsed --------------------------------------------------------

struct ValueCase {
    const char* Label;
    // Both means that the two forms must give identical type and data, although hex lists of text
    // are stored differently in each.
    Format In;
    std::string Body;  // value lines of HKEY_CURRENT_USER\T
    // The name to look up, which may differ from the spelling in Body: "MiXed" is found as
    // "mixed".
    std::string Name;
    std::optional<std::uint32_t> Type;  // none: the value must not exist
    // The raw bytes, with any terminating NUL, and not read when Type is none.
    std::string Data;
};

// Expected data containing a NUL is given with its length, because a std::string made from a bare
// literal stops at the first one. Quoted text gains a NUL, while a hex list keeps what it lists.
// In a 5.00 file the lists of types 1, 2 and 7 are UTF-16 and come out as cp1252:
// ac,20,e9,00,a9,03 is three characters, giving 80, E9 and '?' for the omega, which cp1252 lacks.
// In REGEDIT4 the same types keep their bytes.
const ValueCase kValueCases[] = {
    {"quoted text gets its NUL", Format::Both, R"("s"="text")", "s", 1, std::string("text\0", 5)},
    {"escapes in text", Format::Both, R"("s"="a\\b\"c")", "s", 1, std::string("a\\b\"c\0", 6)},
    {"empty text is one NUL", Format::Both, R"("s"="")", "s", 1, std::string(1, '\0')},
    {"dword little-endian", Format::Both, "\"d\"=dword:0000002a", "d", 4, std::string("\x2A\0\0\0", 4)},
    {"dword of one digit", Format::Both, "\"d\"=dword:1", "d", 4, std::string("\x01\0\0\0", 4)},
    {"dword mixed case", Format::Both, "\"d\"=dword:FFFFfffe", "d", 4, "\xFE\xFF\xFF\xFF"},
    {"binary, one-digit byte", Format::Both, "\"b\"=hex:de,AD,0", "b", 3, std::string("\xDE\xAD\0", 3)},
    {"empty binary", Format::Both, "\"b\"=hex:", "b", 3, ""},
    {"none type", Format::Both, "\"n\"=hex(0):", "n", 0, ""},
    {"qword kept as bytes", Format::Both, "\"q\"=hex(b):01,02,03,04,05,06,07,08", "q", 11,
     "\x01\x02\x03\x04\x05\x06\x07\x08"},
    {"dword given as hex(4)", Format::Both, "\"d\"=hex(4):2a,00,00,00", "d", 4, std::string("\x2A\0\0\0", 4)},
    {"type number in hex", Format::Both, "\"x\"=hex(100):01", "x", 0x100, "\x01"},
    {"expand text from UTF-16", Format::Unicode, "\"e\"=hex(2):25,00,53,00,25,00,00,00", "e", 2,
     std::string("%S%\0", 4)},
    {"expand text in ANSI kept", Format::Ansi, "\"e\"=hex(2):25,53,25,00", "e", 2, std::string("%S%\0", 4)},
    {"multi text from UTF-16", Format::Unicode, "\"m\"=hex(7):61,00,00,00,62,00,00,00,00,00", "m", 7,
     std::string("a\0b\0\0", 5)},
    {"multi text in ANSI kept", Format::Ansi, "\"m\"=hex(7):61,00,62,00,00", "m", 7, std::string("a\0b\0\0", 5)},
    {"hex(1) from UTF-16 gains no NUL", Format::Unicode, "\"s\"=hex(1):41,00,42,00", "s", 1, "AB"},
    {"hex(1) in ANSI gains no NUL", Format::Ansi, "\"s\"=hex(1):41,42", "s", 1, "AB"},
    {"hex(1) UTF-16 to cp1252", Format::Unicode, "\"s\"=hex(1):ac,20,e9,00,a9,03", "s", 1, "\x80\xE9?"},
    {"text to cp1252", Format::Unicode, "\"s\"=\"é€Ω\"", "s", 1, std::string("\xE9\x80?\0", 4)},
    {"cp1252 specials", Format::Unicode, "\"s\"=\"‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ\"", "s", 1,
     std::string("\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99"
                 "\x9A\x9B\x9C\x9E\x9F\0",
                 27)},
    // Windows' cp1252 table gives these unassigned bytes back as the C1 codes.
    {"unassigned cp1252 bytes", Format::Unicode, "\"s\"=\"\u0081\u008D\u0080\"", "s", 1, std::string("\x81\x8D?\0", 4)},
    {"surrogate pair is one '?'", Format::Unicode, "\"s\"=\"😀x\"", "s", 1, std::string("?x\0", 3)},
    {"ANSI bytes kept", Format::Ansi, "\"s\"=\"caf\xE9 \x80\"", "s", 1, std::string("caf\xE9 \x80\0", 7)},
    {"continued hex list", Format::Both, "\"b\"=hex:01,02,\\\n  03,04", "b", 3, "\x01\x02\x03\x04"},
    {"UTF-16 pairs split over lines", Format::Unicode, "\"e\"=hex(2):41,\\\n  00,42,00,00,00", "e", 2,
     std::string("AB\0", 3)},
    {"a later value replaces", Format::Both, "\"s\"=\"one\"\n\"S\"=\"two\"", "s", 1, std::string("two\0", 4)},
    {"deleted value", Format::Both, "\"s\"=\"one\"\n\"s\"=-", "s", std::nullopt, ""},
    {"@ is the unnamed value", Format::Both, "@=\"one\"", "", 1, std::string("one\0", 4)},
    {"empty name is the unnamed value", Format::Both, "@=\"one\"\n\"\"=\"two\"", "", 1, std::string("two\0", 4)},
    {"deleted unnamed value", Format::Both, "@=\"one\"\n@=-", "", std::nullopt, ""},
    {"escapes in a name", Format::Both, R"("a\"b\\c"="v")", "a\"b\\c", 1, std::string("v\0", 2)},
    {"blanks around '='", Format::Both, "  \"s\" = \"v\"  ", "s", 1, std::string("v\0", 2)},
    {"comment is not a value", Format::Both, "; \"s\"=\"v\"", "s", std::nullopt, ""},
    {"names without case", Format::Both, "\"MiXed\"=\"v\"", "mixed", 1, std::string("v\0", 2)},
    {"non-ASCII name to cp1252", Format::Unicode, "\"é\"=\"v\"", "\xE9", 1, std::string("v\0", 2)},
    {"values gone with their key", Format::Both, "\"s\"=\"v\"\n[-HKCU\\T]\n[HKCU\\T]", "s", std::nullopt, ""},
};

TEST(RegFileParse, Values) {
    for (const ValueCase& c : kValueCases) {
        for (const Format format : Expand(c.In)) {
            for (const char* lineEnd : {"\n", "\r\n"}) {
                // For "\n" index 1 is the literal's terminating NUL, so the test is true for
                // "\r\n" alone.
                SCOPED_TRACE(std::string(c.Label) + " (" + Name(format) + (lineEnd[1] ? ", CRLF)" : ", LF)"));
                // The key is written with the short root and looked up below under the full one,
                // so each row also relies on the parser expanding HKCU.
                const auto image = regfile::Parse(RegFile(format, "[HKCU\\T]\n" + c.Body + "\n", lineEnd), "test.reg");
                const regfile::Value* value = image.FindValue("HKEY_CURRENT_USER\\T", c.Name);
                if (!c.Type) {
                    // The streamed part is evaluated only when the expectation fails, which means
                    // `value` is not null there. Moving value->Data out of this statement would
                    // dereference null in the passing case.
                    EXPECT_EQ(value, nullptr) << "data: " << Hex(Text(value->Data));
                    continue;
                }
                ASSERT_NE(value, nullptr);
                EXPECT_EQ(value->Type, *c.Type);
                // Compared as hex so that a failure shows NULs and bytes above 0x7F legibly.
                EXPECT_EQ(Hex(Text(value->Data)), Hex(c.Data));
            }
        }
    }
}

// --- Keys as parsed ----------------------------------------------------------

struct KeyCase {
    const char* Label;
    std::string Body;
    // The absent paths matter as much as the present ones: they show that a key does not create
    // children, siblings or the same path under another root.
    std::vector<std::pair<std::string, bool>> Keys;  // path, exists
};

// Deleting A\B must remove A\B\C but keep A\BB and A\B-, so a shared prefix counts only when a
// backslash follows it. Both survivors sort between A\B and A\B\C in byte order, so the subkeys of
// a key are not next to it in a sorted list of names. A key line ends at its last ']', which is
// why "[HKCU\A]B]" names the key "A]B".
const KeyCase kKeyCases[] = {
    {"a key implies its ancestors",
     "[HKEY_LOCAL_MACHINE\\A\\B\\C]\n",
     {{"HKEY_LOCAL_MACHINE\\A", true},
      {"HKEY_LOCAL_MACHINE\\A\\B", true},
      {"HKEY_LOCAL_MACHINE\\A\\B\\C", true},
      {"HKEY_LOCAL_MACHINE\\A\\B\\C\\D", false},
      {"HKEY_LOCAL_MACHINE\\B", false},
      {"HKEY_CURRENT_USER\\A", false}}},
    {"abbreviated roots stored under the full name",
     "[HKCU\\u]\n[HKLM\\m]\n[HKCR\\c]\n[HKU\\s]\n[HKEY_CURRENT_CONFIG\\f]\n",
     {{"HKEY_CURRENT_USER\\u", true},
      {"HKEY_LOCAL_MACHINE\\m", true},
      {"HKEY_CLASSES_ROOT\\c", true},
      {"HKEY_USERS\\s", true},
      {"HKEY_CURRENT_CONFIG\\f", true},
      {"HKCU\\u", true},
      {"HKEY_CURRENT_USER\\m", false}}},
    {"key names without case",
     "[HKEY_CURRENT_USER\\Software\\Acme]\n",
     {{"hkey_current_user\\SOFTWARE\\acme", true}, {"HKEY_CURRENT_USER\\Software\\Acm", false}}},
    {"a deleted key takes its subkeys, not its namesakes",
     "[HKCU\\A\\B\\C]\n[HKCU\\A\\BB]\n[HKCU\\A\\B-]\n[-HKCU\\A\\B]\n",
     {{"HKEY_CURRENT_USER\\A", true},
      {"HKEY_CURRENT_USER\\A\\B", false},
      {"HKEY_CURRENT_USER\\A\\B\\C", false},
      {"HKEY_CURRENT_USER\\A\\BB", true},
      {"HKEY_CURRENT_USER\\A\\B-", true}}},
    {"deletion without case",
     "[HKCU\\Acme\\X]\n[-hkey_current_user\\ACME]\n",
     {{"HKEY_CURRENT_USER\\Acme", false}, {"HKEY_CURRENT_USER\\Acme\\X", false}}},
    {"a key read again after its deletion",
     "[HKCU\\A\\B]\n[-HKCU\\A]\n[HKCU\\A]\n",
     {{"HKEY_CURRENT_USER\\A", true}, {"HKEY_CURRENT_USER\\A\\B", false}}},
    {"deleting a missing key", "[-HKCU\\Nowhere]\n", {{"HKEY_CURRENT_USER\\Nowhere", false}}},
    {"roots always exist",
     "",
     {{"HKEY_CURRENT_USER", true}, {"HKEY_USERS", true}, {"HKEY_NOWHERE", false}, {"HKEY_NOWHERE\\A", false}}},
    {"']' inside a key name", "[HKCU\\A]B]\n", {{"HKEY_CURRENT_USER\\A]B", true}}},
};

TEST(RegFileParse, Keys) {
    for (const KeyCase& c : kKeyCases) {
        for (const Format format : {Format::Ansi, Format::Unicode}) {
            SCOPED_TRACE(std::string(c.Label) + " (" + Name(format) + ")");
            // No line end is passed, so the keys are read with plain '\n'; the value tests cover
            // both kinds.
            const auto image = regfile::Parse(RegFile(format, c.Body), "test.reg");
            for (const auto& [path, exists] : c.Keys) EXPECT_EQ(image.HasKey(path), exists) << path;
        }
    }
}

// --- Malformed files ---------------------------------------------------------

struct MalformedCase {
    const char* Label;
    Format In;
    std::string Body;  // after the header, which is line 1
    int Line;
};

const MalformedCase kMalformedCases[] = {
    {"value line before any key", Format::Both, "\n\"a\"=\"b\"\n", 3},
    {"value line after a deleted key", Format::Both, "[HKCU\\A]\n[-HKCU\\A]\n\"a\"=\"b\"\n", 4},
    {"unknown value type", Format::Both, "[HKCU\\A]\n\"a\"=str:\"x\"\n", 3},
    {"bare word as value", Format::Both, "[HKCU\\A]\n\"a\"=yes\n", 3},
    {"no '=' after the name", Format::Both, "[HKCU\\A]\n\"a\" \"b\"\n", 3},
    {"nothing after '='", Format::Both, "[HKCU\\A]\n\"a\"=\n", 3},
    {"bad hex digit", Format::Both, "[HKCU\\A]\n\"a\"=hex:01,0g\n", 3},
    {"three-digit byte", Format::Both, "[HKCU\\A]\n\"a\"=hex:123\n", 3},
    {"empty byte", Format::Both, "[HKCU\\A]\n\"a\"=hex:01,,02\n", 3},
    {"list ends with ','", Format::Both, "[HKCU\\A]\n\"a\"=hex:01,02,\n", 3},
    {"bad hex digit on a continuation line", Format::Both, "[HKCU\\A]\n\"a\"=hex:01,\\\n  02,\\\n  zz\n", 5},
    {"byte run on across lines", Format::Both, "[HKCU\\A]\n\"a\"=hex:01\\\n  02\n", 4},
    {"continued past the end", Format::Both, "[HKCU\\A]\n\"a\"=hex:01,\\", 3},
    {"'\\' inside a list", Format::Both, "[HKCU\\A]\n\"a\"=hex:01,\\ 02\n", 3},
    {"unterminated string", Format::Both, "[HKCU\\A]\n\"a\"=\"abc\n", 3},
    {"string ends in an escape", Format::Both, "[HKCU\\A]\n\"a\"=\"abc\\\n", 3},
    {"unterminated name", Format::Both, "[HKCU\\A]\n\"abc\n", 3},
    {"unknown escape", Format::Both, "[HKCU\\A]\n\"a\"=\"x\\q\"\n", 3},
    {"text after the string", Format::Both, "[HKCU\\A]\n\"a\"=\"x\" y\n", 3},
    {"text after '-'", Format::Both, "[HKCU\\A]\n\"a\"=-x\n", 3},
    {"dword of nine digits", Format::Both, "[HKCU\\A]\n\"a\"=dword:000000001\n", 3},
    {"dword without digits", Format::Both, "[HKCU\\A]\n\"a\"=dword:\n", 3},
    {"dword with a sign", Format::Both, "[HKCU\\A]\n\"a\"=dword:-1\n", 3},
    {"dword with 0x", Format::Both, "[HKCU\\A]\n\"a\"=dword:0x1\n", 3},
    {"text after the dword", Format::Both, "[HKCU\\A]\n\"a\"=dword:1 2\n", 3},
    {"empty type number", Format::Both, "[HKCU\\A]\n\"a\"=hex():00\n", 3},
    {"bad type number", Format::Both, "[HKCU\\A]\n\"a\"=hex(zz):00\n", 3},
    {"type without ':'", Format::Both, "[HKCU\\A]\n\"a\"=hex(2)00\n", 3},
    {"stray text line", Format::Both, "[HKCU\\A]\nhello\n", 3},
    {"key without ']'", Format::Both, "[HKCU\\A\n", 2},
    {"text after ']'", Format::Both, "[HKCU\\A] x\n", 2},
    {"unknown root", Format::Both, "[HKEY_NOWHERE\\A]\n", 2},
    {"empty key name inside", Format::Both, "[HKCU\\\\A]\n", 2},
    {"empty key name at the end", Format::Both, "[HKCU\\A\\]\n", 2},
    {"leading '\\' in a key line", Format::Both, "[\\HKCU\\A]\n", 2},
    {"empty key path", Format::Both, "[]\n", 2},
    {"empty deleted key path", Format::Both, "[-]\n", 2},
    {"line counted past comments and blanks", Format::Both,
     "; c\n\n[HKCU\\A]\n\"a\"=\"b\"\n\n; \"x\"=bad\n\"c\"=dword:\n", 8},
    // The byte count is known only at the end of the list: the value's first line.
    {"odd UTF-16 text over lines", Format::Unicode, "[HKCU\\A]\n\"a\"=hex(2):41,00,\\\n  42\n", 3},
    {"odd UTF-16 hex(1)", Format::Unicode, "[HKCU\\A]\n\"a\"=hex(1):41\n", 3},
    {"odd UTF-16 hex(7)", Format::Unicode, "[HKCU\\A]\n\"a\"=hex(7):00,00,00\n", 3},
};

// Passes only if a ParseError with this line is thrown. A parse that succeeds adds a failure
// without ending the test, so the remaining cases still run; an exception of another type is not
// caught here.
void ExpectParseError(const std::vector<std::uint8_t>& bytes, int line) {
    try {
        // The bytes are passed directly and no file is opened; the name serves just to appear in
        // the message.
        regfile::Parse(bytes, "bad.reg");
        ADD_FAILURE() << "parsed without error: " << Hex(Text(bytes));
    } catch (const regfile::ParseError& e) {
        EXPECT_EQ(e.Line(), line) << e.what() << "\nfile: " << Hex(Text(bytes));
        EXPECT_EQ(std::string(e.what()).rfind("bad.reg:" + std::to_string(line) + ": ", 0), 0u) << e.what();
    }
}

TEST(RegFileParse, MalformedLines) {
    for (const MalformedCase& c : kMalformedCases) {
        for (const Format format : Expand(c.In)) {
            for (const char* lineEnd : {"\n", "\r\n"}) {
                SCOPED_TRACE(std::string(c.Label) + " (" + Name(format) + (lineEnd[1] ? ", CRLF)" : ", LF)"));
                ExpectParseError(RegFile(format, c.Body, lineEnd), c.Line);
            }
        }
    }
}

// The same text reads well as ANSI but not as UTF-16: the odd count is a
// property of the 5.00 form only.
TEST(RegFileParse, OddTextBytesAreFineInAnsi) {
    // One byte, 41, is half a UTF-16 unit but a complete ANSI character, so it is kept as it
    // stands, with no NUL added.
    const auto image = regfile::Parse(RegFile(Format::Ansi, "[HKCU\\A]\n\"a\"=hex(2):41\n"), "test.reg");
    const regfile::Value* value = image.FindValue("HKEY_CURRENT_USER\\A", "a");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(Hex(Text(value->Data)), "41");
}

// `a` is taken by value because it is extended and returned; the caller's vector stays as it was.
std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(RegFileParse, MalformedFiles) {
    // Has no line end, so that each case can add its own.
    const std::string v5 = "Windows Registry Editor Version 5.00";
    const struct {
        const char* Label;
        std::vector<std::uint8_t> Bytes;
        int Line;
    } cases[] = {
        {"empty file", {}, 1},
        {"unknown header", Bytes("REGEDIT5\r\n"), 1},
        {"5.00 header in an ANSI file", Bytes(v5 + "\r\n[HKCU\\A]\r\n"), 1},
        {"REGEDIT4 header in UTF-16", Utf16File("REGEDIT4\r\n[HKCU\\A]\r\n"), 1},
        {"big-endian BOM", Concat({0xFE, 0xFF}, Bytes(std::string("\0W", 2))), 1},
        {"BOM alone", {0xFF, 0xFE}, 1},
        {"UTF-8 BOM", Concat({0xEF, 0xBB, 0xBF}, Bytes("REGEDIT4\r\n")), 1},
        {"key instead of a header", Bytes("[HKCU\\A]\r\n"), 1},
        {"text before the header", Bytes("; x\r\nREGEDIT4\r\n"), 1},
        {"truncated UTF-16 after the last line end", Concat(Utf16File(v5 + "\r\n[HKCU\\A]\r\n\"a\"=\"b\"\r\n"), {'x'}),
         4},
        {"truncated UTF-16 mid-line", Concat(Utf16File(v5 + "\r\n[HKCU\\A]\r\n\"a\"=\"b"), {'\"'}), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        // Inside the struct Bytes is the member holding the file; in the initializers above the
        // same name still means the helper function.
        ExpectParseError(c.Bytes, c.Line);
    }
}

// --- ReadRegStringDef end to end ---------------------------------------------

constexpr const char* kDefault = "<default>";

// One read through ReadRegStringDef, from root and key to the text returned. Unlike the parsed
// data above, the result has no terminating NUL and stops at the first one inside the data.
struct ReadCase {
    const char* Label;
    platform::RegKey Root;
    // May begin with a backslash, which the read drops: "\Software\Wrenfold" and
    // "Software\Wrenfold" give the same text.
    std::string Key;
    // Empty asks for the key's unnamed value.
    std::string Name;
    // kDefault stands for a key or value that is not there. An empty text is a different result:
    // the value exists but holds no data, and then even a binary or dword type reads as "" instead
    // of raising.
    std::string Expected;
};

// Both fixtures hold the same values: regedit4.reg as ANSI, regedit5.reg as UTF-16.
const ReadCase kReadCases[] = {
    {"text", platform::kHKeyCurrentUser, "Software\\Wrenfold", "Greeting", "hello"},
    {"leading '\\' dropped", platform::kHKeyCurrentUser, "\\Software\\Wrenfold", "Greeting", "hello"},
    {"names without case", platform::kHKeyCurrentUser, "SOFTWARE\\wrenfold", "GREETING", "hello"},
    {"unnamed value", platform::kHKeyCurrentUser, "Software\\Wrenfold", "", "unnamed"},
    {"escaped text", platform::kHKeyCurrentUser, "Software\\Wrenfold", "Quoted", "say \"hi\" C:\\dir"},
    {"expand text unexpanded", platform::kHKeyCurrentUser, "Software\\Wrenfold", "Expand", "%SystemRoot%\\x"},
    {"text without its NUL", platform::kHKeyCurrentUser, "Software\\Wrenfold", "NoNul", "ABC"},
    {"cut at an embedded NUL", platform::kHKeyCurrentUser, "Software\\Wrenfold", "EmbeddedNul", "left"},
    {"empty REG_SZ", platform::kHKeyCurrentUser, "Software\\Wrenfold", "EmptySz", ""},
    {"empty REG_EXPAND_SZ", platform::kHKeyCurrentUser, "Software\\Wrenfold", "EmptyExpand", ""},
    {"empty REG_BINARY", platform::kHKeyCurrentUser, "Software\\Wrenfold", "EmptyBinary", ""},
    {"empty REG_MULTI_SZ", platform::kHKeyCurrentUser, "Software\\Wrenfold", "EmptyMulti", ""},
    {"empty REG_NONE", platform::kHKeyCurrentUser, "Software\\Wrenfold", "EmptyNone", ""},
    {"empty REG_DWORD", platform::kHKeyCurrentUser, "Software\\Wrenfold", "EmptyDword", ""},
    {"cp1252 text", platform::kHKeyCurrentUser, "Software\\Wrenfold", "Accents", "caf\xE9 \x80"},
    {"missing value", platform::kHKeyCurrentUser, "Software\\Wrenfold", "Nope", kDefault},
    {"deleted value", platform::kHKeyCurrentUser, "Software\\Wrenfold", "Removed", kDefault},
    {"missing key", platform::kHKeyCurrentUser, "Software\\Nowhere", "Greeting", kDefault},
    {"deleted key", platform::kHKeyCurrentUser, "Software\\Wrenfold\\Gone", "Value", kDefault},
    {"ancestor key without the value", platform::kHKeyCurrentUser, "Software", "Greeting", kDefault},
    {"key under another root", platform::kHKeyCurrentUser, "SOFTWARE\\Qualcomm\\Eudora\\CommandLine", "Current",
     kDefault},
    {"key under HKLM", platform::kHKeyLocalMachine, "SOFTWARE\\Qualcomm\\Eudora\\CommandLine", "Current",
     "C:\\Eudora\\Eudora.exe C:\\Mail"},
};

// Values that exist, hold data and are not text must raise, not fall back to the default. "100%s
// sure" shows that the name is put into the message as it is and never used as a format string.
const struct {
    const char* Name;
    const char* Message;
} kNotText[] = {
    {"Count", "Invalid data type for 'Count'"},
    {"100%s sure", "Invalid data type for '100%s sure'"},
    {"Multi", "Invalid data type for 'Multi'"},
    {"Blob", "Invalid data type for 'Blob'"},
};

// Each test names its own registry file and puts the previous one back.
class RegistryFile : public ::testing::Test {
protected:
    // Tests switch files within one process, so this works only as long as the registry reader
    // follows a change of the variable between reads.
    static void Use(const std::string& fixture) {
        testing_support::SetEnv(kVariable, testing_support::FixturesDir() + "/registry/" + fixture);
    }
    // Supplies the same default each time, so a result equal to kDefault means that nothing was
    // found.
    static std::string Read(platform::RegKey root, const std::string& key, const std::string& name) {
        return ReadRegStringDef(root, key, name, kDefault);
    }
    static constexpr const char* kVariable = "WRENFOLD_REGISTRY_FILE";

private:
    // A member rather than a call in the test body, so the previous setting comes back even when a
    // failed ASSERT leaves the test early. kVariable can be used here because it is a static
    // constant.
    testing_support::ScopedEnv Saved_{kVariable, std::nullopt};
};

// The parameter is a fixture's file name. Each test runs once per file, which holds the ANSI and
// UTF-16 forms to the same results.
class ReadRegStringDefFrom : public RegistryFile, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReadRegStringDefFrom, Text) {
    Use(GetParam());
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.Label);
        // Hex on both sides makes a stray NUL or a wrong cp1252 byte visible in the failure text.
        EXPECT_EQ(Hex(Read(c.Root, c.Key, c.Name)), Hex(c.Expected)) << c.Key << " / " << c.Name;
    }
}

TEST_P(ReadRegStringDefFrom, NotText) {
    Use(GetParam());
    for (const auto& c : kNotText) {
        SCOPED_TRACE(c.Name);
        // Read's result is dropped, since only the exception's message counts. Comparing the whole
        // message also checks that the right value is named.
        EXPECT_EQ(testing_support::MessageOf<Exception>(
                      [&] { Read(platform::kHKeyCurrentUser, "Software\\Wrenfold", c.Name); }),
                  c.Message);
    }
}

// Test names may not contain a dot, so the extension is cut: "regedit4.reg" becomes "regedit4".
// Eight characters are just enough to keep the two names distinct.
INSTANTIATE_TEST_SUITE_P(Fixtures, ReadRegStringDefFrom, ::testing::Values("regedit4.reg", "regedit5.reg"),
                         [](const auto& info) { return std::string(info.param).substr(0, 8); });

// Uses the UTF-16 fixture alone, since an ANSI file has no way to hold a character outside its
// code page. The capital omega becomes '?', and the remaining letters follow unchanged.
TEST_F(RegistryFile, NonCp1252TextFromUnicodeFile) {
    Use("regedit5.reg");
    EXPECT_EQ(Read(platform::kHKeyCurrentUser, "Software\\Wrenfold", "Greek"), "?mega");
}

// The value is there, but its data cannot be had in the size asked: a
// failure that names the value, with the key closed all the same.
TEST_F(RegistryFile, DataThatCannotBeReadRaisesAndClosesTheKey) {
    Use("regedit4.reg");
    // Must be alive while Read runs, and is declared before it for that reason; the counters are
    // read from it afterwards.
    testing_support::FailingRegistryDataRead fault;
    EXPECT_EQ(testing_support::MessageOf<Exception>(
                  [] { Read(platform::kHKeyCurrentUser, "Software\\Wrenfold", "Greeting"); }),
              "Failed to get data for 'Greeting'");
    // One attempt and no retry: the failed read goes straight to the exception.
    EXPECT_EQ(fault.DataReads(), 1);
    // Exactly one close for the one key opened, so the exception neither leaks the key nor closes
    // it twice.
    EXPECT_EQ(fault.KeysClosed(), 1);
}

// A file that cannot be read as an export opens no key: the read gives the
// default, as for any other key that cannot be opened, and raises nothing.
TEST_F(RegistryFile, AMalformedFileOpensNoKey) {
    testing_support::TempDir dir;
    const std::string file = dir.Join("broken.reg");
    testing_support::WriteFile(file, "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Wrenfold]\n\"Greeting\"=\"hello\n");
    testing_support::SetEnv(kVariable, file);
    std::string value;
    // Read runs inside the macro and assigns outside it, so an exception is reported as a failure
    // and the value can still be compared below.
    EXPECT_NO_THROW(value = Read(platform::kHKeyCurrentUser, "Software\\Wrenfold", "Greeting"));
    EXPECT_EQ(value, kDefault);
    // The open says why: the store cannot be read.
    platform::RegKey key = 1;
    EXPECT_EQ(platform::OpenRegistryKey(platform::kHKeyCurrentUser, "Software\\Wrenfold", 9, &key),
              platform::kErrorBadDb);
    // The key started as 1, so a zero here shows that the failed open wrote to it and left no
    // handle behind.
    EXPECT_EQ(key, 0u);
}

TEST_F(RegistryFile, WithoutAFileEveryKeyIsMissing) {
    // Null stands for the unset variable. It needs the cast because a braced list in a for loop
    // must have a single element type, and a bare nullptr differs from the two literals. The other
    // settings are an empty path and a path to no file.
    for (const char* setting : {static_cast<const char*>(nullptr), "", "/nonexistent/registry.reg"}) {
        SCOPED_TRACE(setting != nullptr ? setting : "(unset)");
        if (setting != nullptr) {
            ::setenv(kVariable, setting, 1);  // the empty value too, which SetEnv would not set
        } else {
            testing_support::UnsetEnv(kVariable);
        }
        EXPECT_EQ(Read(platform::kHKeyCurrentUser, "Software\\Wrenfold", "Greeting"), kDefault);
        // In a parsed file the roots always exist, but with no file even the root's own unnamed
        // value reads as the default.
        EXPECT_EQ(Read(platform::kHKeyCurrentUser, "", ""), kDefault);
        EXPECT_EQ(Read(platform::kHKeyLocalMachine, "SOFTWARE\\Qualcomm\\Eudora\\CommandLine", "Current"), kDefault);
    }
}

}  // namespace
}  // namespace wrenfold
