// wrenfold-iconv -t T//TRANSLIT against glibc's iconv in the C.UTF-8
// locale, whose behaviour its replacements were taken from: every Unicode
// scalar value, one a line, to each standard single-byte charset, byte for
// byte. Skipped where the locale is missing, or glibc is another version
// than the one the replacements came from.
#include <gnu/libc-version.h>
#include <iconv.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "tool_run.h"
#include "translit.h"

namespace wrenfold {
namespace {

using testing_support::TempDir;

// glibc's iconv over the whole text in the C.UTF-8 locale; empty where it
// refuses it.
std::string GlibcTranslit(const std::string& target, const std::string& text) {
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const iconv_t cd = iconv_open((target + "//TRANSLIT").c_str(), "UTF-8");
    std::string out;
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        out.assign(text.size() * 4 + 64, '\0');
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        char* at = out.data();
        std::size_t outLeft = out.size();
        const std::size_t rc = iconv(cd, &in, &inLeft, &at, &outLeft);
        iconv(cd, nullptr, nullptr, &at, &outLeft);
        iconv_close(cd);
        out.resize(rc == static_cast<std::size_t>(-1) && errno != EILSEQ ? 0 : out.size() - outLeft);
    }
    std::setlocale(LC_CTYPE, previous.c_str());
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Utf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

TEST(IconvTranslit, EveryScalarValueAsGlibcReplacesIt) {
    if (std::string(gnu_get_libc_version()) != conv::TranslitSource()) {
        GTEST_SKIP() << "glibc " << gnu_get_libc_version() << ", the replacements are glibc " << conv::TranslitSource()
                     << "'s";
    }
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (utf8 == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    freelocale(utf8);
    std::vector<char32_t> points;
    std::string text;
    for (char32_t cp = 1; cp <= 0x10FFFF; ++cp) {
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == '\n') continue;
        points.push_back(cp);
        text += Utf8(cp) + "\n";
    }
    TempDir dir;
    testing_support::WriteFile(dir.Join("all.txt"), text);
    const struct {
        const char* Ours;
        const char* Glibc;
    } kTargets[] = {
        {"us-ascii", "ANSI_X3.4-1968"}, {"iso-8859-1", "ISO-8859-1"},   {"iso-8859-2", "ISO-8859-2"},
        {"iso-8859-3", "ISO-8859-3"},   {"iso-8859-4", "ISO-8859-4"},   {"iso-8859-5", "ISO-8859-5"},
        {"iso-8859-6", "ISO-8859-6"},   {"iso-8859-7", "ISO-8859-7"},   {"iso-8859-8", "ISO-8859-8"},
        {"iso-8859-9", "ISO-8859-9"},   {"iso-8859-10", "ISO-8859-10"}, {"iso-8859-11", "ISO-8859-11"},
        {"iso-8859-13", "ISO-8859-13"}, {"iso-8859-14", "ISO-8859-14"}, {"iso-8859-15", "ISO-8859-15"},
        {"iso-8859-16", "ISO-8859-16"}, {"windows-1250", "CP1250"},
    };
    for (const auto& target : kTargets) {
        const std::string expected = GlibcTranslit(target.Glibc, text);
        ASSERT_FALSE(expected.empty()) << "glibc's iconv to " << target.Glibc << "//TRANSLIT";
        const testing_support::ToolResult ours = testing_support::RunTool(
            "wrenfold-iconv", {"-f", "UTF-8", "-t", std::string(target.Ours) + "//TRANSLIT", "all.txt"}, "",
            dir.Path());
        EXPECT_EQ(ours.Status, 0) << target.Ours << ": " << ours.Err;
        EXPECT_EQ(ours.Err, "") << target.Ours;
        if (ours.Out == expected) continue;
        const std::vector<std::string> theirs = Lines(expected);
        const std::vector<std::string> mine = Lines(ours.Out);
        ASSERT_EQ(mine.size(), theirs.size()) << target.Ours << ": lines";
        int shown = 0;
        for (std::size_t i = 0; i < mine.size() && shown < 10; ++i) {
            if (mine[i] == theirs[i]) continue;
            ++shown;
            ADD_FAILURE() << target.Ours << ": U+" << std::hex << static_cast<unsigned>(points[i]) << " gives "
                          << testing_support::Hex(mine[i]) << ", glibc's " << testing_support::Hex(theirs[i]);
        }
    }
}

}  // namespace
}  // namespace wrenfold
