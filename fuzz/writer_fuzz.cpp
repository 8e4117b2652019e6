// Every registered writer on any code units: the first byte picks the
// charset, bit 0 of the second one sets UseCharRefs, the rest are units
// (low byte first). Each unit's bytes are checked against a reference: the
// UTF-8 and widestring forms written out here, and for a single-byte
// charset its own reader, which must read the byte back as the unit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/exception.h"
#include "base/stream.h"
#include "charset/registry.h"
#include "charset/single_byte.h"
#include "charset/single_byte_steps.h"
#include "charset/utf8.h"
#include "charset/utf8_steps.h"
#include "charset/widestring.h"
#include "charset/widestring_steps.h"
#include "fuzz_support.h"

using namespace wrenfold;

namespace {

std::string Utf8Of(char16_t u) {
    std::string out;
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

std::string CharRefOf(char16_t u) {
    char text[16];
    std::snprintf(text, sizeof text, "&#x%04X;", static_cast<unsigned>(u));
    return text;
}

// The byte read back by the charset's own reader, or -1 when it raises.
int ReadBack(const std::string& key, std::uint8_t byte) {
    std::unique_ptr<TCharReader> reader = NewCharReader(key);
    auto* stream = new TMemoryStream();
    stream->Write(&byte, 1);
    stream->SetPosition(0);
    reader->AttachStream(stream, true);
    try {
        return reader->ReadChar();
    } catch (const Exception&) {
        return -1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnsureLoaded();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::string& key = fuzz::CharsetKeyAt(input.Byte());
    const bool charRefs = (input.Byte() & 1) != 0;

    TMemoryStream output;
    std::unique_ptr<TCharWriter> writer = NewCharWriter(key);
    FUZZ_CHECK(writer != nullptr, key);
    writer->AttachStream(&output, false);
    writer->SetUseCharRefs(charRefs);
    const bool singleByte = dynamic_cast<T8bitWriter*>(writer.get()) != nullptr;
    const bool utf8 = dynamic_cast<TUTF8Writer*>(writer.get()) != nullptr;
    const bool wide = dynamic_cast<TWidestringWriter*>(writer.get()) != nullptr;

    while (!input.Empty()) {
        const char16_t unit = input.Unit();
        const std::size_t before = output.Data().size();
        const bool encodable = writer->CanEncode(unit);
        writer->WriteChar(unit);
        const std::string written(output.Data().begin() + static_cast<std::ptrdiff_t>(before), output.Data().end());
        const std::string detail = key + (charRefs ? " with char refs" : "") + ": unit " +
                                   fuzz::HexUnits(std::u16string(1, unit)) + "gave " + fuzz::Hex(written);
        if (utf8) {
            FUZZ_CHECK(encodable && written == Utf8Of(unit), detail);
        } else if (wide) {
            FUZZ_CHECK(
                encodable && written == std::string({static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)}),
                detail);
        } else if (singleByte) {
            if (encodable) {
                FUZZ_CHECK(written.size() == 1, detail);
                if (unit != 0) FUZZ_CHECK(ReadBack(key, static_cast<std::uint8_t>(written[0])) == unit, detail);
            } else {
                FUZZ_CHECK(written == (charRefs ? CharRefOf(unit) : std::string()), detail);
            }
        } else {
            // A codec with run state: its bytes are checked by its round trip.
            FUZZ_CHECK(encodable, detail);
        }
    }
    writer->Flush();
    writer.reset();
    return 0;
}
