// wrenfold-mime: base64, quoted-printable and "Q" bodies, and encoded words
// in header fields, through the library's mail encodings.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "body.h"
#include "encoding/encoding_tables.h"
#include "exit_status.h"
#include "header.h"
#include "messages.h"
#include "options.h"
#include "output.h"
#include "platform/platform.h"
#include "plugin/library.h"

namespace {

using namespace wrenfold::mime_tool;
using wrenfold::tools::Complain;
using wrenfold::tools::kExitFailed;
using wrenfold::tools::kExitOk;

int Run(int argc, char** argv) {
    TOptions options;
    std::vector<std::string> arguments = ArgumentsAsUtf8(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    if (const int status = ParseOptions(argc, pointers.data(), options); status != 0) return status;
    if (options.Help || options.Version) {
        TOutput output;
        output.Write(options.Help ? std::string(kHelp) : std::string("wrenfold-mime ") + wrenfold::Version() + "\n");
        return output.Finish() ? kExitOk : kExitFailed;
    }
    return options.Command == TCommand::Header ? RunHeader(options) : RunBody(options);
}

}  // namespace

int main(int argc, char** argv) {
    wrenfold::tools::SetMessageSource("wrenfold-mime");
    wrenfold::platform::UseBinaryStandardStreams();
    int status = kExitOk;
    try {
        // Bodies need only the encoding tables; the rest of the library's
        // load (the charsets, the OID lists, a search of the library path
        // for kernel32.dll) is for header words, and costs a short run
        // more than its decoding.
        if (argc >= 2 && std::string_view(argv[1]) == "header") {
            wrenfold::Initialize();
        } else {
            wrenfold::InitEncodingTables();
        }
        status = Run(argc, argv);
    } catch (const std::bad_alloc&) {
        Complain("out of memory");
        status = kExitFailed;
    } catch (const std::exception& e) {
        Complain(e.what());
        status = kExitFailed;
    }
    std::fflush(stdout);
    // Nothing without an Initialize.
    wrenfold::Finalize();
    return status;
}
