#include "charset_test_support.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>

#include "base/exception.h"
#include "charset/bulk.h"
#include "charset/registry.h"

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

// The converter's loop: AtEnd before every ReadChar, the UTF-7 reader's 0
// passed over, CanEncode asked while character references are off, and the
// writer flushed once at the end.
Outcome ViaClasses(const std::string& from, const std::string& to, const std::string& input, bool charRefs,
                   bool keepGoing) {
    Outcome outcome;
    TMemoryStream in;
    in.Write(input.data(), static_cast<std::int32_t>(input.size()));
    in.SetPosition(0);
    TMemoryStream out;
    std::unique_ptr<TCharReader> reader = NewCharReader(from);
    std::unique_ptr<TCharWriter> writer = NewCharWriter(to);
    reader->AttachStream(&in, false);
    writer->AttachStream(&out, false);
    writer->SetUseCharRefs(charRefs);
    const std::string key = CharsetKey(from);
    const bool zeroIsNoUnit = key == "utf-7";
    while (!reader->AtEnd()) {
        const std::int32_t offset = in.Position();
        char16_t unit = 0;
        try {
            unit = reader->ReadChar();
        } catch (const Exception& e) {
            std::string text = e.Message();
            if (text.empty()) {
                text = "byte " + ByteText(static_cast<std::uint8_t>(input[static_cast<std::size_t>(offset)])) +
                       " has no character in " + key;
            }
            outcome.Failures.push_back(OffsetLine(offset, text));
            if (!keepGoing || in.Position() == offset) break;
            continue;
        }
        if (unit == 0 && zeroIsNoUnit) continue;
        if (!charRefs && !writer->CanEncode(unit)) {
            outcome.Failures.push_back(OffsetLine(offset, "cannot encode " + UnitText(unit)));
            if (!keepGoing) break;
            continue;
        }
        writer->WriteChar(unit);
    }
    writer->Flush();
    writer->AttachStream(nullptr, false);
    outcome.Output.assign(out.Data().begin(), out.Data().end());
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

Outcome ViaBulkIn(bulk_dispatch::TInstructionSet set, const std::string& from, const std::string& to,
                  const std::string& input, bool charRefs, bool keepGoing, std::size_t piece, std::size_t room) {
    const bulk_dispatch::TScopedInstructionSet scope(set);
    return ViaBulk(from, to, input, charRefs, keepGoing, piece, room);
}

}  // namespace wrenfold::testing_support
