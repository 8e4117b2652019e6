// The base64 coders' inner loops in every form this processor has. The
// decoder's stops before the first quantum with anything but alphabet
// characters, passes over line breaks between quanta where asked, and gives
// the bytes that were encoded; each form's output room exactly what the
// contract allows, its input followed by more characters. The encoder's
// gives what RFC 4648's alphabet and the line rules give, recomputed here
// bit by bit, for every length and every column a piece may begin at, into
// room of exactly that size.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernels/kernel_test_support.h"
#include "mime/base64.h"
#include "mime/kernels/base64/base64.h"

namespace wrenfold::kernel_tests {
namespace {

using mime::kernels::TAdvance;
using testing_support::MailLikeBytes;
using TDecodeCase = TFormCase<mime::kernels::TDecodeBase64>;

class Base64Decode : public ::testing::TestWithParam<TDecodeCase> {};

// The form on `input`, followed by alphabet characters, into the room of
// (end - in) / 4 * 3 bytes that a form may write: the bytes it took.
std::size_t Decode(const TDecodeCase& form, const std::string& input, bool lineBreaks, std::string& written) {
    const TPrefix in(input, "QUJD");
    TRoom out(input.size() / 4 * 3);
    const TAdvance advance = form.Function(in.Begin(), in.End(), out.Begin(), lineBreaks);
    EXPECT_TRUE(out.GuardsKept()) << form.Name << " " << Hex(input);
    EXPECT_LE(advance.In, in.End()) << form.Name << " " << Hex(input);
    written = Text(out.Begin(), advance.Out);
    return static_cast<std::size_t>(advance.In - in.Begin());
}

TEST_P(Base64Decode, StopsBeforeTheFirstQuantumWithAnythingElse) {
    const std::string data = MailLikeBytes(300);
    const std::string valid = mime::Base64Encode(data, mime::TBase64Lines::None);
    for (const char bad : {'=', '\r', ' ', '-', '\x80', '\0'}) {
        for (const std::size_t at :
             {std::size_t{0}, std::size_t{5}, std::size_t{37}, std::size_t{255}, std::size_t{399}}) {
            std::string input = valid;
            input[at] = bad;
            SCOPED_TRACE(GetParam().Name + ", byte " + Hex(std::string(1, bad)) + " at " + std::to_string(at));
            std::string written;
            const std::size_t taken = Decode(GetParam(), input, false, written);
            EXPECT_EQ(taken, at / 4 * 4);
            EXPECT_EQ(Hex(written), Hex(data.substr(0, at / 4 * 3)));
        }
    }
    // Every length of valid text: all of its whole quanta.
    for (std::size_t length = 0; length <= 200; ++length) {
        std::string written;
        const std::size_t taken = Decode(GetParam(), valid.substr(0, length), false, written);
        EXPECT_EQ(taken, length / 4 * 4) << length;
        EXPECT_EQ(Hex(written), Hex(data.substr(0, length / 4 * 3))) << length;
    }
}

// MIME lines of 76 characters and CRLF, a bad character anywhere in a line.
TEST_P(Base64Decode, PassesOverLineBreaksBetweenQuanta) {
    const std::string data = MailLikeBytes(57 * 7 + 20);
    const std::string lines = mime::Base64Encode(data);
    for (const char bad : {'=', ' ', '*'}) {
        for (std::size_t at = 0; at < lines.size() - 2; at += 7) {
            const std::size_t line = at / 78, column = at % 78;
            if (column >= 76) continue;
            std::string input = lines;
            input[at] = bad;
            SCOPED_TRACE(GetParam().Name + ", byte " + Hex(std::string(1, bad)) + " at " + std::to_string(at));
            std::string written;
            const std::size_t taken = Decode(GetParam(), input, true, written);
            const std::size_t quanta = (line * 76 + column / 4 * 4) / 4;
            EXPECT_EQ(taken, line * 78 + column / 4 * 4);
            EXPECT_EQ(Hex(written), Hex(data.substr(0, quanta * 3)));
        }
    }
    // Nothing bad: all of it, but for the last quantum's padding.
    std::string written;
    Decode(GetParam(), lines, true, written);
    EXPECT_EQ(Hex(written), Hex(data.substr(0, data.size() / 3 * 3)));
}

// Lines of several lengths and breaks, each with a fault at every place of
// its first blocks, and each cut at every length: the form stops where the
// scalar form stops and writes what it writes.
TEST_P(Base64Decode, AgreesWithTheScalarFormAtEveryFaultAndEveryEnd) {
    const std::string data = MailLikeBytes(480);
    const std::string run = mime::Base64Encode(data, mime::TBase64Lines::None);
    auto broken = [&](std::size_t every, const char* lineBreak) {
        std::string text;
        for (std::size_t at = 0; at < run.size(); at += every) text += run.substr(at, every) + lineBreak;
        return text;
    };
    const std::string inputs[] = {run,
                                  broken(76, "\r\n"),
                                  broken(76, "\n"),
                                  broken(64, "\r\n"),
                                  broken(8, "\n"),
                                  broken(4, "\r\n\r\n"),
                                  broken(30, "\r\n")};
    auto check = [&](const std::string& input, bool lineBreaks) {
        std::string scalarOut, formOut;
        const TDecodeCase scalar{"scalar", cpu::TInstructionSet::Scalar, mime::kernels::DecodeBase64QuantaScalar};
        const std::size_t expected = Decode(scalar, input, lineBreaks, scalarOut);
        const std::size_t taken = Decode(GetParam(), input, lineBreaks, formOut);
        if (taken == expected && formOut == scalarOut) return true;
        ADD_FAILURE() << GetParam().Name << (lineBreaks ? " with" : " without") << " line breaks, " << Hex(input)
                      << ": took " << taken << ", the scalar form " << expected;
        return false;
    };
    for (const std::string& lines : inputs) {
        for (const bool lineBreaks : {false, true}) {
            for (const char bad : {'=', '\r', '\n', ' ', '*', '\x80', '\xFF'}) {
                for (std::size_t at = 0; at < 400; ++at) {
                    std::string input = lines;
                    input[at] = bad;
                    if (!check(input, lineBreaks)) return;
                }
            }
            for (std::size_t length = 0; length <= lines.size(); ++length) {
                if (!check(lines.substr(0, length), lineBreaks)) return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, Base64Decode, ::testing::ValuesIn(FormCases(mime::kernels::kDecodeBase64)),
                         FormCaseName());

using mime::kernels::TEncodeLines;
using TEncodeCase = TFormCase<mime::kernels::TEncodeBase64>;

class Base64Encode : public ::testing::TestWithParam<TEncodeCase> {};

// The groups of `data` as characters, a break before each group that
// would make a line longer than its columns: where the output of each
// number of groups ends, and the column after it.
struct TExpected {
    std::string Text;
    std::vector<std::size_t> EndOf;
    std::vector<std::size_t> ColumnAfter;
};

TExpected ExpectedGroups(const std::string& data, TEncodeLines lines) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    TExpected expected{"", {0}, {lines.Column}};
    for (std::size_t i = 0; i + 3 <= data.size(); i += 3) {
        if (lines.Columns != 0 && lines.Column == lines.Columns) {
            expected.Text += lines.Crlf ? "\r\n" : "\n";
            lines.Column = 0;
        }
        for (int c = 0; c < 4; ++c) {
            int value = 0;
            for (int bit = 0; bit < 6; ++bit) {
                const int at = 6 * c + bit;
                value = value << 1 | (static_cast<unsigned char>(data[i + at / 8]) >> (7 - at % 8) & 1);
            }
            expected.Text += kAlphabet[value];
        }
        if (lines.Columns != 0) lines.Column += 4;
        expected.EndOf.push_back(expected.Text.size());
        expected.ColumnAfter.push_back(lines.Column);
    }
    return expected;
}

struct TEncodeSetting {
    const char* Name;
    std::size_t Columns;
    bool Crlf;
};

TEST_P(Base64Encode, GivesEveryGroupWithItsLineBreaksIntoExactRoom) {
    const std::string data = MailLikeBytes(400);
    const TEncodeSetting settings[] = {
        {"one run", 0, true}, {"76 CRLF", 76, true}, {"76 LF", 76, false},    {"64 CRLF", 64, true},
        {"4 LF", 4, false},   {"60 LF", 60, false},  {"132 CRLF", 132, true},
    };
    for (const TEncodeSetting& setting : settings) {
        for (std::size_t column = 0; column <= (setting.Columns == 0 ? 0 : setting.Columns); column += 4) {
            const TExpected expected = ExpectedGroups(data.substr(0, 300), {setting.Columns, setting.Crlf, column});
            for (std::size_t length = 0; length <= 300; ++length) {
                const std::string input = data.substr(0, length);
                const std::string text = expected.Text.substr(0, expected.EndOf[length / 3]);
                const TPrefix in(input, data.substr(length, 64));
                TRoom out(text.size());
                TEncodeLines lines{setting.Columns, setting.Crlf, column};
                const TAdvance advance = GetParam().Function(in.Begin(), in.End(), out.Begin(), lines);
                auto where = [&] {
                    return GetParam().Name + ", " + setting.Name + ", column " + std::to_string(column) + ", " +
                           Hex(input);
                };
                ASSERT_TRUE(out.GuardsKept()) << where();
                ASSERT_EQ(advance.In - in.Begin(), static_cast<std::ptrdiff_t>(length / 3 * 3)) << where();
                ASSERT_EQ(Text(out.Begin(), advance.Out), text) << where();
                ASSERT_EQ(lines.Column, expected.ColumnAfter[length / 3]) << where();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, Base64Encode, ::testing::ValuesIn(FormCases(mime::kernels::kEncodeBase64)),
                         FormCaseName());

}  // namespace
}  // namespace wrenfold::kernel_tests
