// wrenfold-mime: base64, quoted-printable and "Q" bodies, encoded words in
// header fields, and whole messages (their text, their parts, their
// attachments), through the library's mail encodings and message reader.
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
#include "mime/message/charsets.h"
#include "options.h"
#include "output.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "plugin/library.h"
#include "printable.h"
#include "readers.h"

namespace {

using namespace wrenfold::mime_tool;
using wrenfold::tools::Complain;
using wrenfold::tools::kExitFailed;
using wrenfold::tools::kExitOk;

struct TStreams {
    bool InputClosed = false;
    bool OutputClosed = false;
};

int Dispatch(const TOptions& options, const TStreams& streams) {
    if (options.HaveFallback && !wrenfold::mime::MessageCharsetKey(options.Fallback)) {
        Complain("unknown charset '" + wrenfold::tools::Printable(options.Fallback) + "'");
        return wrenfold::tools::kExitUsage;
    }
    switch (options.Command) {
    case TCommand::Header: return RunHeader(options, streams.InputClosed);
    case TCommand::Message:
    case TCommand::Parts:
    case TCommand::Part:
    case TCommand::Extract: return RunReader(options, streams.InputClosed);
    default: return RunBody(options, streams.InputClosed);
    }
}

int Run(int argc, char** argv, const TStreams& streams) {
    TOptions options;
    std::vector<std::string> arguments = ArgumentsAsUtf8(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    if (const int status = ParseOptions(argc, pointers.data(), options); status != 0) return status;
    // Whatever the command, its output would go nowhere, and a file it
    // opens would take standard output's place.
    if (streams.OutputClosed) {
        Complain("standard output is closed");
        return kExitFailed;
    }
    if (options.Help || options.Version) {
        TOutput output;
        output.Write(options.Help ? std::string(kHelp) : std::string("wrenfold-mime ") + wrenfold::Version() + "\n");
        return output.Finish() ? kExitOk : kExitFailed;
    }
    return Dispatch(options, streams);
}

}  // namespace

int main(int argc, char** argv) {
    wrenfold::tools::SetMessageSource("wrenfold-mime");
    // Before anything is opened: a file must not take the place of a
    // stream that was closed.
    TStreams streams;
    streams.InputClosed = wrenfold::platform::StandardStreamWasClosed(0);
    streams.OutputClosed = wrenfold::platform::StandardStreamWasClosed(1);
    wrenfold::platform::StandardStreamWasClosed(2);
    wrenfold::platform::UseBinaryStandardStreams();
    int status = kExitOk;
    try {
        // Bodies need only the encoding tables; the rest of the library's
        // load (the charsets, the OID lists, a search of the library path
        // for kernel32.dll) is for header words and messages, and costs a
        // short run more than its decoding.
        const std::string_view command = argc >= 2 ? std::string_view(argv[1]) : std::string_view();
        if (command == "base64" || command == "qp" || command == "q") {
            wrenfold::InitEncodingTables();
        } else {
            wrenfold::Initialize();
        }
        status = Run(argc, argv, streams);
    } catch (const std::bad_alloc&) {
        Complain("out of memory");
        status = kExitFailed;
    } catch (const std::exception& e) {
        Complain(e.what());
        status = kExitFailed;
    }
    wrenfold::tools::FlushMessages();
    std::fflush(stdout);
    // Nothing without an Initialize.
    wrenfold::Finalize();
    return status;
}
