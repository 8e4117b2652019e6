// The base64 decoder's inner loop in every form this processor has: it
// stops before the first quantum with anything but alphabet characters,
// passes over line breaks between quanta where asked, and gives the bytes
// that were encoded; each form's output room exactly what the contract
// allows, its input followed by more characters.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

INSTANTIATE_TEST_SUITE_P(Forms, Base64Decode, ::testing::ValuesIn(FormCases(mime::kernels::kDecodeBase64)),
                         FormCaseName());

}  // namespace
}  // namespace wrenfold::kernel_tests
