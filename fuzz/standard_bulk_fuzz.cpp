// The bulk path with the standard charsets against the standard objects
// driven a code point at a time (ReadPoint, CanEncodePoint, WritePoint), as
// the objects' loop drives them: for every pair of standard keys, with and
// without char refs and -c, the same bytes and failures at the same
// offsets, for the whole input and for pieces of any size into little
// room. Bytes: FROM, TO (indexes into the standard keys), flags (bit 0 char
// refs, bit 1 go on after failures, bits 3 to 7 the instruction set of the
// kernels, among those the processor has: fuzz::InstructionSetAt), a seed
// for the piece sizes; the rest is the input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/stream.h"
#include "charset/bulk.h"
#include "charset/standard.h"
#include "charset/standard/codec.h"
#include "fuzz_support.h"

using namespace wrenfold;

namespace {

struct Outcome {
    std::string Output;
    std::vector<TConversionFailure> Failures;
};

Outcome WithObjects(const std::string& from, const std::string& to, std::string_view input, bool charRefs,
                    bool keepGoing) {
    Outcome outcome;
    TMemoryStream source;
    source.Write(input.data(), static_cast<std::int32_t>(input.size()));
    source.SetPosition(0);
    TMemoryStream target;
    std::unique_ptr<TCharReader> readerObject = NewStandardReader(from);
    std::unique_ptr<TCharWriter> writerObject = NewStandardWriter(to);
    auto& reader = static_cast<standard::TStandardReader&>(*readerObject);
    auto& writer = static_cast<standard::TStandardWriter&>(*writerObject);
    reader.AttachStream(&source, false);
    writer.AttachStream(&target, false);
    writer.SetUseCharRefs(charRefs);
    // Where the last refusal that took no byte was: a second one there
    // would come back for ever.
    std::int32_t stuckAt = -1;
    while (!reader.AtEnd()) {
        const std::int32_t offset = source.Position();
        char32_t cp = 0;
        try {
            cp = reader.ReadPoint();
        } catch (const EMalformed& e) {
            const bool tookNothing = source.Position() == offset;
            if (tookNothing && stuckAt == offset) break;
            if (tookNothing) stuckAt = offset;
            TConversionFailure failure;
            failure.Offset = offset;
            failure.Message = e.Message();
            if (static_cast<std::size_t>(offset) < input.size())
                failure.Byte = static_cast<std::uint8_t>(input[offset]);
            outcome.Failures.push_back(failure);
            if (!keepGoing) break;
            continue;
        }
        if (!charRefs && !writer.CanEncodePoint(cp)) {
            TConversionFailure failure;
            failure.Kind = TConversionFailure::TKind::Unencodable;
            failure.Offset = offset;
            failure.Unit = cp;
            outcome.Failures.push_back(failure);
            if (!keepGoing) break;
            continue;
        }
        writer.WritePoint(cp);
    }
    writer.Flush();
    writer.AttachStream(nullptr, false);
    outcome.Output.assign(target.Data().begin(), target.Data().end());
    return outcome;
}

Outcome InPieces(const std::string& from, const std::string& to, std::string_view input, bool charRefs, bool keepGoing,
                 std::uint32_t seed) {
    Outcome outcome;
    std::unique_ptr<TBulkConverter> converter = TBulkConverter::Create(from, to, TCharsetFamily::Standard);
    converter->SetUseCharRefs(charRefs);
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    std::vector<std::uint8_t> room(TBulkConverter::kMinOutput + 64);
    const auto* data = reinterpret_cast<const std::uint8_t*>(input.data());
    std::size_t position = 0;
    bool stopped = false;
    bool ended = input.empty();
    bool last = ended;
    if (ended) {
        // One call that ends an empty input.
        const TBulkStep step = converter->Convert({}, room, true);
        outcome.Output.append(reinterpret_cast<const char*>(room.data()), step.Produced);
    }
    while (!stopped && !ended) {
        const std::size_t count = std::min<std::size_t>(1 + next(17), input.size() - position);
        ended = position + count == input.size();
        last = ended;
        std::span<const std::uint8_t> rest(data + position, count);
        for (;;) {
            const std::span<std::uint8_t> out(room.data(), TBulkConverter::kMinOutput + next(64));
            const TBulkStep step = converter->Convert(rest, out, last);
            outcome.Output.append(reinterpret_cast<const char*>(room.data()), step.Produced);
            rest = rest.subspan(step.Consumed);
            if (step.Status == TBulkStatus::Failed) {
                outcome.Failures.push_back(converter->Failure());
                if (!keepGoing) {
                    stopped = true;
                    break;
                }
                continue;
            }
            if (step.Status == TBulkStatus::Done) break;
        }
        position += count;
    }
    const std::size_t flushed = converter->Flush(std::span<std::uint8_t>(room.data(), TBulkConverter::kMinOutput));
    outcome.Output.append(reinterpret_cast<const char*>(room.data()), flushed);
    return outcome;
}

std::string Describe(const Outcome& outcome, const std::string& from) {
    std::string text = "output " + fuzz::Hex(outcome.Output) + "\n";
    for (const TConversionFailure& f : outcome.Failures) {
        text += "  at " + std::to_string(f.Offset) + ": " + FailureText(f, from) + "\n";
    }
    return text;
}

bool Same(const TConversionFailure& a, const TConversionFailure& b) {
    if (a.Kind != b.Kind || a.Offset != b.Offset) return false;
    if (a.Kind == TConversionFailure::TKind::Unencodable) return a.Unit == b.Unit;
    return a.Message == b.Message && a.Byte == b.Byte;
}

bool Same(const Outcome& a, const Outcome& b) {
    if (a.Output != b.Output || a.Failures.size() != b.Failures.size()) return false;
    for (std::size_t i = 0; i < a.Failures.size(); ++i) {
        if (!Same(a.Failures[i], b.Failures[i])) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnsureLoaded();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const auto keys = StandardCharsetKeys();
    const std::string from(keys[input.Byte() % keys.size()]);
    const std::string to(keys[input.Byte() % keys.size()]);
    const std::uint8_t flags = input.Byte();
    const bool charRefs = (flags & 1) != 0;
    const bool keepGoing = (flags & 2) != 0;
    const cpu::TInstructionSet set = fuzz::InstructionSetAt(flags >> 3);
    const std::uint32_t seed = input.Byte();
    const std::string_view bytes = input.Rest();

    const Outcome expected = WithObjects(from, to, bytes, charRefs, keepGoing);
    const std::string detail = "[" + from + "] -> [" + to + "] " + std::string(cpu::InstructionSetName(set)) +
                               (charRefs ? " char refs" : "") + (keepGoing ? " -c" : "") + " on " + fuzz::Hex(bytes) +
                               "\nobjects: " + Describe(expected, from);

    // The converters, made here, take the kernels of the input's set.
    const cpu::TScopedInstructionSet scoped(set);
    TBulkOptions options;
    options.UseCharRefs = charRefs;
    options.KeepGoing = keepGoing;
    options.Family = TCharsetFamily::Standard;
    const TBulkResult whole = ConvertBuffer(from, to, bytes, options);
    FUZZ_CHECK(whole.Known, detail);
    const Outcome bulk{whole.Output, whole.Failures};
    FUZZ_CHECK(Same(bulk, expected), detail + "bulk:    " + Describe(bulk, from));

    const Outcome pieces = InPieces(from, to, bytes, charRefs, keepGoing, seed);
    FUZZ_CHECK(Same(pieces, expected), detail + "pieces:  " + Describe(pieces, from));
    return 0;
}
