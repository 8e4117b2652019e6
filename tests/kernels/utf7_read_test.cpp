// The UTF-7 reader's pieces in every form this processor has: the classes
// of a window, direct text up to each stop, and a run's characters taken at
// once, against the classes and the bits worked out here from RFC 2152's
// alphabet; and the run's bits as the inline tables give them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "charset/bulk/kernels/utf7_read/utf7_read.h"
#include "kernels/kernel_test_support.h"

namespace wrenfold::kernel_tests {
namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 characters as RFC 2152 lists them, "+" with them; direct text is
// any byte but "+", 0 and those above 0x7F.
bool IsBase64(std::uint8_t byte) {
    return byte != 0 && std::string(kBase64).find(static_cast<char>(byte)) != std::string::npos;
}
bool IsDirect(std::uint8_t byte) { return byte != 0 && byte != '+' && byte < 0x80; }

using TClassifyCase = TFormCase<bulk_utf7::TClassify>;
using TDirectCase = TFormCase<bulk_utf7::TDirect>;
using TDecodeRunCase = TFormCase<bulk_utf7::TDecodeRun>;

class Utf7Classify : public ::testing::TestWithParam<TClassifyCase> {};
class Utf7DirectBytes : public ::testing::TestWithParam<TDirectCase> {};
class Utf7DirectUnits : public ::testing::TestWithParam<TDirectCase> {};
class Utf7DecodeRunUnits : public ::testing::TestWithParam<TDecodeRunCase> {};

// A window's classes and its bytes as units, worked out byte by byte.
void CheckWindow(const TClassifyCase& form, const std::string& window) {
    const TPrefix in(window, std::string(64, '+'));
    bulk_utf7::TWindow classes;
    form.Function(in.Begin(), classes);
    std::uint64_t stop = 0, base64 = 0, dash = 0;
    std::string wide;
    for (std::size_t i = 0; i < 64; ++i) {
        const auto byte = static_cast<std::uint8_t>(window[i]);
        stop |= std::uint64_t{!IsDirect(byte)} << i;
        base64 |= std::uint64_t{IsBase64(byte)} << i;
        dash |= std::uint64_t{byte == '-'} << i;
        wide += std::string{window[i], '\0'};
    }
    const std::string where = form.Name + " " + Hex(window);
    ASSERT_EQ(classes.Stop, stop) << where;
    ASSERT_EQ(classes.Base64, base64) << where;
    ASSERT_EQ(classes.Dash, dash) << where;
    ASSERT_EQ(Hex(Text(classes.Wide, classes.Wide + 128)), Hex(wide)) << where;
}

TEST_P(Utf7Classify, ClassifiesEveryByteAtEveryPlace) {
    for (int value = 0; value < 256; ++value) {
        for (std::size_t place = 0; place < 64; place += 7) {
            std::string window(64, '\0');
            for (std::size_t i = 0; i < 64; ++i) window[i] = static_cast<char>((value + 37 * i) & 0xFF);
            window[place] = static_cast<char>(value);
            CheckWindow(GetParam(), window);
            if (HasFatalFailure()) return;
        }
    }
}

// Windows of base64 characters with every byte value at two places.
TEST_P(Utf7Classify, ClassifiesWindowsOfCharacters) {
    std::mt19937 random(0xB17E);
    for (int value = 0; value < 256; ++value) {
        std::string window;
        for (int i = 0; i < 64; ++i) window += kBase64[random() % 64];
        window[static_cast<std::size_t>(value % 64)] = static_cast<char>(value);
        window[static_cast<std::size_t>((value * 7 + 3) % 64)] = static_cast<char>(255 - value);
        CheckWindow(GetParam(), window);
        if (HasFatalFailure()) return;
    }
    CheckWindow(GetParam(), std::string(64, 'x'));
}

// Direct text of every length up to 140, a stop of each kind at each place:
// the count taken, the bytes or units written, nothing past the room of
// `count`, nothing of the direct text after the input.
void CheckDirect(const TDirectCase& form, std::size_t width) {
    for (std::size_t length = 0; length <= 140; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            for (const char stop : {'+', '\0', '\x80', '\xFF'}) {
                if (at == length && stop != '+') continue;
                std::string bytes(length, '\0');
                for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(1 + (i * 31) % 0x7F);
                for (char& b : bytes) b = b == '+' ? '-' : b;
                if (at < length) bytes[at] = stop;
                const TPrefix in(bytes, std::string(64, 'd'));
                TRoom out(width * length);
                const std::string where = form.Name + " " + Hex(bytes);
                ASSERT_EQ(form.Function(in.Begin(), length, out.Begin()), at) << where;
                for (std::size_t i = 0; i < at; ++i) {
                    ASSERT_EQ(out.Begin()[width * i], static_cast<std::uint8_t>(bytes[i])) << where;
                    if (width == 2) {
                        ASSERT_EQ(out.Begin()[2 * i + 1], 0) << where;
                    }
                }
                ASSERT_TRUE(out.GuardsKept()) << where;
            }
        }
    }
}

