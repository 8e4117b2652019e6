/*
 * Reads and writes UTF-8 one code unit at a time, and fills the table of lead bytes that reading
 * depends on. The reader takes a lead byte, learns from the table how many more to request, and
 * lets the shared step judge the result. InitUtf8LeadClass has to run before the first read,
 * because a zero table makes every lead illegal; writing does not use it.
 */
#include "charset/utf8.h"
#include "charset/utf8_steps.h"

#include <algorithm>

namespace wrenfold {

constinit std::array<std::uint8_t, 256> Utf8LeadClass{};

void InitUtf8LeadClass() {
    struct Run {
        std::size_t Count;
        std::uint8_t Length;
    };
    // The counts add up to 256, so every entry is set. Lead 0xE2 (226) lies past 128 + 64 + 32 =
    // 224, in the run of length 3.
    static constexpr Run kRuns[] = {{128, 1}, {64, 0}, {32, 2}, {16, 3}, {8, 4}, {4, 5}, {2, 6}, {2, 0}};
    std::size_t next = 0;
    for (const Run& run : kRuns) {
        std::fill_n(Utf8LeadClass.begin() + static_cast<std::ptrdiff_t>(next), run.Count, run.Length);
        next += run.Count;
    }
}

TUTF8Reader::TUTF8Reader() { SetName("UTF-8"); }

std::unique_ptr<TCharRWBase> TUTF8Reader::Create() const { return std::make_unique<TUTF8Reader>(); }

char16_t TUTF8Reader::ReadChar() {
    std::uint8_t bytes[kUtf8MaxUnitLength];
    // A stream that reports more than it was asked for has still given only
    // what was asked for.
    std::int32_t got = std::clamp(ReadBytes(bytes, 1), 0, 1);
    if (got == 1) {
        // The rest of a sequence in one request.
        const auto rest = static_cast<std::int32_t>(Utf8ReadLength(bytes[0]) - 1);
        // A short answer leaves got below the sequence length, which the step reports as
        // Truncated.
        if (rest > 0) got += std::clamp(ReadBytes(bytes + 1, rest), 0, rest);
    }
    const TDecodeStep step = DecodeUtf8Unit(bytes, static_cast<std::size_t>(got));
    if (step.Error != TDecodeError::None) RaiseDecodeError(step);
    return step.Unit;
}

TUTF8Writer::TUTF8Writer() {
    BaseCreate();
    SetName("UTF-8");
}

std::unique_ptr<TCharRWBase> TUTF8Writer::Create() const { return std::make_unique<TUTF8Writer>(); }

void TUTF8Writer::WriteChar(char16_t unit) {
    std::uint8_t bytes[kUtf8MaxUnitLength];
    WriteBytes(bytes, static_cast<std::int32_t>(EncodeUtf8(unit, bytes)));
}

}  // namespace wrenfold
