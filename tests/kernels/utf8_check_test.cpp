// The UTF-8 well-formedness check in every form this processor has,
// against the strict transcoder of text/utf.h: every pair of bytes,
// generated sequences of up to four bytes at every place of two blocks,
// each kind of sequence at every place of three blocks of the widest form,
// and well-formed text cut at every length. Each input is followed in its
// buffer by a byte that would change the answer of a form that read it.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "charset/bulk/kernels/utf8_check/utf8_check.h"
#include "kernels/kernel_test_support.h"
#include "text/utf.h"

namespace wrenfold::kernel_tests {
namespace {

using TCheckCase = TFormCase<bulk_standard::TWellFormed>;

class Utf8WellFormed : public ::testing::TestWithParam<TCheckCase> {};

bool StrictlyWellFormed(const std::string& bytes) {
    std::u16string units;
    return text::Utf8ToUtf16(bytes, units).Error == text::UtfError::None;
}

// The form's answer on `in`, followed by a continuation byte: after
// well-formed text it makes the whole ill-formed, after a sequence cut at
// the end it may complete it.
::testing::AssertionResult Answers(const TCheckCase& form, const std::string& in, bool expected) {
    const TPrefix buffer(in, "\x80\x80\x80");
    if (form.Function(buffer.Begin(), in.size()) == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << form.Name << " says " << (expected ? "ill" : "well") << "-formed";
}

TEST_P(Utf8WellFormed, AgreesWithTheStrictTranscoder) {
    std::vector<std::string> inputs;
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) inputs.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
    std::uint32_t seed = 99;
    auto next = [&]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    const std::string fillers[] = {std::string(40, 'a'), Repeat("\xC3\xA9", 20), Repeat("\xE6\x97\xA5", 14)};
    for (int i = 0; i < 60000; ++i) {
        std::string seq;
        const int length = 1 + static_cast<int>(next() % 4);
        // Leads and continuations are most of the bytes, so that most
        // sequences are near misses.
        for (int k = 0; k < length; ++k) {
            const std::uint32_t r = next() % 8;
            seq.push_back(static_cast<char>(r < 3   ? 0x80 + next() % 0x40
                                            : r < 6 ? 0xC0 + next() % 0x40
                                                    : next() % 256));
        }
        const std::string& filler = fillers[next() % std::size(fillers)];
        const std::size_t at = next() % 33;
        std::string input = filler.substr(0, at);
        // Keep the filler whole before the sequence.
        while (!input.empty() && (static_cast<std::uint8_t>(input.back()) & 0xC0) != 0x00 &&
               (static_cast<std::uint8_t>(input.back()) & 0xC0) != 0x40 && !StrictlyWellFormed(input)) {
            input.pop_back();
        }
        inputs.push_back(input + seq + filler.substr(0, next() % 20));
    }
    std::size_t wellFormed = 0;
    for (const std::string& in : inputs) {
        const bool expected = StrictlyWellFormed(in);
        wellFormed += expected ? 1 : 0;
        ASSERT_TRUE(Answers(GetParam(), in, expected)) << Hex(in);
    }
    // Both answers are common among the inputs.
    EXPECT_GT(wellFormed, inputs.size() / 10);
    EXPECT_LT(wellFormed, inputs.size() * 9 / 10);
}

TEST_P(Utf8WellFormed, AnswersForEachSequenceAtEveryPlaceOfABlock) {
    struct TCase {
        const char* Name;
        std::string Bytes;
        bool WellFormed;
    };
    const TCase cases[] = {
        {"two bytes", "\xC3\xA9", true},
        {"three bytes", "\xE6\x97\xA5", true},
        {"U+FFFF", "\xEF\xBF\xBF", true},
        {"U+D7FF", "\xED\x9F\xBF", true},
        {"four bytes", "\xF0\x9F\x98\x8A", true},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"lone continuation", "\x80", false},
        {"lead then ASCII", "\xC3\x41", false},
        {"overlong two", "\xC1\xBF", false},
        {"overlong three", "\xE0\x9F\xBF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"overlong four", "\xF0\x8F\xBF\xBF", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"F5", "\xF5\x80\x80\x80", false},
        {"FF", "\xFF", false},
        {"three cut", "\xE6\x97", false},
        {"four cut", "\xF0\x9F\x98", false},
        {"three continuations after two", "\xC3\xA9\xA9", false},
        {"five bytes", "\xF0\x9F\x98\x8A\x8A", false},
    };
    const auto check = [](const std::string& in, bool expected, const std::string& what) {
        ASSERT_EQ(StrictlyWellFormed(in), expected) << what << " " << Hex(in);
        ASSERT_TRUE(Answers(GetParam(), in, expected)) << what << " " << Hex(in);
    };
    for (const TCase& c : cases) {
        for (std::size_t at = 0; at <= 192; ++at) {
            // Text after the sequence too, so that the end cuts nothing.
            check(std::string(at, 'a') + c.Bytes + std::string(200 - at, 'b'), c.WellFormed,
                  std::string(c.Name) + " after ASCII at " + std::to_string(at));
            check(Repeat("\xC3\xA9", at / 2) + std::string(at % 2, 'a') + c.Bytes + Repeat("\xD0\x96", 100),
                  c.WellFormed, std::string(c.Name) + " after two-byte text at " + std::to_string(at));
            if (HasFatalFailure()) return;
        }
    }
    const std::string text = Repeat(
        "\xE6\x97\xA5"
        "a\xF0\x9F\x98\x8A\xC3\xA9\xEF\xBF\xBF",
        20);
    for (std::size_t length = 0; length <= text.size(); ++length) {
        // Where the cut falls between sequences, what is left is well-formed.
        const bool between = length == text.size() || (static_cast<std::uint8_t>(text[length]) & 0xC0) != 0x80;
        check(text.substr(0, length), between, "cut at " + std::to_string(length));
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, Utf8WellFormed, ::testing::ValuesIn(FormCases(bulk_standard::kUtf8WellFormed)),
                         FormCaseName());

}  // namespace
}  // namespace wrenfold::kernel_tests
