// wrenfold-conv: converts text between the library's registered charsets,
// one code unit at a time through a reader and a writer from the registry.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/exception.h"
#include "block_streams.h"
#include "charset/registry.h"
#include "platform/platform.h"
#include "plugin/sections.h"

namespace {

using wrenfold::conv::TBlockInputStream;
using wrenfold::conv::TBlockOutputStream;

constexpr int kExitOk = 0;
constexpr int kExitInputError = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsageLines =
    "usage: wrenfold-conv -f FROM -t TO [--char-refs] [-c] [FILE...]\n"
    "       wrenfold-conv -l\n"
    "       wrenfold-conv -h\n";

constexpr const char* kHelp =
    "\n"
    "Converts each FILE in turn, or standard input when there is none (or for\n"
    "a FILE named -), from charset FROM to charset TO, and writes the result\n"
    "to standard output. Charset names are matched with A-Z taken as a-z.\n"
    "\n"
    "  -f FROM      the charset of the input\n"
    "  -t TO        the charset of the output\n"
    "  --char-refs  write a character that TO cannot represent as &#xHHHH;\n"
    "               (single-byte charsets), instead of failing on it\n"
    "  -c           report every undecodable or unencodable place, skip it\n"
    "               and go on, instead of stopping at the first\n"
    "  -l           list the charset names, one a line\n"
    "  -h           print this text\n"
    "\n"
    "A failure is reported on standard error as\n"
    "  wrenfold-conv: NAME: byte OFFSET: MESSAGE\n"
    "with NAME the file (- for standard input) and OFFSET counted from 0 where\n"
    "the failing read began; what was converted before it has been written.\n"
    "\n"
    "Exit status: 0 on success, 1 when input could not be converted (or read),\n"
    "2 on a usage error or an unknown charset.\n";

struct Options {
    std::string From;
    std::string To;
    bool HaveFrom = false;
    bool HaveTo = false;
    bool CharRefs = false;
    bool KeepGoing = false;
    bool List = false;
    bool Help = false;
    std::vector<std::string> Files;
};

// A name from the command line as it goes into a message: control bytes
// as \xNN, so that no name can end a line of the report or steer a terminal.
std::string Printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
        out += escaped;
    }
    return out;
}

int UsageError(const std::string& problem) {
    std::fprintf(stderr, "wrenfold-conv: %s\n", problem.c_str());
    std::fputs(kUsageLines, stderr);
    return kExitUsage;
}

// 0 when the options are usable; otherwise the exit status, after the
// message.
int ParseOptions(int argc, char** argv, Options& options) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            options.Files.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-f" || arg == "-t") {
            if (i + 1 >= argc) return UsageError(std::string("option ") + argv[i] + " needs a charset name");
            (arg == "-f" ? options.From : options.To) = argv[++i];
            (arg == "-f" ? options.HaveFrom : options.HaveTo) = true;
        } else if (arg == "--char-refs") {
            options.CharRefs = true;
        } else if (arg == "-c") {
            options.KeepGoing = true;
        } else if (arg == "-l") {
            options.List = true;
        } else if (arg == "-h" || arg == "--help") {
            options.Help = true;
        } else {
            return UsageError("unknown option " + Printable(arg));
        }
    }
    if (options.Help || options.List) {
        if (argc != 2) return UsageError(std::string(options.Help ? "-h" : "-l") + " takes no other arguments");
        return 0;
    }
    if (!options.HaveFrom || !options.HaveTo) return UsageError("both -f FROM and -t TO are needed");
    return 0;
}

std::string HexByte(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
    return text;
}

std::string HexUnit(char16_t unit) {
    char text[8];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(unit));
    return text;
}

class Converter {
public:
    Converter(const Options& options, wrenfold::TCharWriter& writer, TBlockOutputStream& output)
        : Options_(options),
          FromKey_(wrenfold::CharsetKey(options.From)),
          Writer_(writer),
          Output_(output),
          ZeroIsNoUnit_(wrenfold::ReaderZeroIsNoUnit(options.From)) {}

