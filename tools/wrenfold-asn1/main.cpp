// wrenfold-asn1: lists the elements of DER and BER, and of PEM blocks, as
// `openssl asn1parse -i` and dumpasn1 do, with OIDs named from the
// library's catalogs.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "input.h"
#include "output.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "plugin/library.h"
#include "printable.h"
#include "report.h"

namespace {

using namespace wrenfold::asn1tool;

constexpr const char* kHelp =
    "usage: wrenfold-asn1 [--json] [--pem | --der] [FILE...]\n"
    "       wrenfold-asn1 -h | --version\n"
    "\n"
    "Reads DER or BER from each FILE in turn (standard input when there is\n"
    "none, or for a FILE named -) and prints a line for each element: its\n"
    "offset, depth (d=), header length (hl=), content length (l=, inf when\n"
    "indefinite), whether it is constructed, and its type and value,\n"
    "indented by depth. OIDs are named from the standard catalog, else from\n"
    "the system's table. Where an OCTET STRING or BIT STRING holds a DER\n"
    "encoding, its elements follow it, one level deeper.\n"
    "\n"
    "  --json      a JSON object per element instead, with the keys offset,\n"
    "              depth, header_length, length (null when indefinite),\n"
    "              class, tag, constructed and, where they apply, oid, name,\n"
    "              value, unused_bits, encapsulated, cut, block (PEM) and\n"
    "              file (with several FILEs)\n"
    "  --pem       the input is PEM: each -----BEGIN block is read in turn,\n"
    "              the text around the blocks passed over\n"
    "  --der       the input is DER or BER, whatever it begins with\n"
    "              (default: PEM when, after white space, it begins with\n"
    "              -----BEGIN, else DER)\n"
    "  -h, --help  print this text\n"
    "  --version   print the version\n"
    "\n"
    "A value of more than 65536 bytes is shown cut, with the count of the\n"
    "bytes not shown. A fault is reported on standard error as\n"
    "  wrenfold-asn1: NAME: [block N: ]byte OFFSET: MESSAGE\n"
    "with OFFSET counted from 0 in the DER (of the Nth PEM block); what came\n"
    "before it has been printed. After a value that its type does not allow\n"
    "the reading goes on; a fault in the structure ends the input's (or the\n"
    "PEM block's).\n"
    "\n"
    "Exit status: 0 when everything was read; 1 on a fault, or input that\n"
    "could not be read or output that could not be written; 2 on a usage\n"
    "error.\n"
    "\n"
    "Examples:\n"
    "  wrenfold-asn1 /etc/ssl/certs/ISRG_Root_X1.pem\n"
    "  openssl cms -sign -in mail.txt -signer me.pem -outform DER | wrenfold-asn1\n"
    "  wrenfold-asn1 --json key.der | jq -r 'select(.name) | .name'\n";

struct TOptions {
    TInputOptions Input;
    bool Help = false;
    bool Version = false;
    std::vector<std::string> Files;
};

int ParseOptions(int argc, char** argv, TOptions& options) {
    bool optionsEnded = false;
    bool pem = false;
    bool der = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            options.Files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help" || arg == "--version") {
            if (argc != 2) return UsageError(arg + ": takes no other arguments");
            (arg == "--version" ? options.Version : options.Help) = true;
        } else if (arg == "--json") {
            options.Input.Json = true;
        } else if (arg == "--pem") {
            pem = true;
        } else if (arg == "--der") {
            der = true;
        } else {
            return UsageError(wrenfold::tools::Printable(arg) + ": unknown option");
        }
    }
    if (pem && der) return UsageError("--pem and --der: one or the other");
    options.Input.Form = pem ? TInputForm::Pem : der ? TInputForm::Der : TInputForm::Guess;
    options.Input.ShowFile = options.Files.size() > 1;
    return kExitOk;
}

// False when the input was at fault or could not be opened.
bool ReadOne(const std::string& name, const TOptions& options, TOutput& output) {
    const bool standardInput = name == "-";
    std::FILE* file = standardInput ? stdin : std::fopen(name.c_str(), "rb");
    const int openError = errno;
    const std::string shown = standardInput ? std::string("-") : wrenfold::tools::ShownName(name);
    if (file == nullptr) {
        output.Flush();
        Complain(shown + ": cannot open: " + std::strerror(openError));
        return false;
    }
    if (options.Files.size() > 1 && !options.Input.Json) output.Write("==> " + shown + " <==\n");
    const bool ok = ReadInput(file, standardInput ? "-" : name, options.Input, output);
    if (!standardInput) std::fclose(file);
    return ok;
}

int Run(int argc, char** argv) {
    TOptions options;
    if (const int status = ParseOptions(argc, argv, options); status != kExitOk) return status;
    TOutput output(stdout);
    if (options.Help || options.Version) {
        output.Write(options.Help ? std::string(kHelp) : std::string("wrenfold-asn1 ") + wrenfold::Version() + "\n");
    } else {
        if (options.Files.empty()) options.Files.emplace_back("-");
        bool failed = false;
        for (const std::string& name : options.Files) {
            if (!ReadOne(name, options, output)) failed = true;
            if (output.Error() != 0) break;
        }
        if (failed && output.Flush()) return kExitFault;
    }
    if (output.Flush()) return kExitOk;
    // A reader that has gone (`| head`) wanted no more, and is not told so.
    if (!wrenfold::platform::ReaderHasGone(output.Error())) {
        Complain(std::string("standard output: cannot write: ") + std::strerror(output.Error()));
    }
    return kExitFault;
}

}  // namespace

int main(int argc, char** argv) {
    wrenfold::tools::SetMessageSource("wrenfold-asn1");
    wrenfold::platform::UseBinaryStandardStreams();
    int status = kExitOk;
    try {
        wrenfold::Initialize();
        status = Run(argc, argv);
    } catch (const std::bad_alloc&) {
        Complain("out of memory");
        status = kExitFault;
    } catch (const std::exception& e) {
        Complain(e.what());
        status = kExitFault;
    }
    wrenfold::Finalize();
    return status;
}
