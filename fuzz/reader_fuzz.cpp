// Every registered reader on any bytes: the first byte picks the charset.
// A reader may raise on bad input but never crashes, leaks, reads outside
// its input or stops moving forward; a failure after which a further read
// would make no progress ends the loop, as the converter does. The UTF-8
// and widestring readers' every read, up to one that the input cuts short,
// is held to a decoder written out here: the same unit or the same message,
// and the same bytes taken.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "base/exception.h"
#include "base/stream.h"
#include "charset/registry.h"
#include "charset/utf8.h"
#include "charset/utf8_steps.h"
#include "charset/widestring.h"
#include "charset/widestring_steps.h"
#include "fuzz_support.h"

using namespace wrenfold;

namespace {

struct Read {
    char16_t Unit = 0;
    std::string Message;  // empty when the read gives a unit
    std::size_t Taken = 0;
};

// Nothing where the input ends inside the read, which is left open.
std::optional<Read> Utf8Read(std::string_view bytes) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
    const unsigned lead = at(0);
    if (lead < 0x80) return Read{static_cast<char16_t>(lead), "", 1};
    if (lead < 0xC0 || lead >= 0xFE) {
        char text[64];
        std::snprintf(text, sizeof text, "Illegar UTF-8 character beginning with #x%02X", lead);
        return Read{0, text, 1};
    }
    if (lead >= 0xF0) return Read{0, "Illegal character", 1};
    const std::size_t length = lead < 0xE0 ? 2 : 3;
    if (bytes.size() < length) return std::nullopt;
    const unsigned unit = length == 2 ? ((lead & 0x1F) << 6) | (at(1) & 0x3F)
                                      : ((lead & 0x0F) << 12) | ((at(1) & 0x3F) << 6) | (at(2) & 0x3F);
    if (unit < (length == 2 ? 0x80u : 0x800u)) return Read{0, "Illegal character", length};
    return Read{static_cast<char16_t>(unit), "", length};
}

std::optional<Read> WidestringRead(std::string_view bytes) {
    if (bytes.size() < 2) return std::nullopt;
    const auto unit = static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8);
    return Read{static_cast<char16_t>(unit), "", 2};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnsureLoaded();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::string& key = fuzz::CharsetKeyAt(input.Byte());
    const std::string_view bytes = input.Rest();

    auto stream = std::make_unique<TMemoryStream>();
    stream->Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    stream->SetPosition(0);
    std::unique_ptr<TCharReader> reader = NewCharReader(key);
    FUZZ_CHECK(reader != nullptr, key);
    TMemoryStream* const memory = stream.get();
    reader->AttachStream(stream.release(), true);
    std::optional<Read> (*const reference)(std::string_view) =
        dynamic_cast<TUTF8Reader*>(reader.get()) != nullptr         ? Utf8Read
        : dynamic_cast<TWidestringReader*>(reader.get()) != nullptr ? WidestringRead
                                                                    : nullptr;
    bool checked = reference != nullptr;

    // Each call consumes a byte or hands back a held unit, so the number of
    // calls is bounded by twice the input.
    std::size_t calls = 0;
    while (!reader->AtEnd()) {
        FUZZ_CHECK(++calls <= 2 * bytes.size() + 2, key + ": no progress on " + fuzz::Hex(bytes));
        const std::int32_t before = memory->Position();
        std::optional<Read> expected;
        if (checked) expected = reference(bytes.substr(static_cast<std::size_t>(before)));
        checked = expected.has_value();
        Read got;
        bool raised = false;
        try {
            got.Unit = reader->ReadChar();
        } catch (const Exception& e) {
            got.Message = e.Message();
            raised = true;
        }
        got.Taken = static_cast<std::size_t>(memory->Position() - before);
        FUZZ_CHECK(memory->Position() >= before, key + ": went back on " + fuzz::Hex(bytes));
        const bool asDecoded = !expected || (raised == !expected->Message.empty() && got.Message == expected->Message &&
                                             (raised || got.Unit == expected->Unit) && got.Taken == expected->Taken);
        if (!asDecoded) {
            const auto shown = [](const Read& read) {
                return (read.Message.empty() ? "read " + fuzz::HexUnits({&read.Unit, 1})
                                             : "raised \"" + read.Message + "\" ") +
                       "taking " + std::to_string(read.Taken);
            };
            FUZZ_CHECK(asDecoded, key + " at " + std::to_string(before) + " of " + fuzz::Hex(bytes) + ": " +
                                      shown(got) + ", expected " + shown(*expected));
        }
        if (raised && got.Taken == 0) break;
    }
    // The UTF-8 and UTF-7 readers leave their stream alive.
    if (!reader->OwnsStream()) {
        reader.reset();
        delete memory;
    }
    return 0;
}
