// SplitIntoList against a plain reference: the first byte's set bits name
// up to eight separators from the next eight bytes, bit 0 of the byte after
// them clears first; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/stringlist.h"
#include "fuzz_support.h"
#include "util/byte_set.h"
#include "util/strings.h"

using namespace wrenfold;

namespace {

std::vector<std::string> ReferenceSplit(const std::string& text, const std::string& separators) {
    std::vector<std::string> items;
    std::string current;
    for (const char c : text) {
        if (separators.find(c) != std::string::npos) {
            if (!current.empty()) items.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) items.push_back(current);
    return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint8_t chosen = input.Byte();
    std::string separators;
    ByteSet set;
    for (int bit = 0; bit < 8; ++bit) {
        const char c = static_cast<char>(input.Byte());
        if ((chosen >> bit) & 1) {
            separators += c;
            set.Include(c);
        }
    }
    const bool clearFirst = (input.Byte() & 1) != 0;
    const std::string text(input.Rest());

    TStringList list;
    list.Add("kept");
    SplitIntoList(text, set, list, clearFirst);
    std::vector<std::string> expected = ReferenceSplit(text, separators);
    if (!clearFirst) expected.insert(expected.begin(), "kept");
    FUZZ_CHECK(list.Count() == static_cast<std::int32_t>(expected.size()), fuzz::Hex(text));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        FUZZ_CHECK(list.Strings(static_cast<std::int32_t>(i)) == expected[i], fuzz::Hex(text));
    }
    return 0;
}
