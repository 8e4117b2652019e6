// The UTF-7 codec against glibc iconv's UTF-7, on generated BMP texts
// without surrogates and without U+0000 (which the reader drops by design):
// iconv decodes the writer's bytes, and the reader decodes iconv's bytes, to
// the same text.
//
// One difference is expected and checked rather than skipped: the writer
// ends a run whose last group holds two bytes (a run of 3m+1 units) with
// four characters, the last one all zero bits ("+AOkA-" for U+00E9, where
// iconv writes "+AOk-"). iconv rejects that ending at the byte after it,
// with the run's units already decoded. So the writer's bytes are decoded
// with iconv restarted behind each rejection, and the rejections must fall
// exactly where such runs end and nowhere else. iconv's own bytes hold
// nothing that the reader's deviations touch.
#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "charset/utf7.h"
#include "charset/utf7_steps.h"
#include "charset_test_support.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::Hex;
using testing_support::HexUnits;

// A rejection by iconv: how many units it had decoded before it, and the
// byte it stopped at.
struct Rejection {
    std::size_t UnitsBefore;
    char Byte;
    bool operator==(const Rejection&) const = default;
};

std::string Describe(const std::vector<Rejection>& rejections) {
    std::string out;
    for (const Rejection& r : rejections) {
        out += "[after " + std::to_string(r.UnitsBefore) + " units at " + Hex(std::string(1, r.Byte)) + "]";
    }
    return out.empty() ? "none" : out;
}

class Iconv {
public:
    Iconv(const char* to, const char* from) : Cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (Ok()) iconv_close(Cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool Ok() const { return Cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Cd() const { return Cd_; }

private:
    iconv_t Cd_;
};

std::u16string UnitsOfLe(const std::vector<char>& bytes, std::size_t count) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        units +=
            static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) | static_cast<std::uint8_t>(bytes[i + 1]) << 8);
    }
    return units;
}

struct PeerDecoding {
    std::u16string Units;
    std::vector<Rejection> Rejections;
    std::string Trouble;  // anything but EILSEQ
};

