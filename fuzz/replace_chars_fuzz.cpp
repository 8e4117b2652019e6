// ReplaceChars against a plain reference: the first byte is the
// replacement (NUL deletes), the second counts the set's members that
// follow it; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "util/byte_set.h"
#include "util/strings.h"

using namespace wrenfold;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const char replacement = static_cast<char>(input.Byte());
    const std::string members(input.Take(input.Byte() % 16));
    const std::string text(input.Rest());
    ByteSet set;
    for (const char c : members) set.Include(c);

    std::string expected;
    for (const char c : text) {
        if (members.find(c) == std::string::npos) {
            expected += c;
        } else if (replacement != '\0') {
            expected += replacement;
        }
    }
    const std::string result = ReplaceChars(text, set, replacement);
    FUZZ_CHECK(result == expected, fuzz::Hex(text) + "-> " + fuzz::Hex(result));
    if (members.size() == 1) FUZZ_CHECK(ReplaceChar(text, members[0], replacement) == expected, fuzz::Hex(text));
    return 0;
}