    // False when conversion must stop: a failure without -c.
    bool ConvertInput(const std::string& displayName, std::FILE* file) {
        TBlockInputStream input(file);
        // A fresh reader per input: its run state starts anew.
        std::unique_ptr<wrenfold::TCharReader> reader = wrenfold::NewCharReader(Options_.From);
        reader->AttachStream(&input, false);
        while (!reader->AtEnd()) {
            const std::int64_t offset = input.Offset();
            char16_t unit = 0;
            try {
                unit = reader->ReadChar();
            } catch (const wrenfold::Exception& e) {
                Report(displayName, offset, DecodeMessage(e, input, offset));
                if (!Options_.KeepGoing) return false;
                // A failure that consumed nothing would come back for ever.
                if (input.Offset() == offset) break;
                continue;
            }
            if (unit == 0 && ZeroIsNoUnit_) continue;
            if (!Options_.CharRefs && !Writer_.CanEncode(unit)) {
                Report(displayName, offset, "cannot encode " + HexUnit(unit));
                if (!Options_.KeepGoing) return false;
                continue;
            }
            Writer_.WriteChar(unit);
        }
        if (input.ReadFailed()) {
            Report(displayName, input.Offset(), "read error");
            return Options_.KeepGoing;
        }
        return true;
    }

    void Report(const std::string& displayName, std::int64_t offset, const std::string& message) {
        ReportLine(displayName + ": byte " + std::to_string(offset) + ": " + message);
    }

    // Anything written goes out before the message does.
    void ReportLine(const std::string& line) {
        Failed_ = true;
        Output_.Flush();
        std::fprintf(stderr, "wrenfold-conv: %s\n", line.c_str());
        std::fflush(stderr);
    }

    bool Failed() const { return Failed_; }

private:
    // The single-byte readers give no reason; say which byte it was.
    std::string DecodeMessage(const wrenfold::Exception& e, const TBlockInputStream& input, std::int64_t offset) {
        if (!e.Message().empty()) return e.Message();
        std::uint8_t byte = 0;
        if (!input.ByteAt(offset, byte)) return "no character in " + FromKey_;
        return "byte " + HexByte(byte) + " has no character in " + FromKey_;
    }

    const Options& Options_;
    const std::string FromKey_;
    wrenfold::TCharWriter& Writer_;
    TBlockOutputStream& Output_;
    const bool ZeroIsNoUnit_;
    bool Failed_ = false;
};

int ListCharsets() {
    const wrenfold::TStringList* keys = wrenfold::CharReaders;
    if (keys == nullptr) return kExitOk;
    for (std::int32_t i = 0; i < keys->Count(); ++i) {
        const std::string& key = keys->Strings(i);
        std::fwrite(key.data(), 1, key.size(), stdout);
        std::fputc('\n', stdout);
    }
    return kExitOk;
}

int Run(int argc, char** argv) {
    Options options;
    if (const int status = ParseOptions(argc, argv, options); status != 0) return status;
    if (options.Help) {
        std::fputs(kUsageLines, stdout);
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (options.List) return ListCharsets();

    // Declared first so that it outlives the writer, whose destructor may
    // still write.
    TBlockOutputStream output(stdout);
    std::unique_ptr<wrenfold::TCharReader> probe = wrenfold::NewCharReader(options.From);
    if (probe == nullptr) {
        std::fprintf(stderr, "wrenfold-conv: unknown charset '%s'\n", Printable(options.From).c_str());
        return kExitUsage;
    }
    std::unique_ptr<wrenfold::TCharWriter> writer = wrenfold::NewCharWriter(options.To);
    if (writer == nullptr) {
        std::fprintf(stderr, "wrenfold-conv: unknown charset '%s'\n", Printable(options.To).c_str());
        return kExitUsage;
    }
    probe.reset();

    writer->AttachStream(&output, false);
    writer->SetUseCharRefs(options.CharRefs);
    Converter converter(options, *writer, output);

    if (options.Files.empty()) options.Files.emplace_back("-");
    for (const std::string& name : options.Files) {
        bool goOn = true;
        if (name == "-") {
            goOn = converter.ConvertInput("-", stdin);
        } else if (std::FILE* file = std::fopen(name.c_str(), "rb")) {
            goOn = converter.ConvertInput(Printable(name), file);
            std::fclose(file);
        } else {
            converter.ReportLine(Printable(name) + ": cannot open: " + std::strerror(errno));
            goOn = options.KeepGoing;
        }
        if (!goOn) break;
    }

    // Once, at the end, also after a failure: a writer may hold output back.
    writer->Flush();
    if (!output.Flush()) {
        std::fputs("wrenfold-conv: cannot write the output\n", stderr);
        return kExitInputError;
    }
    return converter.Failed() ? kExitInputError : kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    wrenfold::platform::UseBinaryStandardStreams();
    wrenfold::RunLoadSections();
    int status = kExitOk;
    try {
        status = Run(argc, argv);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "wrenfold-conv: %s\n", e.what());
        status = kExitInputError;
    }
    std::fflush(stdout);
    wrenfold::RunUnloadSections();
    return status;
}
