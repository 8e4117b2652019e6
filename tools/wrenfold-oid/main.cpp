// wrenfold-oid: looks up the library's OID names from the command line.
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exit_status.h"
#include "messages.h"
#include "oid/oid_names.h"
#include "oid/standard.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "plugin/library.h"
#include "printable.h"

namespace {

using wrenfold::tools::Complain;
using wrenfold::tools::kExitFailed;
using wrenfold::tools::kExitOk;
using wrenfold::tools::UsageError;

constexpr const char* kHelp =
    "usage: wrenfold-oid [--oid | --name | --] ARG...\n"
    "       wrenfold-oid -S [--oid | --name | --] ARG...\n"
    "       wrenfold-oid --list | --names | -h | --version\n"
    "\n"
    "Prints, one line per ARG, the name of a dotted OID or the dotted OID of a\n"
    "name. Names are matched without regard to ASCII letter case.\n"
    "\n"
    "  (default)   an ARG made only of digits and full stops is an OID,\n"
    "              any other ARG is a name\n"
    "  --oid       the ARGs after it are OIDs: print their names\n"
    "  --name      the ARGs after it are names: print their OIDs\n"
    "  --          the ARGs after it are not options (read as the mode in force)\n"
    "  -S          look in the standard catalog (the OIDs that OpenSSL names\n"
    "              and the RFCs' OIDs) instead of the system's table; a name\n"
    "              spelt exactly so wins over one in other letter case\n"
    "  --list      print every OID=name entry, in the table's order\n"
    "  --names     print every name=OID entry, in the table's order\n"
    "  -h, --help  print this text\n"
    "  --version   print the version\n"
    "\n"
    "An ARG that is not in the table is reported on standard error as\n"
    "  wrenfold-oid: ARG: unknown OID   (or: unknown name)\n"
    "and the other ARGs are still looked up.\n"
    "\n"
    "Exit status: 0 when everything was found, 1 when an ARG was not found,\n"
    "2 on a usage error.\n"
    "\n"
    "Examples:\n"
    "  wrenfold-oid 1.2.840.113549.1.1.1 sha1\n"
    "  wrenfold-oid -S --name id-Ed25519 RSA-SHA256\n"
    "  wrenfold-oid --names | grep -i '^sha'\n";

enum class Reading { Guess, Oid, Name };

enum class ActionKind { Lookup, ListOids, ListNames };

struct Action {
    ActionKind Kind;
    Reading As;
    std::string Text;
};

bool LooksLikeOid(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if ((c < '0' || c > '9') && c != '.') return false;
    }
    return true;
}

void PrintLine(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

void PrintEntries(const wrenfold::TStringList* list) {
    if (list == nullptr) return;
    for (std::int32_t i = 0; i < list->Count(); ++i) PrintLine(list->Strings(i));
}

std::optional<std::string> LookupStandard(bool isOid, std::string_view text) {
    const wrenfold::TStandardOid* entry =
        isOid ? wrenfold::FindStandardOid(text) : wrenfold::FindStandardOidByName(text);
    if (entry == nullptr) return std::nullopt;
    return std::string(isOid ? entry->Name : entry->Oid);
}

// False when the argument was not found.
bool Lookup(const Action& action, bool standard) {
    const bool isOid = action.As == Reading::Oid || (action.As == Reading::Guess && LooksLikeOid(action.Text));
    const std::optional<std::string> found =
        standard ? LookupStandard(isOid, action.Text)
                 : (isOid ? wrenfold::NameForOid(action.Text) : wrenfold::OidForName(action.Text));
    if (!found) {
        Complain(wrenfold::tools::ShownName(action.Text) + (isOid ? ": unknown OID" : ": unknown name"));
        return false;
    }
    PrintLine(*found);
    return true;
}

// Everything is read before anything is printed, so that a usage error
// produces no partial output.
int Run(int argc, char** argv) {
    std::vector<Action> actions;
    Reading reading = Reading::Guess;
    bool optionsEnded = false;
    bool standard = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            // The listings print the whole table: an ARG beside one would
            // be a slip, whether it was meant as a filter or a look-up.
            const bool alone =
                arg == "-h" || arg == "--help" || arg == "--version" || arg == "--list" || arg == "--names";
            if (alone && argc != 2) return UsageError(std::string(arg) + ": takes no other arguments");
            if (arg == "-h" || arg == "--help" || arg == "--version") {
                if (arg == "--version") {
                    std::printf("wrenfold-oid %s\n", wrenfold::Version());
                } else {
                    std::fputs(kHelp, stdout);
                }
                return kExitOk;
            } else if (arg == "--oid") {
                reading = Reading::Oid;
            } else if (arg == "--name") {
                reading = Reading::Name;
            } else if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "-S") {
                standard = true;
            } else if (arg == "--list") {
                actions.push_back({ActionKind::ListOids, reading, {}});
            } else if (arg == "--names") {
                actions.push_back({ActionKind::ListNames, reading, {}});
            } else {
                return UsageError(std::string(arg) + ": unknown option");
            }
            continue;
        }
        actions.push_back({ActionKind::Lookup, reading, std::string(arg)});
    }
    if (actions.empty()) return UsageError("nothing to look up");

    int status = kExitOk;
    for (const Action& action : actions) {
        switch (action.Kind) {
        case ActionKind::ListOids: PrintEntries(wrenfold::OidToName); break;
        case ActionKind::ListNames: PrintEntries(wrenfold::NameToOid); break;
        case ActionKind::Lookup:
            if (!Lookup(action, standard)) status = kExitFailed;
            break;
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Arguments in the lines are shown with their control bytes escaped.
    wrenfold::tools::SetMessageSource("wrenfold-oid", wrenfold::tools::TLineBytes::ControlsShown);
    wrenfold::platform::UseLineFeedLineEnds();
    int status = kExitOk;
    try {
        wrenfold::Initialize();
        status = Run(argc, argv);
    } catch (const std::bad_alloc&) {
        Complain("out of memory");
        status = kExitFailed;
    }
    // Output that the system refused (told unless its reader has gone, as
    // in `--list | head`) is a failure like a look-up that missed.
    if (wrenfold::tools::StandardOutputStatus() != kExitOk && status == kExitOk) status = kExitFailed;
    wrenfold::Finalize();
    return status;
}
