// The OID look-ups against linear searches, on any text and on the table's
// own OIDs and names with their letter case changed and bytes cut or added.
// Mode byte, then for modes 1 and 2 a row number (two bytes), a case mask
// byte and a cut byte; the rest is the text or what is appended.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/stringlist.h"
#include "fuzz_support.h"
#include "oid/oid_names.h"

using namespace wrenfold;

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string text) {
    for (char& c : text) c = Lower(c);
    return text;
}

std::string Dotted(const char* oid) {
    std::string out(oid);
    for (char& c : out) {
        if (c == ' ') c = '.';
    }
    return out;
}

// Keys lowered once, beside the values they lead to, in their order.
struct Entry {
    std::string LoweredKey;
    std::string Value;
};
using Entries = std::vector<Entry>;

Entries TableEntries(bool byOid) {
    Entries entries;
    for (std::int32_t row = 0; row < OidNameTableCount; ++row) {
        const std::string oid = Dotted(OidNameTable[row].Oid);
        const std::string name = OidNameTable[row].Name;
        entries.push_back({Lowered(byOid ? oid : name), byOid ? name : oid});
    }
    return entries;
}

Entries ListEntries(const TStringList& list) {
    Entries entries;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const std::string& entry = list.Strings(i);
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos) entries.push_back({Lowered(entry.substr(0, eq)), entry.substr(eq + 1)});
    }
    return entries;
}

// From the table: the list's setter rewrites the entry of a known key, so
// the last row with the key gives the value.
std::optional<std::string> LastMatch(const Entries& entries, const std::string& loweredKey) {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->LoweredKey == loweredKey) return it->Value;
    }
    return std::nullopt;
}

// From the built list: the first entry whose name matches.
std::optional<std::string> FirstMatch(const Entries& entries, const std::string& loweredKey) {
    for (const Entry& entry : entries) {
        if (entry.LoweredKey == loweredKey) return entry.Value;
    }
    return std::nullopt;
}

void Check(const std::string& key) {
    static const Entries tableByOid = TableEntries(true);
    static const Entries tableByName = TableEntries(false);
    static const Entries listByOid = ListEntries(*OidToName);
    static const Entries listByName = ListEntries(*NameToOid);
    const std::string lowered = Lowered(key);
    const std::optional<std::string> name = NameForOid(key);
    FUZZ_CHECK(name == FirstMatch(listByOid, lowered), fuzz::Hex(key));
    FUZZ_CHECK(name == LastMatch(tableByOid, lowered), fuzz::Hex(key));
    const std::optional<std::string> oid = OidForName(key);
    FUZZ_CHECK(oid == FirstMatch(listByName, lowered), fuzz::Hex(key));
    FUZZ_CHECK(oid == LastMatch(tableByName, lowered), fuzz::Hex(key));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnsureLoaded();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint8_t mode = input.Byte() % 3;
    if (mode == 0) {
        Check(std::string(input.Rest()));
        return 0;
    }
    const std::int32_t row = input.Unit() % OidNameTableCount;
    std::string key = mode == 1 ? Dotted(OidNameTable[row].Oid) : OidNameTable[row].Name;
    const std::uint8_t caseMask = input.Byte();
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (((caseMask >> (i % 8)) & 1) != 0 && key[i] >= 'a' && key[i] <= 'z') key[i] = static_cast<char>(key[i] - 32);
    }
    const std::uint8_t cut = input.Byte();
    if (cut < key.size()) key.resize(key.size() - cut % 4);
    key.append(input.Rest());
    Check(key);
    return 0;
}
