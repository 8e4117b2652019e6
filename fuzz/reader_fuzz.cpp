// Every registered reader on any bytes: the first byte picks the charset.
// A reader may raise on bad input but never crashes, leaks, reads outside
// its input or stops moving forward; a failure after which a further read
// would make no progress ends the loop, as the converter does.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/exception.h"
#include "base/stream.h"
#include "charset/registry.h"
#include "fuzz_support.h"

using namespace wrenfold;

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

    // Each call consumes a byte or hands back a held unit, so the number of
    // calls is bounded by twice the input.
    std::size_t calls = 0;
    while (!reader->AtEnd()) {
        FUZZ_CHECK(++calls <= 2 * bytes.size() + 2, key + ": no progress on " + fuzz::Hex(bytes));
        const std::int32_t before = memory->Position();
        try {
            reader->ReadChar();
        } catch (const Exception&) {
            if (memory->Position() == before) break;
        }
        FUZZ_CHECK(memory->Position() >= before, key + ": went back on " + fuzz::Hex(bytes));
    }
    // The UTF-8 and UTF-7 readers leave their stream alive.
    if (!reader->OwnsStream()) {
        reader.reset();
        delete memory;
    }
    return 0;
}
