#include "options.h"

#include "messages.h"
#include "platform/platform.h"
#include "printable.h"
#include "text/utf.h"

namespace wrenfold::mime_tool {

using tools::Printable;
using tools::ShownName;
using tools::UsageError;

const char* const kHelp =
    "usage: wrenfold-mime base64|qp|q [-d] [-c] [--binary] [FILE...]\n"
    "       wrenfold-mime header [-d] [-c] [--charset NAME] [--system] [TEXT...]\n"
    "       wrenfold-mime -h | --version\n"
    "\n"
    "base64, qp and q encode the FILEs, one after the other as one input, or\n"
    "standard input when there is none (or for a FILE named -), to standard\n"
    "output; with -d they decode each FILE in turn.\n"
    "\n"
    "  base64    lines of 76 characters, each ended by CRLF; -d takes line\n"
    "            breaks between characters and nothing else outside the\n"
    "            alphabet, and the padding only at the end\n"
    "  qp        quoted-printable: lines of at most 76 characters with soft\n"
    "            breaks, the input's own line breaks kept; -d joins soft\n"
    "            breaks, takes =XX in either case and takes away white space\n"
    "            at the ends of lines\n"
    "  q         the \"Q\" encoding of header words, without words around it\n"
    "  header    encodes each TEXT (UTF-8), or standard input when there is\n"
    "            none, as encoded words of at most 75 characters on folded\n"
    "            lines; -d decodes each field value TEXT to UTF-8 instead\n"
    "\n"
    "  -d             decode\n"
    "  -c             report each fault and go on after it: base64 skips the\n"
    "                 character, qp, q and header keep what they cannot\n"
    "                 decode as it stands; a last line counts them\n"
    "  --binary       qp: CR and LF are data, written =0D and =0A\n"
    "  --charset NAME header: the charset of the words (default utf-8)\n"
    "  --system       header: the words' charsets read and written by the\n"
    "                 system's codecs, not by the standard ones\n"
    "  -h, --help     print this text\n"
    "  --version      print the version\n"
    "\n"
    "A fault is reported on standard error, one line each:\n"
    "  wrenfold-mime: NAME: byte OFFSET: MESSAGE\n"
    "with NAME the file (- for standard input, \"argument N\" for the Nth\n"
    "TEXT) and OFFSET counted from 0 in it; what was decoded before it has\n"
    "been written.\n"
    "\n"
    "Exit status: 0 success; 1 a fault in the input, or input that could not\n"
    "be read or output that could not be written; 2 a usage error or an\n"
    "unknown charset.\n";

int ParseOptions(int argc, char** argv, TOptions& options) {
    if (argc >= 2) {
        const std::string first = argv[1];
        if (first == "-h" || first == "--help" || first == "--version") {
            if (argc != 2) return UsageError(first + ": takes no other arguments");
            (first == "--version" ? options.Version : options.Help) = true;
            return 0;
        }
    }
    if (argc < 2) return UsageError("a command is needed: base64, qp, q or header");
    const std::string command = argv[1];
    if (command == "base64") {
        options.Command = TCommand::Base64;
    } else if (command == "qp") {
        options.Command = TCommand::QP;
    } else if (command == "q") {
        options.Command = TCommand::Q;
    } else if (command == "header") {
        options.Command = TCommand::Header;
    } else {
        return UsageError(ShownName(command) + ": unknown command");
    }
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            options.Inputs.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-d") {
            options.Decode = true;
        } else if (arg == "-c") {
            options.KeepGoing = true;
        } else if (arg == "--binary" && options.Command == TCommand::QP) {
            options.Binary = true;
        } else if (arg == "--system" && options.Command == TCommand::Header) {
            options.System = true;
        } else if (arg == "--charset" && options.Command == TCommand::Header) {
            if (i + 1 >= argc) return UsageError("--charset: needs a charset name");
            options.Charset = argv[++i];
            options.HaveCharset = true;
        } else {
            return UsageError(Printable(arg) + ": unknown option for " + command);
        }
    }
    if (options.Decode && options.HaveCharset) return UsageError("--charset: is for encoding; -d gives UTF-8");
    if (options.Decode && options.Binary) return UsageError("--binary: is for encoding");
    return 0;
}

// On Windows the arguments that main gets are in the ANSI code page, which
// cannot hold every character of a header's text; the system's wide ones
// can, as UTF-8. Elsewhere they are the bytes as given.
std::vector<std::string> ArgumentsAsUtf8(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    std::vector<std::u16string> wide;
    if (!platform::IsWindows() || !platform::CommandLineArguments(wide) || wide.size() != arguments.size()) {
        return arguments;
    }
    for (std::size_t i = 0; i < wide.size(); ++i) {
        std::string utf8;
        if (text::Utf16ToUtf8(wide[i], utf8).Error == text::UtfError::None) arguments[i] = utf8;
    }
    return arguments;
}

}  // namespace wrenfold::mime_tool
