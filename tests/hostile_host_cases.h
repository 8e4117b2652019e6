#pragma once

// Hostile registry values and host answers for the entry points, shared by
// the native tests (registry from a regedit file) and the DLL's tests under
// Wine (the real registry): every value type, empty and of 64 KiB, and
// answers of 64 KiB.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace wrenfold::testing_support {

inline constexpr std::size_t k64KiB = 64 * 1024;

struct RegistryValueCase {
    std::string Label;
    std::uint32_t Type;
    std::string Data;  // exactly the value's bytes
    // The install folder that AdvancedEntry hands over, or empty when it
    // sets only the guide variable (the value is not text). The mail
    // client's folder C:\Mail\plugins and \plugins, where an empty text
    // leads, both exist.
    std::string InstallDir;
};

inline void PrintTo(const RegistryValueCase& c, std::ostream* os) {
    *os << c.Label << ": type " << c.Type << ", " << c.Data.size() << " bytes [" << Hex(c.Data.substr(0, 24))
        << (c.Data.size() > 24 ? "..." : "") << "]";
}

inline std::vector<RegistryValueCase> RegistryValueCases() {
    const char* const names[] = {"none",
                                 "sz",
                                 "expand_sz",
                                 "binary",
                                 "dword",
                                 "dword_big_endian",
                                 "link",
                                 "multi_sz",
                                 "resource_list",
                                 "full_resource_descriptor",
                                 "resource_requirements_list",
                                 "qword"};
    // 64 KiB with its NUL: the program, a space, then an argument.
    std::string program = "C:\\Mail\\Client.exe ";
    program += std::string(k64KiB - program.size() - 1, 'x');
    program += '\0';
    // 64 KiB of one word below the mail client's folder.
    std::string word = "C:\\Mail\\" + std::string(k64KiB - 9, 'y');
    word += '\0';
    std::vector<RegistryValueCase> cases;
    for (std::uint32_t type = 0; type < 12; ++type) {
        const bool text = type == 1 || type == 2;
        cases.push_back({std::string(names[type]) + " empty", type, "", "\\plugins"});
        cases.push_back({std::string(names[type]) + " 64 KiB", type, program, text ? "C:\\Mail\\plugins" : ""});
        cases.push_back({std::string(names[type]) + " 64 KiB word", type, word, text ? "C:\\Mail\\plugins" : ""});
    }
    return cases;
}

struct HostAnswerCase {
    std::string Label;
    std::string Guide;
    std::string InstallDir;
    bool Opens;
    std::string HelpFile;  // when it opens
};

inline void PrintTo(const HostAnswerCase& c, std::ostream* os) {
    *os << c.Label << ": guide " << c.Guide.size() << " bytes [" << Hex(c.Guide.substr(0, 8)) << "], folder "
        << c.InstallDir.size() << " bytes [" << Hex(c.InstallDir.substr(0, 8)) << "]";
}

inline std::vector<HostAnswerCase> HostAnswerCases() {
    const std::string folder = "C:\\" + std::string(k64KiB - 3, 'd');
    return {
        {"guide of 64 KiB ones", std::string(k64KiB, '1'), "C:\\Mail\\plugins", false, ""},
        {"guide one then 64 KiB of spaces", "1" + std::string(k64KiB - 1, ' '), "C:\\Mail\\plugins", false, ""},
        {"folder of 64 KiB", "1", folder, true, folder + "\\Quillmere.hlp"},
        {"folder of 64 KiB separators", "1", std::string(k64KiB, '\\'), true,
         std::string(k64KiB, '\\') + "Quillmere.hlp"},
        {"both of 64 KiB", std::string(k64KiB, 'z'), folder, false, ""},
    };
}

}  // namespace wrenfold::testing_support
