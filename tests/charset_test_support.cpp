#include "charset_test_support.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <cstdio>
#include <memory>
#include <span>

#include "base/exception.h"
#include "charset/bulk.h"
#include "charset/registry.h"
#include "classes_loop.h"
#include "test_support.h"

namespace wrenfold::testing_support {

namespace {

std::string ByteText(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
    return text;
}

std::string UnitText(char16_t unit) {
    char text[8];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(unit));
    return text;
}

}  // namespace

std::string HexUnits(const std::u16string& units) {
    std::string out;
    char piece[8];
    for (const char16_t unit : units) {
        std::snprintf(piece, sizeof piece, "U+%04X", static_cast<unsigned>(unit));
        if (!out.empty()) out += ' ';
        out += piece;
    }
    return out;
}

TMemoryStream* NewStreamOf(const std::string& bytes) {
    auto* stream = new TMemoryStream();
    stream->Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    stream->SetPosition(0);
    return stream;
}

std::string ContentsOf(const TMemoryStream& stream) { return std::string(stream.Data().begin(), stream.Data().end()); }

std::string Transcript(TCharReader& reader, const std::string& bytes) {
    TMemoryStream* stream = NewStreamOf(bytes);
    reader.AttachStream(stream, true);
    std::string out;
    char piece[16];
    while (!reader.AtEnd()) {
        if (!out.empty()) out += ' ';
        const std::int32_t before = stream->Position();
        try {
            const char16_t unit = reader.ReadChar();
            std::snprintf(piece, sizeof piece, "U+%04X", static_cast<unsigned>(unit));
            out += piece;
        } catch (const Exception& e) {
            const std::int32_t after = stream->Position();
            out += dynamic_cast<const EIllegalChar*>(&e) != nullptr ? "!" : "!!";
            out += std::to_string(before) + "-" + std::to_string(after) + ":" + e.Message();
            if (after == before) {
                out += " (no progress)";
                break;
            }
        }
    }
    return out;
}

std::string WriteAll(TCharWriter& writer, const std::u16string& units) {
    auto* stream = new TMemoryStream();
    writer.AttachStream(stream, true);
    for (const char16_t unit : units) writer.WriteChar(unit);
    writer.Flush();
    return ContentsOf(*stream);
}

std::string OffsetLine(std::int64_t offset, const std::string& text) { return std::to_string(offset) + ": " + text; }

Outcome ViaClasses(const std::string& from, const std::string& to, const std::string& input, bool charRefs,
                   bool keepGoing) {
    const reference::TClassesOutcome through = reference::ConvertThroughClasses(from, to, input, charRefs, keepGoing);
    Outcome outcome;
    outcome.Output = through.Output;
    const std::string key = CharsetKey(from);
    // In the tool's words, spelt out here rather than by FailureText, which
    // the bulk side's lines come from.
    for (const TConversionFailure& failure : through.Failures) {
        std::string text = failure.Message;
        if (failure.Kind == TConversionFailure::TKind::Unencodable) {
            text = "cannot encode " + UnitText(failure.Unit);
        } else if (text.empty()) {
            text = "byte " + ByteText(failure.Byte) + " has no character in " + key;
        }
        outcome.Failures.push_back(OffsetLine(failure.Offset, text));
    }
    return outcome;
}

// The bulk converter fed `piece` bytes at a time into `room` bytes of
// output.
Outcome ViaBulk(const std::string& from, const std::string& to, const std::string& input, bool charRefs, bool keepGoing,
                std::size_t piece, std::size_t room) {
    Outcome outcome;
    std::unique_ptr<TBulkConverter> converter = TBulkConverter::Create(from, to);
    converter->SetUseCharRefs(charRefs);
    std::vector<std::uint8_t> out(room);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
    std::size_t position = 0;
    bool stopped = false;
    const std::string key = CharsetKey(from);
    do {
        const std::size_t n = std::min(piece, input.size() - position);
        const bool last = position + n == input.size();
        std::span<const std::uint8_t> rest(bytes + position, n);
        for (;;) {
            const TBulkStep step = converter->Convert(rest, out, last);
            outcome.Output.append(reinterpret_cast<const char*>(out.data()), step.Produced);
            rest = rest.subspan(step.Consumed);
            if (step.Status == TBulkStatus::Failed) {
                const TConversionFailure& failure = converter->Failure();
                outcome.Failures.push_back(OffsetLine(failure.Offset, FailureText(failure, key)));
                if (!keepGoing) {
                    stopped = true;
                    break;
                }
                continue;
            }
            if (step.Status == TBulkStatus::Done) break;
        }
        position += n;
    } while (!stopped && position < input.size());
    if (!stopped && input.empty()) {
        const TBulkStep step = converter->Convert({}, out, true);
        outcome.Output.append(reinterpret_cast<const char*>(out.data()), step.Produced);
    }
    const std::size_t flushed = converter->Flush(out);
    outcome.Output.append(reinterpret_cast<const char*>(out.data()), flushed);
    return outcome;
}

