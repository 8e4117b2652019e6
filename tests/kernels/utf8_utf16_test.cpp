// UTF-8 to UTF-16LE and back in every form this processor has, against
// readings written out here: every block boundary, a failure at each
// place, each output room; and whole blocks of units at the edges of
// UTF-8's lengths, literally.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "charset/bulk/kernels/utf8_utf16/utf8_utf16.h"
#include "kernels/block_check.h"
#include "kernels/kernel_test_support.h"
#include "kernels/text_mix.h"

namespace wrenfold::kernel_tests {
namespace {

using TUtfCase = TFormCase<bulk_kernels::TUtfToUtf>;

class Utf16ToUtf8 : public ::testing::TestWithParam<TUtfCase> {};
class Utf8ToUtf16 : public ::testing::TestWithParam<TUtfCase> {};

std::vector<TRead> Utf16ToUtf8Reads(const std::vector<std::uint8_t>& in) {
    std::vector<TRead> reads;
    for (std::size_t i = 0; i + 2 <= in.size(); i += 2) {
        reads.push_back({i + 2, Utf8Of(static_cast<std::uint16_t>(in[i] | in[i + 1] << 8)), true});
    }
    return reads;
}

TEST_P(Utf16ToUtf8, TakesEveryUnitUpToItsRoom) {
    const TUtfCase& form = GetParam();
    TBlockSuite suite;
    suite.Reference = Utf16ToUtf8Reads;
    suite.Clean = [](std::size_t length, std::mt19937& random) {
        std::vector<std::uint8_t> out;
        while (out.size() + 2 <= length) PutUnit(out, SomeUnit(random, MixFor(length)));
        // An odd length ends in the first byte of a unit.
        if (out.size() < length) out.push_back(0x41);
        return out;
    };
    // Nothing fails: the items are the edges, a whole block of each.
    suite.Items = {{0x00, 0x08}, {0x80, 0x00}, {0xFF, 0x07}, {0x00, 0xD8}, {0xFF, 0xFF}};
    suite.OutPerIn = 2;
    const std::size_t block = RegisterBytes(form.Set);
    CheckBlockForm({form.Name, form.Function, block == 0 ? 16 : block}, suite);
}

// Whole blocks of one unit at the edges of UTF-8's lengths: each unit's
// bytes, literally.
TEST_P(Utf16ToUtf8, GivesEachUnitsBytes) {
    struct TEdge {
        char16_t Unit;
        std::string Bytes;
    };
    const TEdge edges[] = {{0x0800, "\xE0\xA0\x80"}, {0x07FF, "\xDF\xBF"},     {0x0080, "\xC2\x80"},
                           {0x007F, "\x7F"},         {0x0FFF, "\xE0\xBF\xBF"}, {0xFFFF, "\xEF\xBF\xBF"}};
    const TUtfCase& form = GetParam();
    for (const TEdge& edge : edges) {
        for (const std::size_t count :
             {std::size_t{8}, std::size_t{16}, std::size_t{64}, std::size_t{100}, std::size_t{128}}) {
            std::string input;
            std::string expected;
            for (std::size_t i = 0; i < count; ++i) {
                input += std::string{static_cast<char>(edge.Unit & 0xFF), static_cast<char>(edge.Unit >> 8)};
                expected += edge.Bytes;
            }
            const TPrefix in(input, Repeat2("A", 64));
            TRoom out(3 * count + 64);
            const bulk_kernels::TAdvance moved = form.Function(in.Begin(), in.End(), out.Begin(), out.End());
            const std::string where = form.Name + ", " + std::to_string(count) + " of " + Hex(input.substr(0, 2));
            const auto units = static_cast<std::size_t>(moved.In - in.Begin()) / 2;
            ASSERT_EQ(static_cast<std::size_t>(moved.In - in.Begin()) % 2, 0u) << where;
            ASSERT_EQ(Hex(Text(out.Begin(), moved.Out)), Hex(expected.substr(0, units * edge.Bytes.size()))) << where;
            ASSERT_TRUE(out.GuardsKept()) << where;
            // A whole block of U+0800 is taken whole by every form.
            if (edge.Unit == 0x0800 && count == 128) {
                ASSERT_EQ(moved.In, in.End()) << where;
            }
        }
    }
}

// The system's reading of UTF-8: the lead says the length (00..7F one,
// C0..DF two, E0..EF three; 80..BF and F0..FF none), a continuation byte's
// high bits are not looked at, and a unit that a shorter sequence gives
// fails.
std::vector<TRead> Utf8Reads(const std::vector<std::uint8_t>& in) {
    std::vector<TRead> reads;
    std::size_t i = 0;
    while (i < in.size()) {
        const std::uint8_t lead = in[i];
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xC0 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 0;
        if (length == 0 || i + length > in.size()) break;
        std::uint16_t unit = lead;
        bool plain = true;
        if (length == 2) {
            unit = static_cast<std::uint16_t>((lead & 0x1F) << 6 | (in[i + 1] & 0x3F));
            if (unit < 0x80) break;
            plain = (in[i + 1] & 0xC0) == 0x80;
        } else if (length == 3) {
            unit = static_cast<std::uint16_t>((lead & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6 | (in[i + 2] & 0x3F));
            if (unit < 0x800) break;
            plain = (in[i + 1] & 0xC0) == 0x80 && (in[i + 2] & 0xC0) == 0x80;
        }
        i += length;
        reads.push_back({i, UnitBytes(unit), plain});
    }
    return reads;
}

TEST_P(Utf8ToUtf16, TakesTheWellFormedSequencesUpToEachItem) {
    const TUtfCase& form = GetParam();
    TBlockSuite suite;
    suite.Reference = Utf8Reads;
    suite.Clean = [](std::size_t length, std::mt19937& random) {
        std::string out;
        for (;;) {
            const std::string next = Utf8Of(SomeUnit(random, MixFor(length)));
            if (out.size() + next.size() > length) break;
            out += next;
        }
        while (out.size() < length) out += ' ';
        return std::vector<std::uint8_t>(out.begin(), out.end());
    };
    suite.Items = {
        {0x80},  // a continuation byte with no lead
        {0xBF},
        {0xC0, 0x80},  // overlong
        {0xC1, 0xBF},
        {0xE0, 0x80, 0x80},
        {0xE0, 0x9F, 0xBF},
        {0xE0, 0xA0, 0x80},        // the first that is not
        {0xED, 0xA0, 0x80},        // a surrogate half, read as any unit
        {0xF0, 0x90, 0x80, 0x80},  // four bytes
        {0xF8, 0x88, 0x80, 0x80, 0x80},
        {0xFF},
        {0xC3, 0x41},  // read: the second byte's high bits unseen
        {0xC3, 0xC3},
        {0xE4, 0xC0, 0xC0},
        {0xE4, 0xB8, 0x41},
        {0xE4, 0xB8},  // cut short by the next read's lead
        {0xC3},
    };
    suite.OutPerIn = 2;
    // The scalar form takes 16 reads while 48 bytes are left; a vector form
    // a block and the two bytes after it.
    const std::size_t block = RegisterBytes(form.Set);
    CheckBlockForm({form.Name, form.Function, block == 0 ? 48 + 48 : 2 * block + 2}, suite);
}

// On the text of each pair with its items put in, against the classes.
TEST_P(Utf16ToUtf8, StopsCleanlyBeforeEachItem) {
    const TUtfCase& form = GetParam();
    CheckStopsBeforeItems(form.Name, 16 * std::max<std::size_t>(1, RegisterBytes(form.Set) / 16),
                          [&](const std::string& from, const std::string& to) {
                              return from == "widestring" && to == "utf-8" ? TBlockKernel(form.Function)
                                                                           : TBlockKernel();
                          });
}

TEST_P(Utf8ToUtf16, StopsCleanlyBeforeEachItem) {
    const TUtfCase& form = GetParam();
    CheckStopsBeforeItems(form.Name, 48 * std::max<std::size_t>(1, RegisterBytes(form.Set) / 16),
                          [&](const std::string& from, const std::string& to) {
                              return from == "utf-8" && to == "widestring" ? TBlockKernel(form.Function)
                                                                           : TBlockKernel();
                          });
}

// The standard family's conversion: every unit up to the first surrogate
// half, which ends the reads; halves at every place, each output room.
class Utf16ToUtf8Plain : public ::testing::TestWithParam<TUtfCase> {};

TEST_P(Utf16ToUtf8Plain, TakesEveryUnitBeforeTheFirstHalf) {
    const TUtfCase& form = GetParam();
    TBlockSuite suite;
    suite.Reference = [](const std::vector<std::uint8_t>& in) {
        std::vector<TRead> reads = Utf16ToUtf8Reads(in);
        for (std::size_t k = 0; k < reads.size(); ++k) {
            if ((in[2 * k + 1] & 0xF8) == 0xD8) {
                reads.resize(k);
                break;
            }
        }
        return reads;
    };
    suite.Clean = [](std::size_t length, std::mt19937& random) {
        std::vector<std::uint8_t> out;
        while (out.size() + 2 <= length) {
            const std::uint16_t unit = SomeUnit(random, MixFor(length));
            PutUnit(out, (unit & 0xF800) == 0xD800 ? 0x4E00 : unit);
        }
        if (out.size() < length) out.push_back(0x41);
        return out;
    };
    // A high half, a low half, a pair, and units next to the halves.
    suite.Items = {{0x00, 0xD8}, {0xFF, 0xDF}, {0x3D, 0xD8, 0x00, 0xDE}, {0xFF, 0xD7}, {0x00, 0xE0}, {0x00, 0x08}};
    suite.OutPerIn = 2;
    CheckBlockForm({form.Name, form.Function, 16}, suite);
}

INSTANTIATE_TEST_SUITE_P(Forms, Utf16ToUtf8, ::testing::ValuesIn(FormCases(bulk_kernels::kUtf16ToUtf8)),
                         FormCaseName());
INSTANTIATE_TEST_SUITE_P(Forms, Utf16ToUtf8Plain, ::testing::ValuesIn(FormCases(bulk_kernels::kUtf16ToUtf8Plain)),
                         FormCaseName());
INSTANTIATE_TEST_SUITE_P(Forms, Utf8ToUtf16, ::testing::ValuesIn(FormCases(bulk_kernels::kUtf8ToUtf16)),
                         FormCaseName());

}  // namespace
}  // namespace wrenfold::kernel_tests
