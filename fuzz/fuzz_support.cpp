#include "fuzz_support.h"

#include <vector>

#include "base/stringlist.h"
#include "charset/registry.h"
#include "plugin/sections.h"

namespace wrenfold::fuzz {

void EnsureLoaded() {
    static const bool loaded = [] {
        RunLoadSections();
        return true;
    }();
    (void)loaded;
}

const std::string& CharsetKeyAt(std::uint8_t index) {
    EnsureLoaded();
    return CharReaders->Strings(index % CharReaders->Count());
}

cpu::TInstructionSet InstructionSetAt(std::uint8_t index) {
    static const std::vector<cpu::TInstructionSet> sets = cpu::SupportedInstructionSets();
    return sets[index % sets.size()];
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
        out += ' ';
    }
    return out;
}

std::string HexUnits(std::u16string_view units) {
    std::string out;
    char text[8];
    for (const char16_t u : units) {
        std::snprintf(text, sizeof text, "%04X ", static_cast<unsigned>(u));
        out += text;
    }
    return out;
}

}  // namespace wrenfold::fuzz
