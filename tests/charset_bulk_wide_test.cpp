// The bulk kernels' AVX2 and AVX-512 forms, each beside the scalar twin and
// the SSE2/SSSE3 form of the same kernel, against readings written out here:
// every block boundary, a failure at each position, each output room. A form
// the processor lacks is skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "charset/bulk/ascii_runs.h"
#include "charset/bulk/kernels_wide.h"
#include "charset/bulk/kernels.h"
#include "charset/registry.h"
#include "charset/single_byte.h"
#include "charset/bulk/utf7_kernels.h"
#include "test_support.h"

namespace wrenfold {
namespace {

using bulk_kernels::TAdvance;
using testing_support::Hex;

// What the processor and the system offer, asked here rather than of the
// code under test.
bool HaveAvx2() { return __builtin_cpu_supports("avx2"); }
bool HaveAvx512() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl");
}
bool HaveAvx512Vbmi() { return HaveAvx512() && __builtin_cpu_supports("avx512vbmi"); }
bool HaveAvx512Vbmi2() { return HaveAvx512Vbmi() && __builtin_cpu_supports("avx512vbmi2"); }
bool HaveSse2() { return __builtin_cpu_supports("sse2"); }
bool HaveSsse3() { return __builtin_cpu_supports("ssse3"); }

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
std::string Text(const std::uint8_t* from, const std::uint8_t* to) {
    return std::string(reinterpret_cast<const char*>(from), static_cast<std::size_t>(to - from));
}

constexpr std::uint8_t kGuard = 0xEE;
constexpr std::size_t kGuardBytes = 256;

// --- The ASCII runs ------------------------------------------------------------

using TRunFunction = std::size_t (*)(const std::uint8_t*, std::size_t, std::uint8_t*, std::uint8_t);

struct RunForm {
    std::string Name;
    bool Present;
    TRunFunction Copy, Widen, Narrow;
};

void PrintTo(const RunForm& form, std::ostream* os) { *os << form.Name; }

std::vector<RunForm> RunForms() {
    using namespace ascii_runs;
    return {{"scalar", true, CopyScalar, WidenScalar, NarrowScalar},
            {"sse2", HaveSse2(), CopySse2, WidenSse2, NarrowSse2},
            {"avx2", HaveAvx2(), CopyAvx2, WidenAvx2, NarrowAvx2},
            {"avx512", HaveAvx512(), CopyAvx512, WidenAvx512, NarrowAvx512}};
}

class WideAsciiRuns : public ::testing::TestWithParam<RunForm> {};

// One run of `count` units: what the form returns and writes, against the
// count of leading units in [floor, 0x7F]; nothing written past `count`
// units.
void CheckRun(TRunFunction run, const std::vector<std::uint8_t>& bytes, std::size_t inWidth, std::size_t outWidth,
              std::uint8_t floor) {
    const std::size_t count = bytes.size() / inWidth;
    std::size_t expected = 0;
    while (expected < count) {
        const std::uint8_t low = bytes[inWidth * expected];
        const bool highZero = inWidth == 1 || bytes[inWidth * expected + 1] == 0;
        if (!highZero || low < floor || low >= 0x80) break;
        ++expected;
    }
    // The input sits at the end of its buffer, so that a read past it is
    // seen by the sanitizers.
    std::vector<std::uint8_t> in(bytes);
    std::vector<std::uint8_t> out(outWidth * count + kGuardBytes, kGuard);
    const std::string where = "floor " + std::to_string(floor) + ", input " + Hex(Text(bytes));
    ASSERT_EQ(run(in.data(), count, out.data(), floor), expected) << where;
    for (std::size_t i = 0; i < expected; ++i) {
        ASSERT_EQ(out[outWidth * i], bytes[inWidth * i]) << "unit " << i << ", " << where;
        if (outWidth == 2) {
            ASSERT_EQ(out[2 * i + 1], 0) << "unit " << i << ", " << where;
        }
    }
    for (std::size_t i = outWidth * count; i < out.size(); ++i) {
        ASSERT_EQ(out[i], kGuard) << "written past the run's room at " << i << ", " << where;
    }
}

TEST_P(WideAsciiRuns, TakeTheUnitsInRangeAtEveryLengthAndStop) {
    const RunForm& form = GetParam();
    if (!form.Present) GTEST_SKIP() << "the processor lacks " << form.Name;
    std::mt19937 random(17);
    for (std::size_t length = 0; length <= 200; length += (length < 70 ? 1 : 61)) {
        std::vector<std::uint8_t> ascii(length);
        for (std::uint8_t& b : ascii) b = static_cast<std::uint8_t>(1 + random() % 0x7F);
        // No stop, then a stop of each kind at each position.
        std::vector<std::pair<std::size_t, std::uint8_t>> stops = {{length, 0}};
        for (std::size_t at = 0; at < length; ++at) {
            for (const std::uint8_t bad : {0x00, 0x80, 0xFF, 0x7F}) stops.emplace_back(at, bad);
        }
        for (const auto& [at, bad] : stops) {
            std::vector<std::uint8_t> bytes = ascii;
            if (at < length) bytes[at] = bad;
            std::vector<std::uint8_t> wide;
            for (const std::uint8_t b : bytes) wide.insert(wide.end(), {b, 0});
            for (const std::uint8_t floor : {0, 1}) {
                CheckRun(form.Copy, bytes, 1, 1, floor);
                CheckRun(form.Widen, bytes, 1, 2, floor);
                CheckRun(form.Narrow, wide, 2, 1, floor);
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST_P(WideAsciiRuns, NarrowStopsAtAUnitWhoseHighByteIsSet) {
    const RunForm& form = GetParam();
    if (!form.Present) GTEST_SKIP() << "the processor lacks " << form.Name;
    for (std::size_t at = 0; at < 130; ++at) {
        for (const std::uint8_t high : {0x01, 0x80, 0xFF}) {
            std::vector<std::uint8_t> wide;
            for (std::size_t i = 0; i < 130; ++i) wide.insert(wide.end(), {static_cast<std::uint8_t>('A' + i % 26), 0});
            wide[2 * at + 1] = high;  // 'A' + k with a high byte: U+0141 and the like
            CheckRun(form.Narrow, wide, 2, 1, 0);
            if (HasFatalFailure()) return;
        }
    }
}

std::string FormName(const ::testing::TestParamInfo<RunForm>& info) { return info.param.Name; }

INSTANTIATE_TEST_SUITE_P(Forms, WideAsciiRuns, ::testing::ValuesIn(RunForms()), FormName);

// --- The kernels -----------------------------------------------------------------

using TKernel = std::function<TAdvance(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::uint8_t*)>;

struct KernelForm {
    std::string Name;
    bool Present;
    // Bytes of clean input that the form may leave at the end: its block
    // and the bytes it looks at past a block.
    std::size_t Slack;
};

// One read of the reference: where it ends and what it writes; a read that
// fails ends the list.
struct Read {
    std::size_t End;
    std::string Out;
    // Whether a vector form must take it: false for a read that only a
    // lenient reading gives, which the vector forms leave to the scalar one.
    bool Plain;
};

using TReference = std::function<std::vector<Read>(const std::vector<std::uint8_t>&)>;

// A form on one input with `room` bytes of output: it stops at a read's end
// with every read before it taken, writes what those reads write and
// nothing past `room`; with room to spare, it leaves at most its slack of
// the reads that it must take.
void CheckKernel(const KernelForm& form, const TKernel& kernel, const std::vector<Read>& reads,
                 const std::vector<std::uint8_t>& input, std::size_t room, bool ample) {
    std::vector<std::uint8_t> in(input);
    std::vector<std::uint8_t> out(room + kGuardBytes, kGuard);
    const TAdvance moved = kernel(in.data(), in.data() + in.size(), out.data(), out.data() + room);
    const auto taken = static_cast<std::size_t>(moved.In - in.data());
    const auto written = static_cast<std::size_t>(moved.Out - out.data());
    const std::string where = form.Name + ", took " + std::to_string(taken) + " of " + std::to_string(input.size()) +
                              ", room " + std::to_string(room) + ", input " + Hex(Text(input));
    ASSERT_LE(taken, input.size()) << where;
    ASSERT_LE(written, room) << where;
    std::string expected;
    std::size_t at = 0;
    std::size_t read = 0;
    for (; read < reads.size() && at < taken; ++read) {
        expected += reads[read].Out;
        at = reads[read].End;
    }
    ASSERT_EQ(at, taken) << "not at the end of a read that succeeds: " << where;
    ASSERT_EQ(Text(out.data(), out.data() + written), expected) << where;
    for (std::size_t i = room; i < out.size(); ++i) ASSERT_EQ(out[i], kGuard) << "written past the room, " << where;
    if (!ample) return;
    std::size_t plainEnd = taken;
    for (; read < reads.size() && reads[read].Plain; ++read) plainEnd = reads[read].End;
    EXPECT_LE(plainEnd - taken, form.Slack) << "stopped early, " << where;
}

// A kernel's forms with their functions, and its reference.
struct KernelSuite {
    std::vector<std::pair<KernelForm, TKernel>> Forms;
    TReference Reference;
    // Clean inputs of the lengths given, and items to put at each position
    // of them.
    std::function<std::vector<std::uint8_t>(std::size_t, std::mt19937&)> Clean;
    std::vector<std::vector<std::uint8_t>> Items;
    std::size_t OutPerIn;  // output room that is always enough, per input byte
};

void CheckSuite(const KernelSuite& suite) {
    std::mt19937 random(20261225);
    for (const auto& [form, kernel] : suite.Forms) {
        if (!form.Present) continue;
        SCOPED_TRACE(form.Name);
        for (std::size_t length = 0; length <= 300; length += (length < 140 ? 1 : 7)) {
            const std::vector<std::uint8_t> clean = suite.Clean(length, random);
            const std::vector<Read> reads = suite.Reference(clean);
            CheckKernel(form, kernel, reads, clean, suite.OutPerIn * clean.size() + 8, true);
            if (::testing::Test::HasFatalFailure()) return;
        }
        for (const std::size_t textLength : {200, 201, 202}) {
            const std::vector<std::uint8_t> text = suite.Clean(textLength, random);
            for (const std::vector<std::uint8_t>& item : suite.Items) {
                for (std::size_t at = 0; at <= 160; ++at) {
                    std::vector<std::uint8_t> input(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at));
                    input.insert(input.end(), item.begin(), item.end());
                    // What follows the item begins a read of its own.
                    std::vector<std::uint8_t> rest = suite.Clean(textLength - at, random);
                    input.insert(input.end(), rest.begin(), rest.end());
                    CheckKernel(form, kernel, suite.Reference(input), input, suite.OutPerIn * input.size() + 8, true);
                    if (::testing::Test::HasFatalFailure()) return;
                }
            }
            for (std::size_t room = 0; room <= 400; ++room) {
                CheckKernel(form, kernel, suite.Reference(text), text, room, false);
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

void PutUnit(std::vector<std::uint8_t>& out, std::uint16_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
}
std::string UnitBytes(std::uint16_t unit) { return std::string{static_cast<char>(unit), static_cast<char>(unit >> 8)}; }

// UTF-8 as the system writes it: one to three bytes a unit, surrogate halves
// one by one.
std::string Utf8Of(std::uint16_t unit) {
    std::string out;
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
    return out;
}

// Units of every length of UTF-8, edges and surrogates among them; or, in
// runs of text that kernels take by faster paths, only those below U+0800,
// or ASCII with a unit of two bytes now and then.
enum class TMix { Any, UpToTwoBytes, MostlyAscii };

std::uint16_t SomeUnit(std::mt19937& random, TMix mix) {
    static constexpr std::uint16_t kEdges[] = {0x0000, 0x0001, 0x007F, 0x0080, 0x07FF, 0x0800, 0x0FFF, 0x1000,
                                               0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFE, 0xFFFF};
    static constexpr std::uint16_t kTwoByteEdges[] = {0x0000, 0x0001, 0x007F, 0x0080, 0x07FF};
    if (mix == TMix::UpToTwoBytes) {
        switch (random() % 4) {
        case 0: return kTwoByteEdges[random() % std::size(kTwoByteEdges)];
        case 1: return static_cast<std::uint16_t>(0x20 + random() % 0x5F);
        default: return static_cast<std::uint16_t>(0x80 + random() % 0x780);
        }
    }
    if (mix == TMix::MostlyAscii) {
        return random() % 40 == 0 ? static_cast<std::uint16_t>(0x80 + random() % 0x780)
                                  : static_cast<std::uint16_t>(0x20 + random() % 0x5F);
    }
    switch (random() % 6) {
    case 0: return kEdges[random() % std::size(kEdges)];
    case 1:
    case 2: return static_cast<std::uint16_t>(0x20 + random() % 0x5F);
    case 3: return static_cast<std::uint16_t>(0x80 + random() % 0x780);
    default: return static_cast<std::uint16_t>(0x800 + random() % 0xF800);
    }
}

// The mix of an input, by its length, so that every length meets each.
TMix MixFor(std::size_t length) { return static_cast<TMix>(length % 3); }

KernelForm Form(const std::string& name, bool present, std::size_t slack) { return {name, present, slack}; }

// --- UTF-16LE to UTF-8 ---------------------------------------------------------------

std::vector<Read> Utf16ToUtf8Reads(const std::vector<std::uint8_t>& in) {
    std::vector<Read> reads;
    for (std::size_t i = 0; i + 2 <= in.size(); i += 2) {
        reads.push_back({i + 2, Utf8Of(static_cast<std::uint16_t>(in[i] | in[i + 1] << 8)), true});
    }
    return reads;
}

TEST(WideKernels, Utf16ToUtf8InEveryForm) {
    using namespace bulk_kernels;
    KernelSuite suite;
    suite.Forms = {{Form("scalar", true, 16), Utf16ToUtf8Scalar},
                   {Form("ssse3", HaveSsse3(), 16), Utf16ToUtf8Ssse3},
                   {Form("avx2", HaveAvx2(), 32), Utf16ToUtf8Avx2},
                   {Form("avx512", HaveAvx512Vbmi2(), 64), Utf16ToUtf8Avx512}};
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
    CheckSuite(suite);
}

// A whole block of U+0800 units in every form: E0 A0 80 each.
TEST(WideKernels, Utf16ToUtf8WritesU0800AsThreeBytes) {
    using namespace bulk_kernels;
    const std::vector<std::pair<KernelForm, TKernel>> forms = {
        {Form("scalar", true, 16), Utf16ToUtf8Scalar},
        {Form("ssse3", HaveSsse3(), 16), Utf16ToUtf8Ssse3},
        {Form("avx2", HaveAvx2(), 32), Utf16ToUtf8Avx2},
        {Form("avx512", HaveAvx512Vbmi2(), 64), Utf16ToUtf8Avx512}};
    std::vector<std::uint8_t> in;
    std::string expected;
    for (int i = 0; i < 128; ++i) {
        PutUnit(in, 0x0800);
        expected += "\xE0\xA0\x80";
    }
    for (const auto& [form, kernel] : forms) {
        if (!form.Present) continue;
        std::vector<std::uint8_t> out(3 * 128 + 64);
        const TAdvance moved = kernel(in.data(), in.data() + in.size(), out.data(), out.data() + out.size());
        ASSERT_EQ(moved.In, in.data() + in.size()) << form.Name;
        EXPECT_EQ(Hex(Text(out.data(), moved.Out)), Hex(expected)) << form.Name;
    }
}

// --- UTF-8 to UTF-16LE -------------------------------------------------------------

// The system's reading of UTF-8: the lead says the length (00..7F one,
// C0..DF two, E0..EF three; 80..BF and F0..FF none), a continuation byte's
// high bits are not looked at, and a unit that a shorter sequence gives
// fails.
std::vector<Read> Utf8Reads(const std::vector<std::uint8_t>& in) {
    std::vector<Read> reads;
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

TEST(WideKernels, Utf8ToUtf16InEveryForm) {
    using namespace bulk_kernels;
    KernelSuite suite;
    // The scalar form takes 16 reads while 48 bytes are left.
    suite.Forms = {{Form("scalar", true, 48 + 48), Utf8ToUtf16Scalar},
                   {Form("ssse3", HaveSsse3(), 16 + 18), Utf8ToUtf16Ssse3},
                   {Form("avx2", HaveAvx2(), 32 + 34), Utf8ToUtf16Avx2},
                   {Form("avx512", HaveAvx512Vbmi2(), 64 + 66), Utf8ToUtf16Avx512}};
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
    CheckSuite(suite);
}

// --- A single-byte charset to UTF-16LE ------------------------------------------

std::vector<Read> SingleByteReads(const TCodeTable& table, const std::vector<std::uint8_t>& in) {
    std::vector<Read> reads;
    for (std::size_t i = 0; i < in.size() && table[in[i]] != 0; ++i) {
        reads.push_back({i + 1, UnitBytes(table[in[i]]), true});
    }
    return reads;
}

void CheckSingleByteToUtf16(const TCodeTable& table, const std::vector<std::uint8_t>& failing) {
    using namespace bulk_kernels;
    const auto decode = std::make_shared<TDecodeTable>(MakeDecodeTable(table));
    auto with = [decode](auto form) {
        return [decode, form](const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                              std::uint8_t* outEnd) { return form(*decode, in, inEnd, out, outEnd); };
    };
    KernelSuite suite;
    suite.Forms = {{Form("scalar", true, 16), with(SingleByteToUtf16Scalar)},
                   {Form("sse2", HaveSse2(), 16), with(SingleByteToUtf16Sse2)},
                   {Form("avx512", HaveAvx512Vbmi(), 64), with(SingleByteToUtf16Avx512)}};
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
    CheckSuite(suite);
}

TEST(WideKernels, SingleByteToUtf16InEveryFormForTheRegisteredTables) {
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
        CheckSingleByteToUtf16(table, failing);
        if (HasFatalFailure()) return;
    }
}

// A table unlike any charset's: no half as ASCII, units with a low or a high
// byte of 0, and bytes without character in both halves.
TEST(WideKernels, SingleByteToUtf16InEveryFormForAnyTable) {
    TCodeTable table{};
    std::mt19937 random(4);
    for (std::size_t b = 0; b < 256; ++b) table[b] = static_cast<std::uint16_t>(1 + random() % 0xFFFF);
    table[0x05] = 0x0100;
    table[0x85] = 0x0001;
    table[0xFE] = 0xFF00;
    table[0x7F] = 0x00FF;
    const std::vector<std::uint8_t> failing = {0x00, 0x3C, 0x80, 0xC1, 0xFF};
    for (const std::uint8_t b : failing) table[b] = 0;
    CheckSingleByteToUtf16(table, failing);
}

// --- UTF-16LE to a single-byte charset ------------------------------------------

// The units that the charset's own table maps, and the byte that the table
// gives for each where only one byte maps to it.
void CheckUtf16ToSingleByte(const std::string& name) {
    using namespace bulk_kernels;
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
    auto with = [inverse](auto form) {
        return [inverse, form](const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                               std::uint8_t* outEnd) { return form(*inverse, in, inEnd, out, outEnd); };
    };
    KernelSuite suite;
    suite.Forms = {{Form("scalar", true, 16), with(Utf16ToSingleByteScalar)},
                   {Form("sse2", HaveSse2(), 32), with(Utf16ToSingleByteSse2)},
                   {Form("avx512", HaveAvx512Vbmi(), 128), with(Utf16ToSingleByteAvx512)}};
    suite.Reference = [inverse](const std::vector<std::uint8_t>& in) {
        std::vector<Read> reads;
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
    CheckSuite(suite);
}

TEST(WideKernels, Utf16ToSingleByteInEveryForm) {
    for (const char* name : {"iso-8859-2", "cp-1250", "iso-8859-5", "iso-8859-1"}) {
        SCOPED_TRACE(name);
        CheckUtf16ToSingleByte(name);
        if (HasFatalFailure()) return;
    }
}

// --- UTF-7 reading: classes and direct text ---------------------------------------

struct Utf7Form {
    std::string Name;
    bool Present;
    void (*Classify)(const std::uint8_t*, bulk_utf7::TWindow&);
    std::size_t (*DirectBytes)(const std::uint8_t*, std::size_t, std::uint8_t*);
    std::size_t (*DirectUnits)(const std::uint8_t*, std::size_t, std::uint8_t*);
};

void PrintTo(const Utf7Form& form, std::ostream* os) { *os << form.Name; }

std::vector<Utf7Form> Utf7Forms() {
    using namespace bulk_utf7;
    return {{"scalar", true, ClassifyScalar, DirectBytesScalar, DirectUnitsScalar},
            {"sse2", HaveSse2(), ClassifySse2, DirectBytesSse2, DirectUnitsSse2},
            {"avx2", HaveAvx2(), ClassifyAvx2, DirectBytesAvx2, DirectUnitsAvx2},
            {"avx512", HaveAvx512(), ClassifyAvx512, DirectBytesAvx512, DirectUnitsAvx512}};
}

class WideUtf7Reading : public ::testing::TestWithParam<Utf7Form> {};

// Base64 characters as RFC 2152 lists them, "+" with them; direct text is
// any byte but "+", 0 and those above 0x7F.
bool IsBase64(std::uint8_t byte) {
    const std::string kSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    return byte != 0 && kSet.find(static_cast<char>(byte)) != std::string::npos;
}
bool IsDirect(std::uint8_t byte) { return byte != 0 && byte != '+' && byte < 0x80; }

TEST_P(WideUtf7Reading, ClassifiesEveryByteAtEveryPlace) {
    const Utf7Form& form = GetParam();
    if (!form.Present) GTEST_SKIP() << "the processor lacks " << form.Name;
    for (int value = 0; value < 256; ++value) {
        for (std::size_t place = 0; place < 64; place += 7) {
            std::vector<std::uint8_t> in(64);
            for (std::size_t i = 0; i < 64; ++i) in[i] = static_cast<std::uint8_t>((value + 37 * i) & 0xFF);
            in[place] = static_cast<std::uint8_t>(value);
            bulk_utf7::TWindow window;
            form.Classify(in.data(), window);
            std::uint64_t stop = 0, base64 = 0, dash = 0;
            std::string wide;
            for (std::size_t i = 0; i < 64; ++i) {
                stop |= std::uint64_t{!IsDirect(in[i])} << i;
                base64 |= std::uint64_t{IsBase64(in[i])} << i;
                dash |= std::uint64_t{in[i] == '-'} << i;
                wide += std::string{static_cast<char>(in[i]), '\0'};
            }
            const std::string where = Hex(Text(in));
            ASSERT_EQ(window.Stop, stop) << where;
            ASSERT_EQ(window.Base64, base64) << where;
            ASSERT_EQ(window.Dash, dash) << where;
            ASSERT_EQ(Hex(Text(window.Wide, window.Wide + 128)), Hex(wide)) << where;
        }
    }
}

TEST_P(WideUtf7Reading, TakesDirectTextUpToEachStop) {
    const Utf7Form& form = GetParam();
    if (!form.Present) GTEST_SKIP() << "the processor lacks " << form.Name;
    for (std::size_t length = 0; length <= 140; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            for (const std::uint8_t stop :
                 {std::uint8_t{'+'}, std::uint8_t{0x00}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
                if (at == length && stop != '+') continue;
                std::vector<std::uint8_t> in(length);
                for (std::size_t i = 0; i < length; ++i) in[i] = static_cast<std::uint8_t>(1 + (i * 31) % 0x7F);
                for (std::uint8_t& b : in) b = b == '+' ? '-' : b;
                if (at < length) in[at] = stop;
                const std::string where = Hex(Text(in));
                std::vector<std::uint8_t> bytes(length + kGuardBytes, kGuard);
                std::vector<std::uint8_t> units(2 * length + kGuardBytes, kGuard);
                ASSERT_EQ(form.DirectBytes(in.data(), length, bytes.data()), at) << where;
                ASSERT_EQ(form.DirectUnits(in.data(), length, units.data()), at) << where;
                for (std::size_t i = 0; i < at; ++i) {
                    ASSERT_EQ(bytes[i], in[i]) << where;
                    ASSERT_EQ(units[2 * i], in[i]) << where;
                    ASSERT_EQ(units[2 * i + 1], 0) << where;
                }
                for (std::size_t i = length; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], kGuard) << where;
                for (std::size_t i = 2 * length; i < units.size(); ++i) ASSERT_EQ(units[i], kGuard) << where;
            }
        }
    }
}

std::string Utf7FormName(const ::testing::TestParamInfo<Utf7Form>& info) { return info.param.Name; }

INSTANTIATE_TEST_SUITE_P(Forms, WideUtf7Reading, ::testing::ValuesIn(Utf7Forms()), Utf7FormName);

}  // namespace
}  // namespace wrenfold
