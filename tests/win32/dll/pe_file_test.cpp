// Wrenfold.dll as a file: its export and import tables, read from the bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>

#include "dll_harness.h"
#include "test_support.h"

namespace wrenfold::dlltest {
namespace {

// Reads header fields straight from the file's bytes, so the DLL is never loaded. The constructor
// checks nothing: a short or foreign file shows up as zeros and empty strings, which the tests
// then reject.
class PeImage {
public:
    explicit PeImage(std::string bytes) : Bytes_(std::move(bytes)) {}

    // A read that would run past the end gives zero instead of failing, and the import loop relies
    // on this to stop on a truncated table. memcpy is used because the fields need not be aligned
    // for T.
    template <typename T>
    T At(std::size_t offset) const {
        T value{};
        if (offset + sizeof(T) <= Bytes_.size()) std::memcpy(&value, Bytes_.data() + offset, sizeof(T));
        return value;
    }
    std::size_t Header() const { return At<std::uint32_t>(0x3C); }
    std::uint16_t Machine() const { return At<std::uint16_t>(Header() + 4); }
    std::uint16_t Characteristics() const { return At<std::uint16_t>(Header() + 22); }
    std::size_t Optional() const { return Header() + 24; }
    // The 96 holds for the 32-bit optional header only; a 64-bit image keeps its directories
    // further on. Index 0 is the export table and 1 the import table.
    std::uint32_t DirectoryRva(int index) const { return At<std::uint32_t>(Optional() + 96 + 8 * index); }

    // File offset of a relative virtual address, through the section table.
    std::size_t Offset(std::uint32_t rva) const {
        // The section table follows the optional header, whose size is itself a header field.
        const std::size_t sections = Optional() + At<std::uint16_t>(Header() + 20);
        const int count = At<std::uint16_t>(Header() + 6);
        for (int i = 0; i < count; ++i) {
            const std::size_t s = sections + 40 * i;
            const auto va = At<std::uint32_t>(s + 12);
            // Either the size in memory or the size in the file may be the larger, so the larger
            // one bounds the section.
            const auto size = std::max(At<std::uint32_t>(s + 8), At<std::uint32_t>(s + 16));
            // With a section at 0x1000 whose data starts at file offset 0x400, address 0x1010
            // gives 0x10 + 0x400 = 0x410.
            if (rva >= va && rva < va + size) return rva - va + At<std::uint32_t>(s + 20);
        }
        // An address in no section maps to the end of the file, where At gives zero and Text an
        // empty string.
        return Bytes_.size();
    }
    std::string Text(std::uint32_t rva) const {
        const std::size_t at = Offset(rva);
        if (at >= Bytes_.size()) return std::string();
        // Copies up to the first NUL; c_str() guarantees one even when the file's last string
        // lacks it.
        return std::string(Bytes_.c_str() + at);
    }

private:
    std::string Bytes_;
};

PeImage LoadImage() { return PeImage(testing_support::ReadFile(DllPath())); }

TEST(WrenfoldDllFile, Is32BitDll) {
    const PeImage pe = LoadImage();
    // Fatal, since the other fields are found relative to this header and would mean nothing
    // without it.
    ASSERT_EQ(pe.At<std::uint32_t>(pe.Header()), 0x00004550u) << "PE signature";
    EXPECT_EQ(pe.Machine(), 0x014C) << "i386";
    EXPECT_NE(pe.Characteristics() & 0x2000, 0) << "IMAGE_FILE_DLL";
}

TEST(WrenfoldDllFile, ExportsExactlyTheTwoEntryPointsByNameAndOrdinal) {
    const PeImage pe = LoadImage();
    const std::size_t dir = pe.Offset(pe.DirectoryRva(0));
    const auto base = pe.At<std::uint32_t>(dir + 16);
    const auto functions = pe.At<std::uint32_t>(dir + 20);
    const auto names = pe.At<std::uint32_t>(dir + 24);
    const std::size_t nameTable = pe.Offset(pe.At<std::uint32_t>(dir + 32));
    const std::size_t ordinalTable = pe.Offset(pe.At<std::uint32_t>(dir + 36));
    EXPECT_EQ(pe.Text(pe.At<std::uint32_t>(dir + 12)), "Wrenfold.dll");
    EXPECT_EQ(functions, 2u);
    // Fatal, because this count bounds the loop below.
    ASSERT_EQ(names, 2u);
    std::map<std::string, std::uint32_t> ordinals;
    for (std::uint32_t i = 0; i < names; ++i) {
        // The two tables run in parallel, with 4-byte name addresses and 2-byte function indexes.
        // An index counts from zero, so with a base of 1 index 1 is ordinal 2.
        ordinals[pe.Text(pe.At<std::uint32_t>(nameTable + 4 * i))] = base + pe.At<std::uint16_t>(ordinalTable + 2 * i);
    }
    const std::map<std::string, std::uint32_t> expected = {{"EntryPoint13", 1}, {"AdvancedEntry", 2}};
    EXPECT_EQ(ordinals, expected);
}

TEST(WrenfoldDllFile, ImportsOnlyWindowsSystemDlls) {
    const PeImage pe = LoadImage();
    const std::set<std::string> system = {"kernel32.dll", "user32.dll", "advapi32.dll", "shell32.dll", "msvcrt.dll"};
    std::set<std::string> imported;
    // Import descriptors are 20 bytes each and end with one whose name address is zero.
    for (std::size_t d = pe.Offset(pe.DirectoryRva(1));; d += 20) {
        const auto nameRva = pe.At<std::uint32_t>(d + 12);
        if (nameRva == 0) break;
        std::string name = pe.Text(nameRva);
        // Windows ignores case in DLL names, so KERNEL32.dll has to match kernel32.dll.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        imported.insert(name);
    }
    // Without this an import table that could not be read would leave the set empty and pass the
    // loop below.
    EXPECT_TRUE(imported.count("kernel32.dll"));
    for (const auto& name : imported) EXPECT_TRUE(system.count(name)) << "imports " << name;
}

}  // namespace
}  // namespace wrenfold::dlltest
