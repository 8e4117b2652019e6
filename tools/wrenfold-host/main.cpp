// wrenfold-host: an installer host for the plug-in. It loads the DLL, hands
// it a callback record over its own table of installer variables, calls
// AdvancedEntry and then EntryPoint13, and prints every callback call.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exit_status.h"
#include "help_intercept.h"
#include "host_record.h"
#include "messages.h"
#include "plugin_dll.h"
#include "platform/platform.h"
#include "plugin/library.h"
#include "printable.h"
#include "util/syserror.h"

namespace {

using wrenfold::AdvancedEntryFn;
using wrenfold::EntryPoint13Fn;
using wrenfold::tools::Complain;
using wrenfold::tools::kExitFailed;
using wrenfold::tools::kExitOk;
using wrenfold::tools::Printable;
using wrenfold::tools::UsageError;

const char kHelp[] =
    "usage: wrenfold-host [options] [DLL]\n"
    "       wrenfold-host -h | --version\n"
    "\n"
    "Loads DLL (default: Wrenfold.dll beside this program), calls AdvancedEntry\n"
    "and then EntryPoint13, and prints each callback call and the variables.\n"
    "\n"
    "  --cwd DIR             run in folder DIR\n"
    "  --set NAME=VALUE      set an installer variable before the calls\n"
    "  --between NAME=VALUE  set a variable after AdvancedEntry, before\n"
    "                        EntryPoint13\n"
    "  --window N            window handle for EntryPoint13, decimal or 0x and\n"
    "                        hexadecimal digits (default 0x00012345)\n"
    "  --record-help         record the WinHelpA call instead of opening a viewer\n"
    "  -h, --help            print this text\n"
    "  --version             print the version\n"
    "\n"
    "Exit status: 0 when both calls were made; 1 when the DLL could not be\n"
    "loaded, lacks an export or wrote into the callback record, or the folder\n"
    "or the help interception failed; 2 on a usage error.\n"
    "\n"
    "Examples:\n"
    "  wrenfold-host --record-help\n"
    "  wrenfold-host --record-help --between '<ViewGettingsStartedGuide>=0'\n"
    "  wrenfold-host --cwd 'C:\\' --window 0x20001 Wrenfold.dll\n";

struct Options {
    std::string Dll;
    std::string Cwd;
    std::vector<std::pair<std::string, std::string>> Before;
    std::vector<std::pair<std::string, std::string>> Between;
    std::uintptr_t Window = 0x00012345;
    bool RecordHelp = false;
};

// The system's text for the last error, with its number.
std::string DescribeError(DWORD code) {
    std::string text = wrenfold::SysErrorText(code);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
        text.pop_back();
    }
    return (text.empty() ? "error" : text) + " (error " + std::to_string(code) + ")";
}

std::string DescribeLastError() { return DescribeError(GetLastError()); }

bool SplitAssignment(const std::string& text, std::pair<std::string, std::string>& out) {
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    out = {text.substr(0, eq), text.substr(eq + 1)};
    return true;
}

enum class NumberError { None, NotANumber, TooLarge };

// A window handle: decimal digits, or 0x (or 0X) and hexadecimal digits,
// nothing else. A leading 0 is no octal prefix, as strtoul's would be:
// "010" is ten. Signs, spaces and a second 0x are not numbers.
NumberError ParseWindow(std::string_view text, std::uint32_t& value) {
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return NumberError::NotANumber;
    std::uint64_t number = 0;
    bool tooLarge = false;
    for (const char c : text) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return NumberError::NotANumber;
        }
        number = number * base + digit;
        if (number > 0xFFFFFFFFu) {
            tooLarge = true;
            number = 0xFFFFFFFFu + std::uint64_t{1};  // stays above, without overflow
        }
    }
    if (tooLarge) return NumberError::TooLarge;
    value = static_cast<std::uint32_t>(number);
    return NumberError::None;
}

std::string BesideProgram(const std::string& name) {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string dir(path, n);
    const auto slash = dir.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : dir.substr(0, slash + 1)) + name;
}

void PrintCalls(wrenfold::host::InstallerHost& host) {
    for (const auto& call : host.Calls()) std::printf("  %s\n", call.c_str());
    host.ClearCalls();
}

// The value of the option at argv[i], moving i past it; null when there is
// none.
const char* OptionValue(int argc, char** argv, int& i) { return i + 1 < argc ? argv[++i] : nullptr; }

int WindowOption(const char* value, Options& options) {
    if (value == nullptr) return UsageError("--window: needs a number");
    std::uint32_t number = 0;
    switch (ParseWindow(value, number)) {
    case NumberError::NotANumber: return UsageError(std::string("--window: '") + value + "' is not a number");
    case NumberError::TooLarge: return UsageError(std::string("--window: '") + value + "' does not fit in 32 bits");
    case NumberError::None: break;
    }
    options.Window = number;
    return kExitOk;
}

