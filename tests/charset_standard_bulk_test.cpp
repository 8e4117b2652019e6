// The bulk path's own loops for the standard UTF-8 and UTF-16LE against the
// standard objects, which define the result: the same bytes, failures and
// offsets on generated text with malformed sequences in it, fed in pieces
// of several sizes into little and much room, in every instruction set the
// processor has.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "charset/bulk.h"
#include "charset/bulk/dispatch.h"
#include "charset/standard.h"
#include "charset_test_support.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using testing_support::Hex;

// The objects, a code unit at a time, every refusal as "[OFFSET:MESSAGE]"
// in the output where it happened.
std::string ViaObjects(const std::string& from, const std::string& to, const std::string& input) {
    std::unique_ptr<TCharReader> reader = NewStandardReader(from);
    std::unique_ptr<TCharWriter> writer = NewStandardWriter(to);
    auto* in = testing_support::NewStreamOf(input);
    reader->AttachStream(in, true);
    TMemoryStream out;
    writer->AttachStream(&out, false);
    std::string result;
    auto drain = [&]() {
        result.append(out.Data().begin(), out.Data().end());
        out.SetSize(0);
    };
    while (!reader->AtEnd()) {
        const std::int32_t before = in->Position();
        try {
            writer->WriteChar(reader->ReadChar());
        } catch (const EMalformed& e) {
            drain();
            result += "[" + std::to_string(before) + ":" + e.Message() + "]";
        }
    }
    writer->Flush();
    drain();
    writer->AttachStream(nullptr, false);
    return result;
}

std::string ViaBulk(const std::string& from, const std::string& to, const std::string& input, std::size_t piece,
                    std::size_t room) {
    std::unique_ptr<TBulkConverter> converter = TBulkConverter::Create(from, to, TCharsetFamily::Standard);
    std::string out;
    std::vector<std::uint8_t> buffer(room);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
    std::size_t at = 0;
    bool last = false;
    while (!last) {
        const std::size_t n = std::min(piece, input.size() - at);
        last = at + n == input.size();
        std::span<const std::uint8_t> rest(bytes + at, n);
        at += n;
        for (int guard = 0; guard < 100000; ++guard) {
            const TBulkStep step = converter->Convert(rest, buffer, last);
            out.append(reinterpret_cast<const char*>(buffer.data()), step.Produced);
            rest = rest.subspan(step.Consumed);
            if (step.Status == TBulkStatus::Failed) {
                out += "[" + std::to_string(converter->Failure().Offset) + ":" + converter->Failure().Message + "]";
                continue;
            }
            if (step.Status == TBulkStatus::Done) break;
        }
    }
    out.append(reinterpret_cast<const char*>(buffer.data()), converter->Flush(buffer));
    return out;
}

std::string GeneratedUtf8(std::uint32_t seed) {
    const std::string pieces[] = {"plain ascii text, ",
                                  "\xC3\xA9",
                                  "\xE2\x82\xAC",
                                  "\xF0\x9F\x98\x8A",
                                  "\xE6\x97\xA5",
                                  "\xC3",
                                  "\xE2\x82",
                                  "\xF0\x9F\x98",
                                  "\xC0\xAF",
                                  "\xED\xA0\x80",
                                  "\xF4\x90\x80\x80",
                                  "\xFF",
                                  "\x80",
                                  std::string(1, '\0'),
                                  "z",
                                  "\xF4\x8F\xBF\xBF",
                                  "\xEF\xBF\xBF"};
    std::string out;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        out += pieces[(seed >> 16) % std::size(pieces)];
    }
    return out;
}

std::string GeneratedUtf16(std::uint32_t seed, bool oddEnd) {
    const char16_t units[] = {u'a', u' ', 0x00E9, 0x20AC, 0xD83D, 0xDE0A, 0xD83D, 0xDE0A, 0xDBFF, 0xDFFF, 0xFFFF, 0};
    std::string out;
    for (int i = 0; i < 6000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const char16_t u = units[(seed >> 16) % std::size(units)];
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
    if (oddEnd) out.push_back('\x3D');
    return out;
}

struct Direction {
    const char* From;
    const char* To;
};

TEST(StandardBulkLoops, AgreeWithTheObjectsInEveryForm) {
    const std::vector<std::pair<Direction, std::string>> cases = {
        {{"utf-8", "utf-16le"}, GeneratedUtf8(1)},
        {{"utf-8", "widestring"}, GeneratedUtf8(2) + "\xF0\x9F"},
        {{"utf-16le", "utf-8"}, GeneratedUtf16(3, false)},
        {{"widestring", "utf-8"}, GeneratedUtf16(4, true)},
        {{"utf-16le", "utf-8"}, GeneratedUtf16(5, false) + std::string("\x3D\xD8", 2)},
    };
    for (const bulk_dispatch::TInstructionSet set : bulk_dispatch::SupportedInstructionSets()) {
        const bulk_dispatch::TScopedInstructionSet scope(set);
        for (const auto& [direction, input] : cases) {
            const std::string expected = ViaObjects(direction.From, direction.To, input);
            ASSERT_NE(expected.find('['), std::string::npos);
            for (const std::size_t piece :
                 {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{4093}, input.size()}) {
                for (const std::size_t room : {TBulkConverter::kMinOutput, std::size_t{1} << 16}) {
                    const std::string got = ViaBulk(direction.From, direction.To, input, piece, room);
                    ASSERT_TRUE(got == expected)
                        << direction.From << " -> " << direction.To << " in " << bulk_dispatch::InstructionSetName(set)
                        << ", pieces of " << piece << ", room " << room << "; input starts " << Hex(input.substr(0, 48))
                        << "\n got " << Hex(got.substr(0, 96)) << "\n expected " << Hex(expected.substr(0, 96));
                }
            }
        }
    }
}

}  // namespace
}  // namespace wrenfold