// Windows of base64 characters with every byte value at two places, from
// every ninth place on: the count of direct bytes before the first other.
void CheckDirectInWindows(const TDirectCase& form, std::size_t width) {
    std::mt19937 random(0xB17E);
    for (int value = 0; value < 256; ++value) {
        std::string window;
        for (int i = 0; i < 80; ++i) window += kBase64[random() % 64];
        window[static_cast<std::size_t>(value % 64)] = static_cast<char>(value);
        window[static_cast<std::size_t>((value * 7 + 3) % 64)] = static_cast<char>(255 - value);
        for (std::size_t from = 0; from < 64; from += 9) {
            const std::string bytes = window.substr(from, 64 - from);
            std::size_t expected = 0;
            while (expected < bytes.size() && IsDirect(static_cast<std::uint8_t>(bytes[expected]))) ++expected;
            const TPrefix in(bytes, window.substr(64));
            TRoom out(width * bytes.size());
            ASSERT_EQ(form.Function(in.Begin(), bytes.size(), out.Begin()), expected) << form.Name << " " << Hex(bytes);
            ASSERT_TRUE(out.GuardsKept()) << form.Name << " " << Hex(bytes);
        }
    }
}

TEST_P(Utf7DirectBytes, TakesDirectTextUpToEachStop) { CheckDirect(GetParam(), 1); }
TEST_P(Utf7DirectUnits, TakesDirectTextUpToEachStop) { CheckDirect(GetParam(), 2); }
TEST_P(Utf7DirectBytes, TakesDirectTextOfWindows) { CheckDirectInWindows(GetParam(), 1); }
TEST_P(Utf7DirectUnits, TakesDirectTextOfWindows) { CheckDirectInWindows(GetParam(), 2); }

// The units of a run's characters straight from the tables, as the bits
// of DecodeEightValid and DecodeLeading give them: eight characters, and
// the leading ones of every count with any bytes after them.
TEST(Utf7RunBits, DecodeUnitsAsTheBitsGiveThem) {
    bulk_utf7::TBase64Values values;
    values.Fill();
    std::mt19937 random(0xDEC0);
    for (int round = 0; round < 400; ++round) {
        std::string bytes;
        for (int i = 0; i < 8; ++i) bytes += kBase64[random() % 64];
        const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
        auto unitsOf = [](std::uint64_t le, unsigned k) { return static_cast<char16_t>(le >> (16 * k)); };
        const std::uint64_t eight = bulk_utf7::UnitsOfSix(bulk_utf7::DecodeEightValid(values, in), false, 0);
        for (unsigned k = 0; k < 3; ++k) {
            ASSERT_EQ(unitsOf(bulk_utf7::DecodeEightUnits(values, in), k), bulk_utf7::UnitOfSix(eight, k)) << bytes;
        }
        for (unsigned count = 0; count <= 8; ++count) {
            // Past the count, any byte: another character, or none.
            std::string mixed = bytes;
            for (unsigned i = count; i < 8; ++i) mixed[i] = "!A-\x80z+\0/"[(round + i) % 8];
            const auto* at = reinterpret_cast<const std::uint8_t*>(mixed.data());
            const std::uint64_t units = bulk_utf7::UnitsOfSix(bulk_utf7::DecodeLeading(values, at, count), false, 0);
            const std::uint64_t le = bulk_utf7::DecodeLeadingUnits(values, at, count);
            ASSERT_EQ(le >> 48, 0u) << Hex(mixed) << ", " << count;
            for (unsigned k = 0; k < 3; ++k) {
                ASSERT_EQ(unitsOf(le, k), bulk_utf7::UnitOfSix(units, k))
                    << Hex(mixed) << ", " << count << ", unit " << k;
            }
        }
    }
}

