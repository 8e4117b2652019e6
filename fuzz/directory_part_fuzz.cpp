// DirectoryPart against a plain reference under a lead-byte set of the
// input's choosing: the first byte counts the lead bytes that follow it;
// the rest is the path. Lead bytes lie in 0x81 to 0xFE, as in every
// double-byte code page, so that a separator is never one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/test_hooks.h"
#include "util/byte_set.h"
#include "util/paths.h"

using namespace wrenfold;

namespace {

ByteSet LeadBytes;

bool IsLead(std::uint8_t byte) { return LeadBytes.Contains(static_cast<char>(byte)); }

// Walks the path by characters from the start, as the code page's
// character boundaries fall; a lead byte at the very end stands alone.
std::string ReferenceDirectoryPart(const std::string& path) {
    std::size_t last = std::string::npos;      // start of the last separator character
    std::size_t previous = std::string::npos;  // start of the character before it
    std::size_t before = std::string::npos;
    for (std::size_t i = 0; i < path.size();) {
        const bool pair = IsLead(static_cast<std::uint8_t>(path[i])) && i + 1 < path.size();
        if (!pair && (path[i] == '\\' || path[i] == ':')) {
            last = i;
            previous = before;
        }
        before = i;
        i += pair ? 2 : 1;
    }
    if (last == std::string::npos) return "";
    std::size_t p = last + 1;
    const bool previousIsSeparator =
        previous != std::string::npos && previous + 1 == last && (path[previous] == '\\' || path[previous] == ':');
    if (p > 1 && path[last] == '\\' && !previousIsSeparator) --p;
    return path.substr(0, p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    LeadBytes = ByteSet();
    const std::size_t count = input.Byte() % 8;
    for (std::size_t i = 0; i < count; ++i) LeadBytes.Include(static_cast<char>(0x81 + input.Byte() % 0x7E));
    const std::string path(input.Rest());

    platform::testing::SetLeadBytePredicate(&IsLead);
    const std::string result = DirectoryPart(path);
    platform::testing::SetLeadBytePredicate(nullptr);
    const std::string expected = ReferenceDirectoryPart(path);
    FUZZ_CHECK(result == expected, fuzz::Hex(path) + "-> " + fuzz::Hex(result) + "expected " + fuzz::Hex(expected));
    return 0;
}