// UTF-7 through iconv. After a rejection its state is reset and decoding
// goes on at the byte it stopped at, past it when that is the "-" that
// closed the run.
PeerDecoding DecodeWithIconv(const std::string& bytes) {
    PeerDecoding result;
    const Iconv conv("UTF-16LE", "UTF-7");
    if (!conv.Ok()) {
        result.Trouble = std::string("iconv_open: ") + std::strerror(errno);
        return result;
    }
    std::vector<char> input(bytes.begin(), bytes.end());
    std::vector<char> output(2 * bytes.size() + 16);
    std::size_t at = 0;
    for (;;) {
        char* in = input.data() + at;
        std::size_t inLeft = input.size() - at;
        char* out = output.data();
        std::size_t outLeft = output.size();
        const std::size_t status = iconv(conv.Cd(), &in, &inLeft, &out, &outLeft);
        const int error = errno;
        result.Units += UnitsOfLe(output, output.size() - outLeft);
        at = static_cast<std::size_t>(in - input.data());
        if (status != static_cast<std::size_t>(-1)) break;
        if (error != EILSEQ || at >= input.size()) {
            result.Trouble = std::string("iconv: ") + std::strerror(error) + " at byte " + std::to_string(at);
            return result;
        }
        result.Rejections.push_back({result.Units.size(), input[at]});
        iconv(conv.Cd(), nullptr, nullptr, nullptr, nullptr);
        if (input[at] == '-') ++at;
    }
    char* out = output.data();
    std::size_t outLeft = output.size();
    if (iconv(conv.Cd(), nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        result.Trouble = std::string("iconv at the end: ") + std::strerror(errno);
    }
    result.Units += UnitsOfLe(output, output.size() - outLeft);
    return result;
}

// The text in UTF-7 as iconv writes it; empty `trouble` when it could.
std::string EncodeWithIconv(const std::u16string& text, std::string& trouble) {
    const Iconv conv("UTF-7", "UTF-16LE");
    if (!conv.Ok()) {
        trouble = std::string("iconv_open: ") + std::strerror(errno);
        return "";
    }
    std::vector<char> input;
    for (const char16_t unit : text) {
        input.push_back(static_cast<char>(unit & 0xFF));
        input.push_back(static_cast<char>(unit >> 8));
    }
    std::vector<char> output(8 * text.size() + 16);
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    if (iconv(conv.Cd(), &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) ||
        iconv(conv.Cd(), nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        trouble = std::string("iconv: ") + std::strerror(errno);
    }
    return std::string(output.data(), output.size() - outLeft);
}

std::string WriteWithWriter(const std::u16string& text) {
    TUTF7Writer writer;
    return testing_support::WriteAll(writer, text);
}

// Every unit that the reader gives, without the reads that give none; a
// failure ends it with "!" and the message.
std::u16string ReadWithReader(const std::string& bytes, std::string& failure) {
    TUTF7Reader reader;
    reader.AttachStream(testing_support::NewStreamOf(bytes), true);
    std::u16string units;
    while (!reader.AtEnd()) {
        try {
            const char16_t unit = reader.ReadChar();
            if (unit != 0) units += unit;
        } catch (const Exception& e) {
            failure = "!" + e.Message();
            break;
        }
    }
    return units;
}

// The direct characters of RFC 2152's first set and the white space that
// the writer writes as themselves; "+" outside a run is "+-".
bool IsWrittenDirect(char16_t unit) {
    static const std::u16string kDirect =
        u"\t\n\r '().:?-/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    return kDirect.find(unit) != std::u16string::npos;
}

// Where iconv must reject the writer's bytes: behind every run of 3m+1
// units. A run is closed by a direct character, by "-" before one that
// could be read as base64, or by the "-" of the final Flush.
std::vector<Rejection> ExpectedRejections(const std::u16string& text) {
    static const std::u16string kClosedWithoutDash = u"\t\n\r '().:?";
    std::vector<Rejection> rejections;
    bool inRun = false;
    std::size_t runLength = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (IsWrittenDirect(unit)) {
            if (inRun && runLength % 3 == 1) {
                const bool noDash = kClosedWithoutDash.find(unit) != std::u16string::npos;
                rejections.push_back({i, noDash ? static_cast<char>(unit) : '-'});
            }
            inRun = false;
        } else if (unit == u'+' && !inRun) {
            continue;
        } else {
            if (!inRun) runLength = 0;
            inRun = true;
            ++runLength;
        }
    }
    if (inRun && runLength % 3 == 1) rejections.push_back({text.size(), '-'});
    return rejections;
}

// --- The texts ------------------------------------------------------------------

class TextGenerator {
public:
    explicit TextGenerator(std::uint32_t seed) : State_(seed * 2654435761u + 0x9E3779B9u) {}

    std::uint32_t Next() {
        State_ ^= State_ << 13;
        State_ ^= State_ >> 17;
        State_ ^= State_ << 5;
        return State_;
    }
    std::uint32_t Below(std::uint32_t n) { return Next() % n; }

    // Some mostly ASCII, some mostly foreign, so that runs of every length
    // and every ending occur.
    std::u16string Text() {
        static const std::u16string kAsciiSpecials = u"\t\n\r '().:?-/+!\"#$%&*;<=>@[]^_`{|}\\~,";
        std::u16string text;
        const std::uint32_t length = Below(48);
        const std::uint32_t foreignShare = Below(11);  // in tenths
        for (std::uint32_t i = 0; i < length; ++i) {
            if (Below(10) < foreignShare) {
                text += Foreign();
            } else if (Below(3) == 0) {
                text += kAsciiSpecials[Below(static_cast<std::uint32_t>(kAsciiSpecials.size()))];
            } else if (Below(12) == 0) {
                // The control characters, and DEL.
                const std::uint32_t c = 1 + Below(32);
                text += static_cast<char16_t>(c == 32 ? 127 : c);
            } else {
                static const std::u16string kAlnum = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
                text += kAlnum[Below(static_cast<std::uint32_t>(kAlnum.size()))];
            }
        }
        return text;
    }

private:
    char16_t Foreign() {
        struct Range {
            std::uint32_t First;
            std::uint32_t Last;
        };
        static const Range kRanges[] = {
            {0x0080, 0x024F},  // Latin-1 and Latin Extended
            {0x0370, 0x04FF},  // Greek and Cyrillic
            {0x3040, 0x30FF},  // kana
            {0x4E00, 0x9FFF},  // CJK
            {0xAC00, 0xD7A3},  // Hangul
            {0xE000, 0xFFFD},  // private use to the specials, no surrogates
        };
        const Range& r = kRanges[Below(sizeof kRanges / sizeof kRanges[0])];
        return static_cast<char16_t>(r.First + Below(r.Last - r.First + 1));
    }

    std::uint32_t State_;
};

std::vector<std::u16string> PeerTexts() {
    std::vector<std::u16string> texts = {
        u"Hi Mom -\u263A-!",
        u"A\u2262\u0391.",
        u"\u65E5\u672C\u8A9E",
        u"\u00E9",
        u"\u00E9.\u00E9 \u00E9a\u00E9-\u00E9/\u00E9+\u00E9",
        u"a+b,c~!",
        u"\u0100\u00E9\u00E9\u00E9\u00E9",
    };
    for (std::uint32_t seed = 1; seed <= 400; ++seed) texts.push_back(TextGenerator(seed).Text());
    return texts;
}

// --- Tests ------------------------------------------------------------------------

TEST(Utf7VersusIconv, IconvDecodesTheWritersBytesRejectingOnlyTheFourCharacterEnding) {
    std::size_t withRejection = 0;
    std::size_t without = 0;
    const std::vector<std::u16string> texts = PeerTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::u16string& text = texts[i];
        const std::string bytes = WriteWithWriter(text);
        SCOPED_TRACE("text " + std::to_string(i) + ": " + HexUnits(text) + "\n  written: " + Hex(bytes));
        const PeerDecoding peer = DecodeWithIconv(bytes);
        ASSERT_EQ(peer.Trouble, "");
        EXPECT_EQ(HexUnits(peer.Units), HexUnits(text));
        const std::vector<Rejection> expected = ExpectedRejections(text);
        EXPECT_EQ(Describe(peer.Rejections), Describe(expected));
        (expected.empty() ? without : withRejection) += 1;
    }
    // Both kinds of text came up often enough to mean something.
    EXPECT_GE(withRejection, 50u);
    EXPECT_GE(without, 50u);
}

