#include "options.h"

#include "printable.h"
#include "report.h"

namespace wrenfold::conv {

const char* const kHelp =
    "usage: wrenfold-conv -f FROM -t TO [-c] [--char-refs] [-o FILE] [FILE...]\n"
    "       wrenfold-conv -l | -h | --version\n"
    "\n"
    "Converts each FILE in turn, or standard input when there is none (or for\n"
    "a FILE named -), from charset FROM to charset TO, and writes the result\n"
    "to standard output.\n"
    "\n"
    "  -f FROM      the charset of the input\n"
    "  -t TO        the charset of the output\n"
    "  -c           report each place that cannot be converted, skip it and\n"
    "               go on; a last line counts what was lost\n"
    "  --char-refs  write a character that TO cannot represent as &#xHHHH;\n"
    "               (single-byte charsets) instead of failing on it\n"
    "  -o FILE      write to FILE (- for standard output); when FILE is also\n"
    "               an input, it is replaced only after a successful run\n"
    "  -l           list the charsets, each with its aliases\n"
    "  -h, --help   print this text\n"
    "  --version    print the version\n"
    "\n"
    "Charset names are compared without case and without '-', '_' and\n"
    "spaces (UTF8 and utf_8 are utf-8), and the aliases that -l lists are\n"
    "known. The empty name '' is the registry's own: iso-8859-1's table. A\n"
    "name made only of '-', '_' or spaces names no charset.\n"
    "\n"
    "A failure is reported on standard error, one line each:\n"
    "  wrenfold-conv: NAME: byte OFFSET: MESSAGE\n"
    "with NAME the file (- for standard input) and OFFSET counted from 0 in\n"
    "that file; what was converted before it has been written.\n"
    "\n"
    "Exit status: 0 success; 1 input that could not be converted or read, or\n"
    "output that could not be written; 2 a usage error or an unknown charset.\n";

int ParseOptions(int argc, char** argv, TOptions& options) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            options.Files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-f" || arg == "-t" || arg == "-o") {
            if (i + 1 >= argc) return UsageError(arg + ": needs " + (arg == "-o" ? "a file name" : "a charset name"));
            const std::string value = argv[++i];
            if (arg == "-f") {
                options.From = value;
                options.HaveFrom = true;
            } else if (arg == "-t") {
                options.To = value;
                options.HaveTo = true;
            } else {
                options.Output = value;
                options.HaveOutput = true;
            }
        } else if (arg == "--char-refs") {
            options.CharRefs = true;
        } else if (arg == "-c") {
            options.KeepGoing = true;
        } else if (arg == "-l" || arg == "-h" || arg == "--help" || arg == "--version") {
            options.List = options.List || arg == "-l";
            options.Version = options.Version || arg == "--version";
            options.Help = options.Help || (arg != "-l" && arg != "--version");
            if (options.Alone.empty()) options.Alone = arg;
        } else {
            return UsageError(tools::Printable(arg) + ": unknown option");
        }
    }
    if (options.Help || options.List || options.Version) {
        if (argc != 2) return UsageError(options.Alone + ": takes no other arguments");
        return 0;
    }
    if (!options.HaveFrom || !options.HaveTo) return UsageError("-f FROM and -t TO are both needed");
    return 0;
}

}  // namespace wrenfold::conv
