// Header values of any bytes: every fault inside the value, in order. The
// first byte picks the instruction set of the decoders' kernels
// (fuzz::InstructionSetAt), the rest is the value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "mime/header_words.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wrenfold::fuzz::EnsureLoaded();
    if (size == 0) return 0;
    const wrenfold::cpu::TScopedInstructionSet scoped(wrenfold::fuzz::InstructionSetAt(data[0]));
    ++data;
    --size;
    const std::string value(reinterpret_cast<const char*>(data), size);
    const wrenfold::mime::TDecodedHeader decoded = wrenfold::mime::DecodeHeader(value);
    std::int64_t last = -1;
    for (const wrenfold::mime::TMimeFault& fault : decoded.Faults) {
        FUZZ_CHECK(fault.Offset > last && fault.Offset < static_cast<std::int64_t>(size), fault.Message);
        last = fault.Offset;
    }
    return 0;
}
