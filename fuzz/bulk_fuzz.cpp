// The bulk conversion path against the reader and writer classes driven one
// code unit at a time, as wrenfold-conv drove them: for every pair of
// registered charsets (from widestring, any code units reach every writer),
// with and without char refs and -c, the same bytes and the same failures
// at the same offsets; and the same again when the input comes in pieces of
// any size and the output has little room, the last one marked or followed
// by a call without input (as ConvertStream ends). Bytes: FROM, TO, flags
// (bit 0 char refs, bit 1 go on after failures, bit 2 end with a call
// without input, bits 3 to 7 the instruction set of the bulk kernels, among
// those the processor has: fuzz::InstructionSetAt), a seed for the piece sizes; the rest is the
// input. Each pair's converter is made once per instruction set and serves
// every input after that, as one converter serves a run's inputs in
// wrenfold-conv: that makes a new input from a used converter part of what
// is checked.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "charset/bulk.h"
#include "cpu/instruction_sets.h"
#include "charset/registry.h"
#include "classes_loop.h"
#include "fuzz_support.h"

using namespace wrenfold;

namespace {

struct Outcome {
    std::string Output;
    std::vector<TConversionFailure> Failures;
};

using cpu::TInstructionSet;

// The converter of a pair whose kernels are those of `set`, made on first
// use and kept for the process.
TBulkConverter& ConverterFor(const std::string& from, const std::string& to, TInstructionSet set) {
    static std::map<std::tuple<std::string, std::string, TInstructionSet>, std::unique_ptr<TBulkConverter>> made;
    std::unique_ptr<TBulkConverter>& converter = made[{from, to, set}];
    if (converter == nullptr) {
        const cpu::TScopedInstructionSet scoped(set);
        converter = TBulkConverter::Create(from, to);
        FUZZ_CHECK(converter != nullptr, "[" + from + "] -> [" + to + "]");
    }
    return *converter;
}

Outcome InPieces(TBulkConverter& converter, std::string_view input, bool keepGoing, bool emptyLast,
                 std::uint32_t seed) {
    Outcome outcome;
    converter.BeginInput();
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    std::vector<std::uint8_t> room(TBulkConverter::kMinOutput + 64);
    const auto* data = reinterpret_cast<const std::uint8_t*>(input.data());
    std::size_t position = 0;
    bool stopped = false;
    bool ended = false;
    while (!stopped && !ended) {
        const std::size_t count = std::min<std::size_t>(1 + next(17), input.size() - position);
        ended = position + count == input.size();
        const bool last = ended && !emptyLast;
        std::span<const std::uint8_t> rest(data + position, count);
        for (;;) {
            const std::span<std::uint8_t> out(room.data(), TBulkConverter::kMinOutput + next(64));
            const TBulkStep step = converter.Convert(rest, out, last);
            outcome.Output.append(reinterpret_cast<const char*>(room.data()), step.Produced);
            rest = rest.subspan(step.Consumed);
            if (step.Status == TBulkStatus::Failed) {
                outcome.Failures.push_back(converter.Failure());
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
    while (!stopped && emptyLast) {
        const std::span<std::uint8_t> out(room.data(), TBulkConverter::kMinOutput + next(64));
        const TBulkStep step = converter.Convert({}, out, true);
        outcome.Output.append(reinterpret_cast<const char*>(room.data()), step.Produced);
        if (step.Status == TBulkStatus::Failed) {
            outcome.Failures.push_back(converter.Failure());
            if (!keepGoing) break;
            continue;
        }
        if (step.Status == TBulkStatus::Done) break;
    }
    const std::size_t flushed = converter.Flush(std::span<std::uint8_t>(room.data(), TBulkConverter::kMinOutput));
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
    const std::string& from = fuzz::CharsetKeyAt(input.Byte());
    const std::string& to = fuzz::CharsetKeyAt(input.Byte());
    const std::uint8_t flags = input.Byte();
    const bool charRefs = (flags & 1) != 0;
    const bool keepGoing = (flags & 2) != 0;
    const bool emptyLast = (flags & 4) != 0;
    const TInstructionSet set = fuzz::InstructionSetAt(flags >> 3);
    const std::uint32_t seed = input.Byte();
    const std::string_view bytes = input.Rest();
    const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());

    const reference::TClassesOutcome classes = reference::ConvertThroughClasses(from, to, bytes, charRefs, keepGoing);
    const Outcome expected{classes.Output, classes.Failures};
    // Made only for a failed check.
    auto detail = [&] {
        return "[" + from + "] -> [" + to + "] " + std::string(cpu::InstructionSetName(set)) +
               (charRefs ? " char refs" : "") + (keepGoing ? " -c" : "") + (emptyLast ? " empty last" : "") + " on " +
               fuzz::Hex(bytes) + "\nclasses: " + Describe(expected, from);
    };

    TBulkConverter& converter = ConverterFor(from, to, set);
    converter.SetUseCharRefs(charRefs);
    const TBulkResult whole = ConvertBuffer(converter, span, keepGoing);
    FUZZ_CHECK(classes.Known && whole.Known, detail());
    const Outcome bulk{whole.Output, whole.Failures};
    FUZZ_CHECK(Same(bulk, expected), detail() + "bulk:    " + Describe(bulk, from));

    const Outcome pieces = InPieces(converter, bytes, keepGoing, emptyLast, seed);
    FUZZ_CHECK(Same(pieces, expected), detail() + "pieces:  " + Describe(pieces, from));
    return 0;
}