// A run's characters taken at once: the units that the characters' bits
// give, decoded here bit by bit from the alphabet (a missing character of a
// last group gives zero bits), with runs that hold a unit of 0 ("AAA") at
// every place, which every form refuses; the room is the units and the 32
// bytes a form may write past them, the input the eight bytes a form may
// read past the characters and more characters after those.
TEST_P(Utf7DecodeRunUnits, DecodeRunUnitsAsTheBitsGiveThem) {
    const TDecodeRunCase& form = GetParam();
    bulk_utf7::TBase64Values values;
    values.Fill();
    std::mt19937 random(0x5EED7);
    for (int round = 0; round < 600; ++round) {
        const unsigned chars = 1 + static_cast<unsigned>(round % 64);
        std::string text;
        for (unsigned i = 0; i < chars; ++i) text += kBase64[random() % 64];
        if (round % 3 == 0) {
            // Sixteen zero bits from a random character on.
            const unsigned at = static_cast<unsigned>(random() % chars);
            for (unsigned i = at; i < std::min(chars, at + 3); ++i) text[i] = 'A';
        }
        // The bits, six per character, and the whole bytes a group gives.
        std::vector<int> bits;
        for (const char c : text) {
            const auto value = static_cast<int>(std::string(kBase64).find(c));
            for (int b = 5; b >= 0; --b) bits.push_back(value >> b & 1);
        }
        while (bits.size() % 24 != 0) bits.push_back(0);
        const unsigned partial[] = {0, 1, 1, 2};
        const unsigned bytes = 3 * (chars / 4) + partial[chars % 4];
        const unsigned units = bytes / 2;
        std::string expected;
        bool hasZero = false;
        for (unsigned u = 0; u < units; ++u) {
            unsigned unit = 0;
            for (unsigned b = 0; b < 16; ++b) unit = unit << 1 | static_cast<unsigned>(bits[16 * u + b]);
            hasZero = hasZero || unit == 0;
            expected += static_cast<char>(unit & 0xFF);
            expected += static_cast<char>(unit >> 8);
        }
        const TPrefix in(text + std::string(8, '!'), "AAAAAAAA");
        TRoom out(2 * units + 32);
        const std::string where = form.Name + ": " + Hex(text) + ", " + std::to_string(units);
        const bool taken = form.Function(values, in.Begin(), chars, units, out.Begin());
        ASSERT_EQ(taken, !hasZero) << where;
        if (taken) {
            ASSERT_EQ(Hex(Text(out.Begin(), out.Begin() + 2 * units)), Hex(expected)) << where;
        }
        ASSERT_TRUE(out.GuardsKept()) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, Utf7Classify, ::testing::ValuesIn(FormCases(bulk_utf7::kClassify)), FormCaseName());
INSTANTIATE_TEST_SUITE_P(Forms, Utf7DirectBytes, ::testing::ValuesIn(FormCases(bulk_utf7::kDirectBytes)),
                         FormCaseName());
INSTANTIATE_TEST_SUITE_P(Forms, Utf7DirectUnits, ::testing::ValuesIn(FormCases(bulk_utf7::kDirectUnits)),
                         FormCaseName());
INSTANTIATE_TEST_SUITE_P(Forms, Utf7DecodeRunUnits, ::testing::ValuesIn(FormCases(bulk_utf7::kDecodeRunUnits)),
                         FormCaseName());

}  // namespace
}  // namespace wrenfold::kernel_tests
