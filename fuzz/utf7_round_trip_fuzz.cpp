// The UTF-7 writer's output read back by the UTF-7 reader: every code unit
// comes back in order but U+0000, which the reader drops, and the writer
// writes 7-bit bytes only. The input is the units, low byte first.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/exception.h"
#include "base/stream.h"
#include "charset/utf7.h"
#include "charset/utf7_steps.h"
#include "fuzz_support.h"

using namespace wrenfold;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The reader decodes through the load-time base64 table.
    fuzz::EnsureLoaded();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    std::u16string units;
    std::u16string expected;
    while (!input.Empty()) {
        const char16_t unit = input.Unit();
        units += unit;
        if (unit != 0) expected += unit;
    }

    TMemoryStream encoded;
    {
        TUTF7Writer writer;
        writer.AttachStream(&encoded, false);
        for (const char16_t unit : units) writer.WriteChar(unit);
        writer.Flush();
    }
    const std::string bytes(encoded.Data().begin(), encoded.Data().end());
    for (const char c : bytes) FUZZ_CHECK(static_cast<unsigned char>(c) < 0x80, fuzz::HexUnits(units));

    encoded.SetPosition(0);
    TUTF7Reader reader;
    reader.AttachStream(&encoded, false);
    std::u16string decoded;
    try {
        while (!reader.AtEnd()) {
            const char16_t unit = reader.ReadChar();
            if (unit != 0) decoded += unit;
        }
    } catch (const Exception& e) {
        FUZZ_CHECK(false, e.Message() + " on " + fuzz::Hex(bytes) + "from " + fuzz::HexUnits(units));
    }
    FUZZ_CHECK(decoded == expected, fuzz::HexUnits(units) + "-> " + fuzz::Hex(bytes) + "-> " + fuzz::HexUnits(decoded));
    return 0;
}
