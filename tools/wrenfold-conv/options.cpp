#include "options.h"

#include "printable.h"
#include "report.h"

namespace wrenfold::conv {

const char* const kHelp =
    "usage: wrenfold-conv -f FROM -t TO [-S] [-c] [--char-refs] [-o FILE] [FILE...]\n"
    "       wrenfold-conv --differences -f FROM [FILE...]\n"
    "       wrenfold-conv -l | -h | --version\n"
    "\n"
    "Converts each FILE in turn, or standard input when there is none (or for\n"
    "a FILE named -), from charset FROM to charset TO, and writes the result\n"
    "to standard output.\n"
    "\n"
    "  -f FROM      the charset of the input\n"
    "  -t TO        the charset of the output\n"
    "  -S, --standard\n"
    "               convert with the standard charsets (RFC 3629 UTF-8, RFC\n"
    "               2781 UTF-16, RFC 2152 UTF-7, the standards' tables)\n"
    "               instead of the system's codecs; also knows utf-16,\n"
    "               utf-16le and utf-16be\n"
    "  --differences\n"
    "               read each FILE as FROM both ways and list, on standard\n"
    "               output, each place that the system's codec reads\n"
    "               otherwise than the standard, then a count; no -t\n"
    "  -c           report each place that cannot be converted, skip it and\n"
    "               go on; a last line counts what was lost\n"
    "  --char-refs  write a character that TO cannot represent as &#xHHHH;\n"
    "               (single-byte charsets; with -S, one reference such as\n"
    "               &#x1F60A; for a character above U+FFFF) instead of\n"
    "               failing on it\n"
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
    "The system's codecs depart from the standards where its data needs\n"
    "them to; -S reads and writes as everyone else does. Use -S for text\n"
    "that others wrote or will read, the default for the system's own data,\n"
    "and --differences to find where a file reads otherwise:\n"
    "  utf-8 reader    ignores continuation bytes' high bits: C3 7A is U+00FA\n"
    "  utf-8 reader    refuses four-byte forms: F0 9F 98 8A (U+1F60A)\n"
    "  utf-8 reader    reads encoded surrogates: ED A0 80 is U+D800\n"
    "  utf-8 writer    writes each surrogate half as three bytes: U+1F60A is\n"
    "                  ED A0 BD ED B8 8A\n"
    "  utf-7 reader    drops U+0000: +AAA- and byte 00 give nothing\n"
    "  utf-7 reader    reads 8-bit bytes as Latin-1: E9 is U+00E9\n"
    "  utf-7 reader    takes bits left over: +AOkA- and +AOl- are U+00E9\n"
    "  utf-7 writer    ends a run of 3m+1 units with one more character:\n"
    "                  U+00E9 is +AOkA- (standard: +AOk)\n"
    "  single-byte     readers refuse byte 00, which the writers write\n"
    "  single-byte     read undefined positions as Latin-1 (iso-8859-3, -6,\n"
    "                  -7, -8, -11): iso-8859-3 A5 is U+00A5\n"
    "  iso-8859-7      has no 2003 additions: A4 is U+00A4, not U+20AC\n"
    "  us-ascii        is Latin-1: E9 reads as U+00E9, U+00E9 writes E9\n"
    "  cp-1250         writes U+0000 as 88\n"
    "  widestring      passes unpaired surrogates: 00 D8 is U+D800\n"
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
        } else if (arg == "-S" || arg == "--standard") {
            options.Standard = true;
        } else if (arg == "--differences") {
            options.Differences = true;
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
    if (options.Differences) {
        // The report compares readings: there is nothing to write with.
        if (!options.HaveFrom) return UsageError("--differences needs -f FROM");
        if (options.HaveTo) return UsageError("-t: not used with --differences");
        if (options.HaveOutput) return UsageError("-o: not used with --differences");
        if (options.Standard) return UsageError("-S: not used with --differences");
        if (options.KeepGoing) return UsageError("-c: not used with --differences");
        if (options.CharRefs) return UsageError("--char-refs: not used with --differences");
        return 0;
    }
    if (!options.HaveFrom || !options.HaveTo) return UsageError("-f FROM and -t TO are both needed");
    return 0;
}

}  // namespace wrenfold::conv
