// The quoted-printable encoder in every form of its run kernel, against an
// encoder written here from the rules alone (the input cut into tokens,
// each token's text from the one after it, the tokens laid out on lines of
// 76): many inputs of every kind of byte in every mode, each whole, a byte
// at a time and cut at places of no pattern, every piece given its output
// room exactly with guard bytes after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/instruction_sets.h"
#include "mime/quoted_printable.h"
#include "test_support.h"

namespace wrenfold::mime {
namespace {

using testing_support::Hex;

struct TToken {
    std::string Text;
    bool Break = false;  // the text's own line break
};

std::string Escape(unsigned char c) {
    constexpr char kHex[] = "0123456789ABCDEF";
    return {'=', kHex[c >> 4], kHex[c & 15]};
}

std::vector<TToken> Tokens(std::string_view data, bool text) {
    std::vector<TToken> tokens;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (text && c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') {
            tokens.push_back({"\r\n", true});
            ++i;
        } else if (text && c == '\n') {
            tokens.push_back({"\n", true});
        } else if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t') {
            tokens.push_back({std::string(1, static_cast<char>(c))});
        } else {
            tokens.push_back({Escape(c)});
        }
    }
    // White space that ends a line, and a "." alone on one.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const bool endsLine = i + 1 == tokens.size() || tokens[i + 1].Break;
        const bool beginsLine = i == 0 || tokens[i - 1].Break;
        std::string& t = tokens[i].Text;
        if (endsLine && (t == " " || t == "\t")) t = Escape(static_cast<unsigned char>(t[0]));
        if (endsLine && beginsLine && t == ".") t = "=2E";
    }
    return tokens;
}

std::string Reference(std::string_view data, TQPMode mode, TQPSoftBreaks softBreaks) {
    const std::vector<TToken> tokens = Tokens(data, mode == TQPMode::Text);
    bool softCrlf = softBreaks == TQPSoftBreaks::AsText;
    std::string out;
    std::size_t column = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const TToken& t = tokens[i];
        if (t.Break) {
            out += t.Text;
            column = 0;
            if (softBreaks == TQPSoftBreaks::AsText) softCrlf = t.Text == "\r\n";
            continue;
        }
        const bool endsLine = i + 1 == tokens.size() || tokens[i + 1].Break;
        const std::size_t after = column + t.Text.size();
        if (after > 76 || (after == 76 && !endsLine)) {
            out += softCrlf ? "=\r\n" : "=\n";
            column = 0;
        }
        out += t.Text;
        column += t.Text.size();
    }
    return out;
}

constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kGuardBytes = 16;

// The encoder over `data` cut at `cuts`, each call in room of exactly what
// it allows; false where a call wrote past it.
bool Encode(TQPEncoder& encoder, std::string_view data, const std::vector<std::size_t>& cuts, std::string& out) {
    std::size_t from = 0;
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const std::size_t to = i < cuts.size() ? cuts[i] : data.size();
        const bool finish = i == cuts.size();
        const std::size_t count = to - from;
        const std::size_t room = TQPEncoder::MaxOutput(count) + (finish ? TQPEncoder::kFinishRoom : 0);
        std::vector<std::uint8_t> bytes(room + kGuardBytes, kGuard);
        std::size_t n =
            encoder.Update({reinterpret_cast<const std::uint8_t*>(data.data()) + from, count}, bytes.data());
        if (finish) n += encoder.Finish(bytes.data() + n);
        for (std::size_t g = room; g < bytes.size(); ++g) {
            if (bytes[g] != kGuard) return false;
        }
        out.append(reinterpret_cast<const char*>(bytes.data()), n);
        from = to;
    }
    return true;
}

// Inputs of every kind of byte the encoder tells apart, words and short
// lines among them, and long lines, so that soft breaks fall everywhere.
std::vector<std::string> Inputs() {
    static const char* const kBits[] = {"a",        "word", ".",    " ",    "\t", "\r\n", "\n",     "\r",   "=",
                                        "\xC3\xA9", "\x7F", "\x00", "\xFF", "..", "  ",   "\r\r\n", " \r\n"};
    std::mt19937 random(2045);
    std::vector<std::string> inputs = {"", ".", " ", "\r", ".\r\n", std::string(76, 'a'), std::string(75, 'a') + " "};
    for (int n = 0; n < 400; ++n) {
        std::string input;
        const std::size_t length = random() % 300;
        const bool longLines = n % 3 == 0;
        while (input.size() < length) {
            const char* bit = kBits[random() % std::size(kBits)];
            if (longLines && random() % 4 != 0) bit = "abcdefgh";
            input.append(bit, bit[0] == 0 ? 1 : std::char_traits<char>::length(bit));
        }
        inputs.push_back(input);
    }
    return inputs;
}

TEST(MimeQuotedPrintableEncode, EveryFormAndEverySplitGiveWhatTheRulesDo) {
    const std::vector<std::string> inputs = Inputs();
    std::mt19937 random(822);
    for (const cpu::TInstructionSet set : cpu::SupportedInstructionSets()) {
        const cpu::TScopedInstructionSet scoped(set);
        for (const TQPMode mode : {TQPMode::Text, TQPMode::Binary}) {
            for (const TQPSoftBreaks softBreaks : {TQPSoftBreaks::AsText, TQPSoftBreaks::Lf}) {
                TQPEncoder encoder(mode, softBreaks);
                for (const std::string& input : inputs) {
                    const std::string expected = Reference(input, mode, softBreaks);
                    std::vector<std::size_t> bytes, somewhere;
                    for (std::size_t i = 1; i < input.size(); ++i) {
                        bytes.push_back(i);
                        if (random() % 40 == 0) somewhere.push_back(i);
                    }
                    for (const auto& cuts : {std::vector<std::size_t>{}, bytes, somewhere}) {
                        std::string out;
                        const std::string where = std::string(cpu::InstructionSetName(set)) +
                                                  (mode == TQPMode::Text ? " text" : " binary") +
                                                  (softBreaks == TQPSoftBreaks::AsText ? "" : " lf") + ", " +
                                                  std::to_string(cuts.size()) + " cuts, input " + Hex(input);
                        ASSERT_TRUE(Encode(encoder, input, cuts, out)) << "wrote past its room: " << where;
                        ASSERT_EQ(Hex(out), Hex(expected)) << where;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace wrenfold::mime
