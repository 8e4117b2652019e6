#include "options.h"

#include "arguments.h"
#include "charset_suffixes.h"
#include "printable.h"
#include "report.h"

namespace wrenfold::conv {

const char* const kHelp =
    "usage: wrenfold-conv [-f FROM] [-t TO] [-S [--web-labels]] [-c] [-s] [--all-errors]\n"
    "                     [--char-refs] [-o FILE] [FILE...]\n"
    "       wrenfold-conv --differences -f FROM [FILE...]\n"
    "       wrenfold-conv [-S] -l | -h | --version\n"
    "\n"
    "Converts each FILE in turn, or standard input when there is none (or for\n"
    "a FILE named -), from charset FROM to charset TO, and writes the result\n"
    "to standard output. The options are iconv's, so that its scripts run.\n"
    "\n"
    "  -f FROM, --from-code=FROM\n"
    "               the charset of the input; without it, the locale's\n"
    "  -t TO, --to-code=TO\n"
    "               the charset of the output; without it, the locale's.\n"
    "               TO//IGNORE is -c; //TRANSLIT is not supported\n"
    "  -S, --standard\n"
    "               convert with the standard charsets (RFC 3629 UTF-8, RFC\n"
    "               2781 UTF-16, RFC 2152 UTF-7, the standards' tables)\n"
    "               instead of the system's codecs; also knows UTF-16,\n"
    "               UTF-32 and every encoding of the WHATWG Encoding\n"
    "               Standard (-S -l lists them)\n"
    "  --web-labels with -S, a label of the WHATWG Encoding Standard names\n"
    "               what it names there (latin1 and us-ascii are\n"
    "               windows-1252), as browsers and mail readers take it\n"
    "  --differences\n"
    "               read each FILE as FROM both ways and list, on standard\n"
    "               output, each place that the system's codec reads\n"
    "               otherwise than the standard, then a count; no -t\n"
    "  -c           skip what cannot be converted and go on; a last line\n"
    "               counts what was lost, when anything was\n"
    "  -s, --silent report no failure that stops or is skipped (the count\n"
    "               of what -c skipped still comes)\n"
    "  --all-errors report every failure, not only the first 10 of each\n"
    "               input and how many more there were\n"
    "  --char-refs  write a character that TO cannot represent as &#xHHHH;\n"
    "               (single-byte charsets; with -S, one reference such as\n"
    "               &#x1F60A; for a character above U+FFFF) instead of\n"
    "               failing on it\n"
    "  -o FILE, --output=FILE\n"
    "               write to FILE (- for standard output); when FILE is also\n"
    "               an input, it is replaced only after a successful run\n"
    "  -l, --list   list the charsets, each with its aliases; with -S, the\n"
    "               standard ones\n"
    "  -h, --help   print this text\n"
    "  --version    print the version\n"
    "\n"
    "Charset names are compared without case and without '-', '_' and\n"
    "spaces (UTF8 and utf_8 are utf-8), and the aliases that -l lists are\n"
    "known. The empty name '' is the registry's own: iso-8859-1's table. A\n"
    "name made only of '-', '_' or spaces names no charset. The locale's\n"
    "charset is nl_langinfo(CODESET), on Windows the ANSI code page.\n"
    "\n"
    "A failure is reported on standard error, one line each:\n"
    "  wrenfold-conv: NAME: byte OFFSET: MESSAGE\n"
    "with NAME the file (- for standard input) and OFFSET counted from 0 in\n"
    "that file; what was converted before it has been written. After the\n"
    "first 10 of an input, one line says how many more it had.\n"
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
    "                  U+00E9 is +AOkA- (standard: +AOk-)\n"
    "  single-byte     readers refuse byte 00, which the writers write\n"
    "  single-byte     read undefined positions as Latin-1 (iso-8859-3, -6,\n"
    "                  -7, -8, -11): iso-8859-3 A5 is U+00A5\n"
    "  iso-8859-7      has no 2003 additions: A4 is U+00A4, not U+20AC\n"
    "  us-ascii        is Latin-1: E9 reads as U+00E9, U+00E9 writes E9\n"
    "  cp-1250         writes U+0000 as 88\n"
    "  widestring      passes unpaired surrogates: 00 D8 is U+D800\n"
    "\n"
    "Exit status: 0 success; 1 input that could not be converted or read, or\n"
    "output that could not be written; 2 a usage error or an unknown charset.\n"
    "\n"
    "Examples:\n"
    "  wrenfold-conv -f latin1 -t utf-8 old.txt > new.txt\n"
    "  wrenfold-conv -c -f utf-8 -t latin1 -o notes.txt notes.txt\n"
    "  wrenfold-conv --differences -f utf-8 mail/*.txt\n";

namespace {

// A charset name as iconv takes it, with suffixes after "//": IGNORE is
// -c; TRANSLIT, which would put look-alikes in place of what TO lacks, is
// refused, since nothing here does that. 0, or the usage status after the
// message.
int TakeCharset(const std::string& option, const std::string& value, std::string& name, TOptions& options) {
    const std::size_t suffixes = value.find("//");
    name = value.substr(0, suffixes);
    if (suffixes == std::string::npos) return 0;
    for (const std::string& written : SuffixesFrom(value, suffixes + 2)) {
        const std::string suffix = Upper(written);
        if (suffix == "IGNORE") {
            options.KeepGoing = true;
        } else if (suffix == "TRANSLIT") {
            return UsageError(option + " " + tools::Printable(value) +
                              ": //TRANSLIT is not supported; --char-refs writes what TO cannot represent as "
                              "&#xHHHH;, and -c leaves it out");
        } else if (!suffix.empty()) {
            return UsageError(option + " " + tools::Printable(value) + ": unknown suffix //" +
                              tools::Printable(written));
        }
    }
    return 0;
}

// The option that takes a value: what it sets and what it needs.
int TakeValue(char letter, const std::string& option, const std::string& value, TOptions& options) {
    if (letter == 'o') {
        options.Output = value;
        options.HaveOutput = true;
        return 0;
    }
    if (letter == 'f') {
        options.HaveFrom = true;
        return TakeCharset(option, value, options.From, options);
    }
    options.HaveTo = true;
    return TakeCharset(option, value, options.To, options);
}

void StandAlone(const std::string& option, TOptions& options) {
    options.List = options.List || option == "-l" || option == "--list";
    options.Version = options.Version || option == "--version";
    options.Help = options.Help || option == "-h" || option == "--help";
    if (options.Alone.empty()) options.Alone = option;
}

// --NAME or --NAME=VALUE, and for those that take a value, --NAME VALUE.
int ParseLong(int argc, char** argv, int& i, TOptions& options) {
    const std::string arg = argv[i];
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const bool hasValue = equals != std::string::npos;
    char letter = 0;
    if (name == "--from-code") letter = 'f';
    if (name == "--to-code") letter = 't';
    if (name == "--output") letter = 'o';
    if (letter != 0) {
        if (!hasValue && i + 1 >= argc)
            return UsageError(name + ": needs " + (letter == 'o' ? "a file name" : "a charset name"));
        const std::string value = hasValue ? arg.substr(equals + 1) : std::string(argv[++i]);
        return TakeValue(letter, name, value, options);
    }
    const bool known = name == "--char-refs" || name == "--all-errors" || name == "--silent" || name == "--standard" ||
                       name == "--web-labels" || name == "--differences" || name == "--list" || name == "--help" ||
                       name == "--version";
    if (!known) return UsageError(tools::Printable(name) + ": unknown option");
    if (hasValue) return UsageError(tools::Printable(name) + ": takes no value");
    if (name == "--char-refs") options.CharRefs = true;
    if (name == "--all-errors") options.AllErrors = true;
    if (name == "--silent") options.Silent = true;
    if (name == "--standard") options.Standard = true;
    if (name == "--web-labels") options.WebLabels = true;
    if (name == "--differences") options.Differences = true;
    if (name == "--list" || name == "--help" || name == "--version") StandAlone(name, options);
    return 0;
}

// Letters after one "-", as iconv takes them: -cs is -c -s, and -f, -t and
// -o take the rest of the word (-futf-8) or the next one.
int ParseShort(int argc, char** argv, int& i, TOptions& options) {
    const std::string arg = argv[i];
    for (std::size_t j = 1; j < arg.size(); ++j) {
        const char letter = arg[j];
        const std::string option = std::string("-") + letter;
        if (letter == 'f' || letter == 't' || letter == 'o') {
            if (j + 1 < arg.size()) return TakeValue(letter, option, arg.substr(j + 1), options);
            if (i + 1 >= argc)
                return UsageError(option + ": needs " + (letter == 'o' ? "a file name" : "a charset name"));
            return TakeValue(letter, option, argv[++i], options);
        }
        if (letter == 'c') {
            options.KeepGoing = true;
        } else if (letter == 's') {
            options.Silent = true;
        } else if (letter == 'S') {
            options.Standard = true;
        } else if (letter == 'l' || letter == 'h') {
            StandAlone(option, options);
        } else {
            return UsageError(tools::Printable(arg.size() == 2 ? arg : option + " (in " + arg + ")") +
                              ": unknown option");
        }
    }
    return 0;
}

}  // namespace

int ParseOptions(int argc, char** argv, TOptions& options) {
    const bool never = false;
    const int status = WalkArguments(
        argc, argv, options, [&](int& i) { return ParseLong(argc, argv, i, options); },
        [&](int& i) { return ParseShort(argc, argv, i, options); }, never);
    if (status != 0) return status;
    if (options.Help || options.List || options.Version) {
        // -l takes -S beside it, as a word of its own: -S -l lists the
        // standard names.
        const auto alone = [&](int i) {
            const std::string arg = argv[i];
            return arg == options.Alone || (options.List && (arg == "-S" || arg == "--standard"));
        };
        bool others = argc > (options.List && options.Standard ? 3 : 2);
        for (int i = 1; i < argc; ++i) others = others || !alone(i);
        if (others) return UsageError(tools::Printable(options.Alone) + ": takes no other arguments");
    }
    if (options.WebLabels && !options.Standard && !options.Help && !options.Version) {
        return UsageError("--web-labels: goes with -S (the labels name standard charsets)");
    }
    if (options.Differences) {
        // The report compares readings: there is nothing to write with.
        if (!options.HaveFrom) return UsageError("--differences needs -f FROM");
        if (options.HaveTo) return UsageError("-t: not used with --differences");
        if (options.HaveOutput) return UsageError("-o: not used with --differences");
        if (options.Standard) return UsageError("-S: not used with --differences");
        if (options.KeepGoing) return UsageError("-c: not used with --differences");
        if (options.CharRefs) return UsageError("--char-refs: not used with --differences");
        if (options.AllErrors) return UsageError("--all-errors: not used with --differences");
        if (options.Silent) return UsageError("-s: not used with --differences");
    }
    return 0;
}

}  // namespace wrenfold::conv
