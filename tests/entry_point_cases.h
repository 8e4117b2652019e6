#pragma once

// Cases of the two entry points that the native suite (through the
// stand-ins) and the Windows suite (the real DLL under Wine) both run.

#include <optional>
#include <string>

namespace wrenfold::testing_support {

// The mail client's command line in the registry, and the candidate folder
// AdvancedEntry hands to the host once it exists.
struct CommandLineCase {
    const char* Label;
    std::optional<std::string> Current;  // nullopt: no value at all
    const char* Candidate;               // exactly as handed to the host
    const char* WindowsFolder;           // the folder that candidate names on drive C:
};

inline const CommandLineCase kCommandLineCases[] = {
    {"program with argument", "C:\\Mail\\Client.exe /x", "C:\\Mail\\plugins", "C:\\Mail\\plugins"},
    {"program in a root", "C:\\Client.exe", "C:\\\\plugins", "C:\\plugins"},
    {"leading spaces", "   C:\\Mail\\Client.exe", "C:\\Mail\\plugins", "C:\\Mail\\plugins"},
    {"unquoted path with a space", "C:\\Program Files\\Mail\\Client.exe", "C:\\\\plugins", "C:\\plugins"},
    {"no separator", "Client.exe", "\\plugins", "C:\\plugins"},
    {"empty value", std::string(), "\\plugins", "C:\\plugins"},
    {"no value", std::nullopt, "\\plugins", "C:\\plugins"},
};

// The guide variable as the host hands it back to EntryPoint13: only
// exactly "1" opens the help.
struct GuideCase {
    const char* Guide;
    bool OpensHelp;
};

inline const GuideCase kGuideCases[] = {
    {"1", true}, {"0", false}, {"", false}, {"1 ", false}, {" 1", false}, {"11", false}, {"01", false},
};

}  // namespace wrenfold::testing_support
