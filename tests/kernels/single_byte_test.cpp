// A single-byte charset to UTF-16LE and back in every form this processor
// has, against the charsets' own tables read here: every block boundary, a
// byte or unit without mapping at each place, each output room; for the
// registered tables and for a table unlike any charset's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "charset/bulk/kernels/single_byte/single_byte.h"
#include "charset/registry.h"
#include "charset/single_byte.h"
#include "kernels/block_check.h"
#include "kernels/kernel_test_support.h"
#include "kernels/text_mix.h"

namespace wrenfold::kernel_tests {
namespace {

using bulk_kernels::TDecodeTable;

using TDecodeCase = TFormCase<bulk_kernels::TSingleByteToUtf16>;
using TEncodeCase = TFormCase<bulk_kernels::TUtf16ToSingleByte>;

class SingleByteToUtf16 : public ::testing::TestWithParam<TDecodeCase> {};
class Utf16ToSingleByte : public ::testing::TestWithParam<TEncodeCase> {};

std::vector<TRead> SingleByteReads(const TCodeTable& table, const std::vector<std::uint8_t>& in) {
    std::vector<TRead> reads;
    for (std::size_t i = 0; i < in.size() && table[in[i]] != 0; ++i) {
        reads.push_back({i + 1, UnitBytes(table[in[i]]), true});
    }
    return reads;
}

void CheckDecode(const TDecodeCase& form, const TCodeTable& table, const std::vector<std::uint8_t>& failing) {
    const auto decode = std::make_shared<TDecodeTable>(bulk_kernels::MakeDecodeTable(table));
    TBlockSuite suite;
    suite.Reference = [table](const std::vector<std::uint8_t>& in) { return SingleByteReads(table, in); };
    std::vector<std::uint8_t> mapped;
    for (std::size_t b = 0; b < 256; ++b) {
        if (table[b] != 0) mapped.push_back(static_cast<std::uint8_t>(b));
    }
    suite.Clean = [mapped](std::size_t length, std::mt19937& random) {
        std::vector<std::uint8_t> out(length);
        for (std::uint8_t& b : out) b = mapped[random() % mapped.size()];
        return out;
    };
    for (const std::uint8_t b : failing) suite.Items.push_back({b});
    suite.OutPerIn = 2;
    auto* function = form.Function;
    const std::size_t block = RegisterBytes(form.Set);
    CheckBlockForm({form.Name,
                    [decode, function](const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                                       std::uint8_t* outEnd) { return function(*decode, in, inEnd, out, outEnd); },
                    block == 0 ? 16 : block},
                   suite);
}

TEST_P(SingleByteToUtf16, TakesTheMappedBytesOfTheRegisteredTables) {
    for (const char* name : {"iso-8859-2", "cp-1250", "iso-8859-7"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<TCharReader> reader = NewCharReader(name);
        ASSERT_NE(reader, nullptr);
        const TCodeTable& table = static_cast<const T8bitReader&>(*reader).Table();
        std::vector<std::uint8_t> failing;
        for (std::size_t b = 0; b < 256; ++b) {
            if (table[b] == 0) failing.push_back(static_cast<std::uint8_t>(b));
        }
        ASSERT_FALSE(failing.empty()) << "byte 0 is read as no character";
        CheckDecode(GetParam(), table, failing);
        if (HasFatalFailure()) return;
    }
}

// A table unlike any charset's: no half as ASCII, units with a low or a high
// byte of 0, and bytes without character in both halves.
TEST_P(SingleByteToUtf16, TakesTheMappedBytesOfAnyTable) {
    TCodeTable table{};
    std::mt19937 random(4);
    for (std::size_t b = 0; b < 256; ++b) table[b] = static_cast<std::uint16_t>(1 + random() % 0xFFFF);
    table[0x05] = 0x0100;
    table[0x85] = 0x0001;
    table[0xFE] = 0xFF00;
    table[0x7F] = 0x00FF;
    const std::vector<std::uint8_t> failing = {0x00, 0x3C, 0x80, 0xC1, 0xFF};
    for (const std::uint8_t b : failing) table[b] = 0;
    CheckDecode(GetParam(), table, failing);
}

// The units that the charset's own table maps, and the byte that the table
// gives for each where only one byte maps to it.
void CheckEncode(const TEncodeCase& form, const std::string& name) {
    std::unique_ptr<TCharReader> reader = NewCharReader(name);
    std::unique_ptr<TCharWriter> writer = NewCharWriter(name);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    const TCodeTable& table = static_cast<const T8bitReader&>(*reader).Table();
    const auto inverse = std::make_shared<TInverseTable>(static_cast<const T8bitWriter&>(*writer).ReverseIndex());
    std::vector<std::uint16_t> mapped;
    for (std::size_t b = 0; b < 256; ++b) {
        std::size_t sharing = 0;
        for (std::size_t c = 0; c < 256; ++c) sharing += table[c] == table[b] ? 1 : 0;
        if (table[b] == 0 || sharing > 1) continue;
        mapped.push_back(table[b]);
        std::uint8_t byte = 0;
        ASSERT_TRUE(inverse->Find(static_cast<char16_t>(table[b]), byte)) << name << " U+" << std::hex << table[b];
        ASSERT_EQ(byte, b) << name << " U+" << std::hex << table[b];
    }
    // U+0000, whose byte is 0 or (in cp-1250) another, as a unit of its own.
    mapped.push_back(0x0000);
    TBlockSuite suite;
    suite.Reference = [inverse](const std::vector<std::uint8_t>& in) {
        std::vector<TRead> reads;
        for (std::size_t i = 0; i + 2 <= in.size(); i += 2) {
            std::uint8_t byte = 0;
            if (!inverse->Find(static_cast<char16_t>(in[i] | in[i + 1] << 8), byte)) break;
            reads.push_back({i + 2, std::string(1, static_cast<char>(byte)), true});
        }
        return reads;
    };
    suite.Clean = [mapped](std::size_t length, std::mt19937& random) {
        std::vector<std::uint8_t> out;
        const TMix mix = MixFor(length);
        while (out.size() + 2 <= length) {
            // Mostly the first pages, as in Latin text; all of them in one mix.
            std::uint16_t unit = mapped[random() % mapped.size()];
            if (mix != TMix::Any && unit >= 0x200 && random() % 8 != 0)
                unit = static_cast<std::uint16_t>(0x20 + random() % 0x5F);
            if (mix == TMix::MostlyAscii && random() % 4 != 0)
                unit = static_cast<std::uint16_t>(0x20 + random() % 0x5F);
            PutUnit(out, unit);
        }
        if (out.size() < length) out.push_back(0x41);
        return out;
    };
    // Units in no table: of the first two pages and of others.
    for (const std::uint16_t unit : {0x0100, 0x01FF, 0x00A5, 0x0200, 0x4E00, 0xFFFF}) {
        std::uint8_t byte = 0;
        if (!inverse->Find(static_cast<char16_t>(unit), byte)) {
            suite.Items.push_back({static_cast<std::uint8_t>(unit), static_cast<std::uint8_t>(unit >> 8)});
        }
    }
    ASSERT_GE(suite.Items.size(), 3u) << name;
    suite.OutPerIn = 1;
    auto* function = form.Function;
    const std::size_t block = RegisterBytes(form.Set);
    CheckBlockForm({form.Name,
                    [inverse, function](const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                                        std::uint8_t* outEnd) { return function(*inverse, in, inEnd, out, outEnd); },
                    block == 0 ? 16 : 2 * block},
                   suite);
}

TEST_P(Utf16ToSingleByte, TakesTheUnitsInTheTable) {
    for (const char* name : {"iso-8859-2", "cp-1250", "iso-8859-5", "iso-8859-1"}) {
        SCOPED_TRACE(name);
        CheckEncode(GetParam(), name);
        if (HasFatalFailure()) return;
    }
}

// On the text of each pair with its items put in, against the classes.
TEST_P(SingleByteToUtf16, StopsCleanlyBeforeEachItem) {
    const TDecodeCase& form = GetParam();
    CheckStopsBeforeItems(form.Name, 16 * std::max<std::size_t>(1, RegisterBytes(form.Set) / 16),
                          [&](const std::string& from, const std::string& to) -> TBlockKernel {
                              if (to != "widestring" || from == "utf-8") return {};
                              std::unique_ptr<TCharReader> reader = NewCharReader(from);
                              const TCodeTable& table = static_cast<const T8bitReader&>(*reader).Table();
                              const auto decode = std::make_shared<TDecodeTable>(bulk_kernels::MakeDecodeTable(table));
                              return [decode, f = form.Function](auto... a) { return f(*decode, a...); };
                          });
}

TEST_P(Utf16ToSingleByte, StopsCleanlyBeforeEachItem) {
    const TEncodeCase& form = GetParam();
    CheckStopsBeforeItems(form.Name, 32 * std::max<std::size_t>(1, RegisterBytes(form.Set) / 16),
                          [&](const std::string& from, const std::string& to) -> TBlockKernel {
                              if (from != "widestring" || to == "utf-8") return {};
                              std::unique_ptr<TCharWriter> writer = NewCharWriter(to);
                              const auto inverse = std::make_shared<TInverseTable>(
                                  static_cast<const T8bitWriter&>(*writer).ReverseIndex());
                              return [inverse, f = form.Function](auto... a) { return f(*inverse, a...); };
                          });
}

INSTANTIATE_TEST_SUITE_P(Forms, SingleByteToUtf16, ::testing::ValuesIn(FormCases(bulk_kernels::kSingleByteToUtf16)),
                         FormCaseName());
INSTANTIATE_TEST_SUITE_P(Forms, Utf16ToSingleByte, ::testing::ValuesIn(FormCases(bulk_kernels::kUtf16ToSingleByte)),
                         FormCaseName());

}  // namespace
}  // namespace wrenfold::kernel_tests