Outcome ViaBulkIn(cpu::TInstructionSet set, const std::string& from, const std::string& to, const std::string& input,
                  bool charRefs, bool keepGoing, std::size_t piece, std::size_t room) {
    const cpu::TScopedInstructionSet scope(set);
    return ViaBulk(from, to, input, charRefs, keepGoing, piece, room);
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Where two outputs part, with some bytes of each around it.
std::string Difference(const std::string& expected, const std::string& actual) {
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    const std::size_t from = at < 8 ? 0 : at - 8;
    return "outputs differ at byte " + std::to_string(at) + " (of " + std::to_string(expected.size()) + " and " +
           std::to_string(actual.size()) + "): expected ..." + Hex(expected.substr(from, 24)) + "..., got ..." +
           Hex(actual.substr(from, 24)) + "...";
}

// The units through the charset's own writer (a unit it cannot encode is
// dropped), flushed.
std::string Encoded(const std::string& charset, const std::u16string& units) {
    TMemoryStream out;
    std::unique_ptr<TCharWriter> writer = NewCharWriter(charset);
    writer->AttachStream(&out, false);
    for (const char16_t unit : units) writer->WriteChar(unit);
    writer->Flush();
    writer->AttachStream(nullptr, false);
    return std::string(out.Data().begin(), out.Data().end());
}

void PrintTo(const KernelCase& c, std::ostream* os) { *os << c.Name << ": " << c.From << " -> " << c.To; }

using std::string_literals::operator""s;

namespace {

std::u16string Repeated(const std::u16string& text, std::size_t times) {
    std::u16string all;
    for (std::size_t i = 0; i < times; ++i) all += text;
    return all;
}

}  // namespace

std::vector<KernelCase> KernelCases() {
    const std::u16string ascii = Repeated(u"The quick brown fox jumps over the lazy dog. ", 3);
    const std::u16string latin2 = Repeated(
        u"P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD k\u016F\u0148 "
        u"\u00FAp\u011Bl \u010F\u00E1belsk\u00E9 \u00F3dy. Za\u017C\u00F3\u0142\u0107. ",
        3);
    const std::u16string cyrillic = Repeated(
        u"\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451 "
        u"\u044D\u0442\u0438\u0445 \u043C\u044F\u0433\u043A\u0438\u0445, "
        u"\u03BE\u03B5\u03C3\u03BA\u03B5\u03C0\u03AC\u03B6\u03C9 ",
        3);
    const std::u16string cjk = Repeated(
        u"\u6211\u80FD\u541E\u4E0B\u73BB\u7483\u3002 \u3044\u308D\u306F, "
        u"\U0001F600\u0800\u07FF\uFFFF\u00A9 ",
        4);
    const std::vector<std::string> utf8Items = {"\x80"s,
                                                "\xBF\xBF"s,
                                                "\xC0\xAF"s,
                                                "\xC1\x81"s,
                                                "\xE0\x9F\xBF"s,
                                                "\xE0\xA0\x80"s,
                                                "\xF0\x9F\x98\x80"s,
                                                "\xFE"s,
                                                "\xC3"s
                                                "A",
                                                "\xE2\x82"s
                                                "AB",
                                                "\xDF"s,
                                                "\xED\xA0\x80"s,
                                                "\0"s};
    const std::vector<std::string> wideItems = {"\0\0"s, "\xAC\x20"s, "\x2D\x4E"s, "\x00\xD8"s, "A"s, "\xFF\x07"s};
    const std::vector<std::string> byteItems = {"\0"s, "\x81"s, "\x98"s, "\xFF"s, "\x80"s};
    std::vector<KernelCase> cases;
    const std::pair<std::string, std::u16string> texts[] = {
        {"Ascii", ascii}, {"Latin2", latin2}, {"CyrillicGreek", cyrillic}, {"Cjk", cjk}};
    for (const auto& [name, text] : texts) {
        cases.push_back({"Utf8ToUtf16" + name, "utf-8", "widestring", text, utf8Items});
        cases.push_back({"Utf16ToUtf8" + name, "widestring", "utf-8", text, wideItems});
        if (name == "Cjk" || name == "CyrillicGreek") continue;
        cases.push_back({"Utf16ToIso8859_2" + name, "widestring", "iso-8859-2", text, wideItems});
        cases.push_back({"Utf16ToCp1250" + name, "widestring", "cp-1250", text, wideItems});
        cases.push_back({"Iso8859_2ToUtf16" + name, "iso-8859-2", "widestring", text, byteItems});
        cases.push_back({"Cp1250ToUtf16" + name, "cp-1250", "widestring", text, byteItems});
    }
    return cases;
}

std::string Written(const std::u16string& units) {
    TMemoryStream out;
    std::unique_ptr<TCharWriter> writer = NewCharWriter("utf-7");
    writer->AttachStream(&out, false);
    for (const char16_t unit : units) writer->WriteChar(unit);
    writer->Flush();
    writer->AttachStream(nullptr, false);
    return std::string(out.Data().begin(), out.Data().end());
}

std::string AsUtf16(const std::u16string& units) {
    std::string bytes;
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

namespace {

std::u16string UnitRunsAtEveryPlace(std::mt19937& random) {
    static constexpr char16_t kDirect[] = {u' ', u'a', u'-', u'.', u'Z', u'\n', u'?', u'7', u'\''};
    static constexpr char16_t kOthers[] = {u'+',   u',',   u'!',   0x0000, 0x00E9, 0x0141, 0x0416,
                                           0x4E2D, 0xD800, 0xFFFF, 0x0080, 0x7F00, 0x8000, 0x012B};
    std::u16string units;
    int place = 0;
    for (int length = 0; length <= 70; ++length) {
        for (const char16_t close : kDirect) {
            for (int i = 0; i < place % 37; ++i) units += kDirect[random() % std::size(kDirect)];
            for (int i = 0; i < length; ++i) units += kOthers[random() % std::size(kOthers)];
            units += close;
            place += 5;
        }
    }
    for (int place2 = 0; place2 < 40; ++place2) {
        units += std::u16string(static_cast<std::size_t>(place2), u'q') + u"+a+" + char16_t{0x0100};
    }
    return units;
}

}  // namespace

std::u16string SomeUnitRuns() {
    std::mt19937 random(0x7A12);
    return UnitRunsAtEveryPlace(random);
}

}  // namespace wrenfold::testing_support
