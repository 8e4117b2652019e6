#include "options.h"

#include <cstdlib>

#include "messages.h"
#include "platform/platform.h"
#include "printable.h"
#include "text/utf.h"

namespace wrenfold::mime_tool {

using tools::Printable;
using tools::ShownName;
using tools::UsageError;

const char* const kHelp =
    "usage: wrenfold-mime base64|qp|q [-d] [-c] [--lf] [-w COLS] [--binary]\n"
    "                                 [--all-errors] [--] [FILE...]\n"
    "       wrenfold-mime header [-d] [-c] [--charset NAME] [--field NAME]\n"
    "                            [--system] [--fallback CHARSET] [--all-errors]\n"
    "                            [--] [TEXT...]\n"
    "       wrenfold-mime message [--mbox] [--fallback CHARSET] [FILE...]\n"
    "       wrenfold-mime parts [--json] [--mbox] [--fallback CHARSET] [FILE...]\n"
    "       wrenfold-mime part NUMBER [--text] [--fallback CHARSET] [FILE]\n"
    "       wrenfold-mime extract [-o DIR] [--mbox] [--fallback CHARSET] [FILE]\n"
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
    "            breaks in the text's own line end, the input's own line\n"
    "            breaks kept, a \".\" alone on a line escaped; -d joins soft\n"
    "            breaks, takes =XX in either case and takes away white space\n"
    "            at the ends of lines\n"
    "  q         the \"Q\" encoding of header words, without words around it;\n"
    "            a line break that ends the input stays one\n"
    "  header    encodes each TEXT (UTF-8), or each line of standard input,\n"
    "            as encoded words of at most 75 characters on folded lines;\n"
    "            printable ASCII stays as it is. -d reads each TEXT, or\n"
    "            standard input, as header lines and writes each field\n"
    "            unfolded and decoded to UTF-8 on a line of its own\n"
    "\n"
    "  -d             decode\n"
    "  -c             report each fault and go on after it: base64 skips the\n"
    "                 character, qp, q and header keep what they cannot\n"
    "                 decode as it stands; a last line counts what was so\n"
    "                 passed over, when anything was\n"
    "  --lf           base64, qp: lines end with LF, not CRLF\n"
    "  -w COLS        base64: lines of COLS characters; 0 for one line\n"
    "  --binary       qp: CR and LF are data, written =0D and =0A\n"
    "  --charset NAME header: the charset of the words (default utf-8),\n"
    "                 written with the label that mail readers know\n"
    "  --field NAME   header: write NAME: before the words, the first line\n"
    "                 within 76 columns\n"
    "  --system       header: the words' charsets read and written by the\n"
    "                 system's codecs, not by the standard ones\n"
    "\n"
    "message, parts, part and extract read whole messages (RFC 5322 and\n"
    "MIME), or with --mbox mailboxes of them, from each FILE or standard\n"
    "input, in constant memory whatever their size:\n"
    "\n"
    "  message   each message's header fields, one a line as NAME: VALUE,\n"
    "            an empty line, then its text: of an alternative the last\n"
    "            that can be shown, text/plain first; of other multiparts\n"
    "            every text part that is no attachment, in order. With\n"
    "            --mbox each message after its \"From \" line\n"
    "  parts     a line for each part: its number (as IMAP numbers it),\n"
    "            type, charset, transfer encoding, disposition, decoded\n"
    "            size and filename, - for none; --json one object a line\n"
    "  part      the body of part NUMBER, transfer-decoded; --text in UTF-8\n"
    "  extract   every attachment into DIR (default .; made when missing)\n"
    "            under a safe name, never over a file that is there, with\n"
    "            -1, -2, ... before the extension instead; a line for each\n"
    "            file written\n"
    "\n"
    "  --mbox             messages after \"From \" lines, \">From \" unquoted\n"
    "  --fallback CHARSET the charset of raw 8-bit text that is not UTF-8\n"
    "                     (default windows-1252)\n"
    "  --all-errors       report every fault, not only the first 10 of each\n"
    "                     input and how many more there were\n"
    "  -h, --help         print this text\n"
    "  --version          print the version\n"
    "  --                 what follows is a FILE or a TEXT, even when it\n"
    "                     begins with -\n"
    "\n"
    "Text written to standard output is UTF-8. In decoded header values and\n"
    "names a control character (U+0000 to U+001F but TAB, U+007F to U+009F)\n"
    "is written \\xNN, NN its code in hexadecimal, and reported.\n"
    "\n"
    "A fault is reported on standard error, one line each:\n"
    "  wrenfold-mime: NAME: byte OFFSET: MESSAGE\n"
    "with NAME the file (- for standard input, \"argument N\" for the Nth\n"
    "TEXT) and OFFSET counted from 0 in it; what was decoded before it has\n"
    "been written. A message's fault names the part it is in.\n"
    "\n"
    "Exit status: 0 success; 1 a fault in the input, or input that could not\n"
    "be read or output that could not be written; 2 a usage error or an\n"
    "unknown charset.\n"
    "\n"
    "Examples:\n"
    "  wrenfold-mime parts mail.eml\n"
    "  wrenfold-mime extract -o attachments mail.eml\n"
    "  printf 'Subject: =?utf-8?q?caf=C3=A9?=\\n' | wrenfold-mime header -d\n";

bool ReadsMessages(TCommand command) {
    return command == TCommand::Message || command == TCommand::Parts || command == TCommand::Part ||
           command == TCommand::Extract;
}

namespace {

struct TCommandName {
    const char* Name;
    TCommand Command;
};

constexpr TCommandName kCommands[] = {
    {"base64", TCommand::Base64}, {"qp", TCommand::QP},           {"q", TCommand::Q},
    {"header", TCommand::Header}, {"message", TCommand::Message}, {"parts", TCommand::Parts},
    {"part", TCommand::Part},     {"extract", TCommand::Extract},
};

bool IsBody(TCommand c) { return c == TCommand::Base64 || c == TCommand::QP || c == TCommand::Q; }

// The part numbers that parts shows: "1", "2.3", "TEXT", "2.TEXT".
bool IsPartNumber(const std::string& number) {
    std::string rest = number;
    if (rest == "TEXT") return true;
    if (rest.size() > 5 && rest.ends_with(".TEXT")) rest.resize(rest.size() - 5);
    bool digit = false;
    for (const char c : rest) {
        if (c == '.') {
            if (!digit) return false;
            digit = false;
        } else if (c >= '0' && c <= '9') {
            if (!digit && c == '0') return false;
            digit = true;
        } else {
            return false;
        }
    }
    return digit;
}

// A switch that takes no value; false when `arg` is none the command has.
bool TakeSwitch(const std::string& arg, TOptions& options) {
    const TCommand c = options.Command;
    if (arg == "-d" && (IsBody(c) || c == TCommand::Header)) return options.Decode = true;
    if (arg == "-c" && (IsBody(c) || c == TCommand::Header)) return options.KeepGoing = true;
    if (arg == "--all-errors") return options.AllErrors = true;
    if (arg == "--lf" && (c == TCommand::Base64 || c == TCommand::QP)) return options.Lf = true;
    if (arg == "--binary" && c == TCommand::QP) return options.Binary = true;
    if (arg == "--system" && c == TCommand::Header) return options.System = true;
    if (arg == "--mbox" && (c == TCommand::Message || c == TCommand::Parts || c == TCommand::Extract)) {
        return options.Mbox = true;
    }
    if (arg == "--json" && c == TCommand::Parts) return options.Json = true;
    if (arg == "--text" && c == TCommand::Part) return options.Text = true;
    return false;
}

// An option with a value, at argv[i]; -1 when it is none the command has,
// else 0 or the usage status.
int TakeValue(int argc, char** argv, int& i, TOptions& options) {
    const std::string arg = argv[i];
    const TCommand c = options.Command;
    std::string* target = nullptr;
    bool* have = nullptr;
    if (arg == "--charset" && c == TCommand::Header) {
        target = &options.Charset;
        have = &options.HaveCharset;
    } else if (arg == "--field" && c == TCommand::Header) {
        target = &options.Field;
        have = &options.HaveField;
    } else if (arg == "--fallback" && (ReadsMessages(c) || c == TCommand::Header)) {
        target = &options.Fallback;
        have = &options.HaveFallback;
    } else if (arg == "-o" && c == TCommand::Extract) {
        target = &options.Folder;
    } else if (arg != "-w" || c != TCommand::Base64) {
        return -1;
    }
    if (i + 1 >= argc) return UsageError(arg + ": needs a value");
    const std::string value = argv[++i];
    if (target != nullptr) {
        *target = value;
        if (have != nullptr) *have = true;
        return 0;
    }
    char* end = nullptr;
    const unsigned long long columns = std::strtoull(value.c_str(), &end, 10);
    if (value.empty() || value[0] < '0' || value[0] > '9' || *end != '\0' || columns > 100000) {
        return UsageError("-w: " + ShownName(value) + " is not a number of columns from 0 to 100000");
    }
    options.Columns = static_cast<std::size_t>(columns);
    return 0;
}

int CheckOptions(const TOptions& options) {
    if (options.Decode && options.HaveCharset) return UsageError("--charset: is for encoding; -d gives UTF-8");
    if (options.Decode && options.HaveField) return UsageError("--field: is for encoding");
    if (options.Decode && options.Binary) return UsageError("--binary: is for encoding");
    if (options.Decode && options.Lf) return UsageError("--lf: is for encoding");
    if (options.HaveField && (options.Field.empty() || options.Field.find_first_of(": \t\r\n") != std::string::npos)) {
        return UsageError("--field: " + ShownName(options.Field) + " is no field name");
    }
    if (options.Command == TCommand::Part && !IsPartNumber(options.Number)) {
        return UsageError(ShownName(options.Number) + ": no part number (1, 2.3, TEXT, 2.TEXT)");
    }
    const bool single = options.Command == TCommand::Part || options.Command == TCommand::Extract;
    if (single && options.Inputs.size() > 1) return UsageError("one FILE at most");
    if (options.Command == TCommand::Extract && options.Folder.empty()) return UsageError("-o: needs a folder");
    return 0;
}

int FindCommand(const std::string& name, TOptions& options) {
    for (const TCommandName& command : kCommands) {
        if (name == command.Name) {
            options.Command = command.Command;
            return 0;
        }
    }
    return UsageError(ShownName(name) + ": unknown command");
}

}  // namespace

int ParseOptions(int argc, char** argv, TOptions& options) {
    if (argc >= 2) {
        const std::string first = argv[1];
        if (first == "-h" || first == "--help" || first == "--version") {
            if (argc != 2) return UsageError(first + ": takes no other arguments");
            (first == "--version" ? options.Version : options.Help) = true;
            return 0;
        }
    }
    if (argc < 2) return UsageError("a command is needed: base64, qp, q, header, message, parts, part or extract");
    if (const int status = FindCommand(argv[1], options); status != 0) return status;
    bool optionsEnded = false;
    bool haveNumber = options.Command != TCommand::Part;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            if (!haveNumber) {
                options.Number = arg;
                haveNumber = true;
            } else {
                options.Inputs.push_back(arg);
            }
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (!TakeSwitch(arg, options)) {
            const int status = TakeValue(argc, argv, i, options);
            if (status > 0) return status;
            if (status < 0) return UsageError(Printable(arg) + ": unknown option for " + argv[1]);
        }
    }
    if (!haveNumber) return UsageError("part: needs a part NUMBER");
    return CheckOptions(options);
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