TEST(Utf7VersusIconv, TheReaderDecodesIconvsBytes) {
    const std::vector<std::u16string> texts = PeerTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::u16string& text = texts[i];
        std::string trouble;
        const std::string bytes = EncodeWithIconv(text, trouble);
        SCOPED_TRACE("text " + std::to_string(i) + ": " + HexUnits(text) + "\n  iconv: " + Hex(bytes));
        ASSERT_EQ(trouble, "");
        std::string failure;
        const std::u16string units = ReadWithReader(bytes, failure);
        EXPECT_EQ(failure, "");
        EXPECT_EQ(HexUnits(units), HexUnits(text));
    }
}

// What glibc does with the endings in question, so that the expectations
// above rest on observed behaviour.
struct PeerFactCase {
    const char* Name;
    std::string Bytes;
    std::u16string Units;
    std::vector<Rejection> Rejections;
};

void PrintTo(const PeerFactCase& c, std::ostream* os) { *os << c.Name << ": " << Hex(c.Bytes); }

class Utf7IconvFacts : public ::testing::TestWithParam<PeerFactCase> {};

TEST_P(Utf7IconvFacts, AreAsObserved) {
    const PeerFactCase& c = GetParam();
    const PeerDecoding peer = DecodeWithIconv(c.Bytes);
    ASSERT_EQ(peer.Trouble, "");
    EXPECT_EQ(HexUnits(peer.Units), HexUnits(c.Units));
    EXPECT_EQ(Describe(peer.Rejections), Describe(c.Rejections));
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf7IconvFacts,
                         ::testing::Values(
                             // The writer's ending: eight zero bits left over, one character too many.
                             PeerFactCase{"FourCharacterEndingRejected", "+AOkA-", u"\u00E9", {{1, '-'}}},
                             PeerFactCase{"FourCharacterEndingRejectedAtADot", "+AOkA.", u"\u00E9.", {{1, '.'}}},
                             PeerFactCase{"ThreeCharacterEndingAccepted", "+AOk-", u"\u00E9", {}},
                             // A lone byte's two characters leave four zero bits: accepted.
                             PeerFactCase{"TwoCharacterEndingAccepted", "+AOkA6Q-", u"\u00E9\u00E9", {}},
                             // At the very end of the input iconv does not look at the bits left over.
                             PeerFactCase{"FourCharacterEndingAtTheEndAccepted", "+AOkA", u"\u00E9", {}},
                             // Ten zero bits: both iconv and the reader reject it.
                             PeerFactCase{"TenZeroBitsRejected", "+AGEAYQA-", u"aa", {{2, '-'}}}),
                         [](const ::testing::TestParamInfo<PeerFactCase>& info) {
                             return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace wrenfold