// The status to end with at once (after -h, --version or a usage error),
// or none to go on.
std::optional<int> ParseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help" || arg == "--version") {
            if (argc != 2) return UsageError(arg + ": takes no other arguments");
            if (arg == "--version") {
                std::printf("wrenfold-host %s\n", wrenfold::Version());
            } else {
                std::fputs(kHelp, stdout);
            }
            return kExitOk;
        } else if (arg == "--cwd") {
            const char* v = OptionValue(argc, argv, i);
            if (v == nullptr || *v == '\0') return UsageError("--cwd: needs a folder");
            options.Cwd = v;
        } else if (arg == "--set" || arg == "--between") {
            const char* v = OptionValue(argc, argv, i);
            std::pair<std::string, std::string> assignment;
            if (v == nullptr || !SplitAssignment(v, assignment)) return UsageError(arg + ": needs NAME=VALUE");
            (arg == "--set" ? options.Before : options.Between).push_back(assignment);
        } else if (arg == "--window") {
            if (const int status = WindowOption(OptionValue(argc, argv, i), options); status != kExitOk) return status;
        } else if (arg == "--record-help") {
            options.RecordHelp = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError(arg + ": unknown option");
        } else if (arg.empty()) {
            // Nearly always a slip, such as an unset variable: not the default.
            return UsageError("'': the DLL's name is empty");
        } else if (options.Dll.empty()) {
            options.Dll = arg;
        } else {
            return UsageError(arg + ": only one DLL can be given");
        }
    }
    return std::nullopt;
}

// The folder and the help interception; false after the message.
bool Prepare(const Options& options) {
    if (!options.Cwd.empty() && !SetCurrentDirectoryA(options.Cwd.c_str())) {
        Complain(options.Cwd + ": cannot change to this folder: " + DescribeLastError());
        return false;
    }
    if (options.RecordHelp) {
        std::string error;
        if (!wrenfold::host::InterceptWinHelp(error)) {
            Complain("WinHelpA: cannot record its calls: " + error);
            return false;
        }
    }
    return true;
}

// Names from the command line are shown with their control bytes escaped,
// as in the messages; values as quoted texts.
void SetVariables(wrenfold::host::InstallerHost& host, const std::vector<std::pair<std::string, std::string>>& values,
                  const char* verb) {
    for (const auto& [name, val] : values) {
        host.Set(name, val);
        std::printf("host: %s %s = %s\n", verb, Printable(name).c_str(), wrenfold::host::Quote(val).c_str());
    }
}

// Both entry points called over one host's variables, each call printed.
int CallEntryPoints(const Options& options, AdvancedEntryFn advancedEntry, EntryPoint13Fn entryPoint13,
                    wrenfold::host::PluginDll& dll) {
    std::printf("host: loaded %s\n", Printable(options.Dll).c_str());
    wrenfold::host::InstallerHost host;
    SetVariables(host, options.Before, "preset");

    std::printf("host: AdvancedEntry(record)\n");
    const std::int32_t first = advancedEntry(host.Record());
    PrintCalls(host);
    std::printf("host: AdvancedEntry returned %d\n", first);

    SetVariables(host, options.Between, "set");
    std::printf("host: EntryPoint13(window 0x%08lX)\n", static_cast<unsigned long>(options.Window));
    const std::int32_t second = entryPoint13(options.Window);
    PrintCalls(host);
    for (const auto& call : wrenfold::host::RecordedHelpCalls()) {
        std::printf("  %s\n", wrenfold::host::Describe(call).c_str());
    }
    std::printf("host: EntryPoint13 returned %d\n", second);

    std::printf("variables:\n");
    for (const auto& [name, val] : host.Variables()) {
        std::printf("  %s = %s\n", Printable(name).c_str(), wrenfold::host::Quote(val).c_str());
    }
    const bool untouched = host.RecordUntouched();
    dll.Release();
    if (!untouched) {
        Complain(options.Dll + ": wrote into the callback record");
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    // Arguments and the system's texts in the lines are shown with their
    // control bytes escaped.
    wrenfold::tools::SetMessageSource("wrenfold-host", wrenfold::tools::TLineBytes::ControlsShown);
    wrenfold::platform::UseLineFeedLineEnds();
    Options options;
    if (const std::optional<int> status = ParseArguments(argc, argv, options)) return *status;
    if (options.Dll.empty()) options.Dll = BesideProgram("Wrenfold.dll");
    if (!Prepare(options)) return kExitFailed;

    wrenfold::host::PluginDll dll(options.Dll);
    if (!dll.Loaded()) {
        Complain(options.Dll + ": cannot load: " + DescribeError(dll.LoadError()));
        return kExitFailed;
    }
    const AdvancedEntryFn advancedEntry = dll.Advanced;
    const EntryPoint13Fn entryPoint13 = dll.Entry13;
    if (advancedEntry == nullptr || entryPoint13 == nullptr) {
        Complain(options.Dll + ": does not export " + (advancedEntry == nullptr ? "AdvancedEntry" : "EntryPoint13"));
        return kExitFailed;
    }
    return CallEntryPoints(options, advancedEntry, entryPoint13, dll);
}
