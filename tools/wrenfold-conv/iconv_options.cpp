#include "iconv_options.h"

#include <array>
#include <string_view>

#include "arguments.h"
#include "charset_suffixes.h"
#include "printable.h"
#include "report.h"

namespace wrenfold::conv {

const char* const kIconvUsage =
    "usage: wrenfold-iconv [-c] [-s] [--verbose] [--web-labels] [-f FROM]\n"
    "                      [-t TO[//SUFFIX...]] [-o FILE] [FILE...]\n"
    "       wrenfold-iconv -l | --help | --usage | --version\n";

const char* const kIconvHelp =
    "usage: wrenfold-iconv [-c] [-s] [--verbose] [--web-labels] [-f FROM]\n"
    "                      [-t TO[//SUFFIX...]] [-o FILE] [FILE...]\n"
    "       wrenfold-iconv -l | --help | --usage | --version\n"
    "\n"
    "Converts each FILE in turn, or standard input when there is none (or for\n"
    "a FILE named -), from charset FROM to charset TO, and writes the result\n"
    "to standard output, as glibc's iconv(1) does: its options, its output and\n"
    "its exit statuses, so that its scripts run. The charsets are the standard\n"
    "ones, which wrenfold-conv -S -l lists with their aliases; names compare\n"
    "without case and without '-', '_' and spaces.\n"
    "\n"
    "  -f FROM, --from-code=FROM\n"
    "               the charset of the input; without it, or empty, the\n"
    "               locale's\n"
    "  -t TO, --to-code=TO\n"
    "               the charset of the output; without it, or empty, the\n"
    "               locale's. TO//TRANSLIT writes what TO cannot hold as\n"
    "               glibc's iconv does (ASCII quotes and dashes, the letters\n"
    "               of a ligature, a letter without its marks, else ?);\n"
    "               TO//IGNORE leaves it out, says what, and ends the run\n"
    "               after that input with status 1\n"
    "  -c           leave out what cannot be converted, without a word\n"
    "  -s, --silent taken, as iconv takes it; changes nothing\n"
    "  --verbose    a line on standard error before each FILE\n"
    "  --web-labels a label of the WHATWG Encoding Standard names what it\n"
    "               names there (latin1 and us-ascii are windows-1252), as\n"
    "               browsers and mail readers take it\n"
    "  -o FILE, --output=FILE\n"
    "               write to FILE; when FILE is also an input, it is replaced\n"
    "               at the end of the run, and left as it was when the run\n"
    "               fails\n"
    "  -l, --list   list the charsets' names, one a line, as NAME//\n"
    "  -h, -?, --help\n"
    "               print this text\n"
    "  --usage      print the usage lines\n"
    "  -V, --version\n"
    "               print the version\n"
    "\n"
    "Long options may be shortened to any prefix that names one option.\n"
    "\n"
    "A failure is reported on standard error, one line each:\n"
    "  wrenfold-iconv: NAME: byte OFFSET: MESSAGE\n"
    "with NAME the file (- for standard input) and OFFSET counted from 0 in\n"
    "that file, where glibc's iconv says \"illegal input sequence at position\".\n"
    "An input that ends inside a character ends the run, also with -c.\n"
    "\n"
    "Where glibc's iconv does otherwise: UTF-16 without a byte-order mark is\n"
    "read big-endian, as RFC 2781 and ICU read it; -o FILE onto an input\n"
    "leaves FILE as it was when the run fails.\n"
    "\n"
    "Exit status: 0 success, also when -c left something out (unless it was\n"
    "all of an input); 1 input that could not be converted or read, output\n"
    "that could not be written, or an unknown charset; 64 a usage error.\n"
    "\n"
    "Examples:\n"
    "  wrenfold-iconv -f ISO-8859-1 -t UTF-8 old.txt > new.txt\n"
    "  wrenfold-iconv -f UTF-8 -t ASCII//TRANSLIT notes.txt\n"
    "  wrenfold-iconv -c -f UTF-8 -t UTF-16 -o notes.utf16 notes.txt\n";

namespace {

// A charset name as iconv takes it: the name up to its first '/', and after
// it suffixes apart by '/' or ','. On TO, TRANSLIT and IGNORE count (in any
// case); iconv passes over any other suffix, and every one on FROM.
std::string TakeCharset(const std::string& value, bool target, TOptions& options) {
    const std::size_t slash = value.find('/');
    if (slash == std::string::npos || !target) return value.substr(0, slash);
    for (const std::string& written : SuffixesFrom(value, slash + 1)) {
        const std::string suffix = Upper(written);
        if (suffix == "TRANSLIT") options.Translit = true;
        if (suffix == "IGNORE") options.KeepGoing = true;
    }
    return value.substr(0, slash);
}

// The option that takes a value: what it sets.
void TakeValue(char letter, const std::string& value, TOptions& options) {
    switch (letter) {
    case 'o':
        options.Output = value;
        options.HaveOutput = true;
        break;
    case 'f':
        options.From = TakeCharset(value, false, options);
        options.HaveFrom = true;
        break;
    default:
        options.To = TakeCharset(value, true, options);
        options.HaveTo = true;
        break;
    }
}

// A letter that no short option has: --web-labels is long only.
constexpr char kWebLabels = '\x01';

// A letter without a value; false for one iconv does not know. Help,
// usage and version end the parsing.
bool TakeFlag(char letter, TOptions& options, bool& done) {
    switch (letter) {
    case 'c':
        options.OmitInvalid = true;
        options.KeepGoing = true;
        return true;
    case 's': return true;
    case 'l': options.List = true; return true;
    case 'v': options.Verbose = true; return true;
    case kWebLabels: options.WebLabels = true; return true;
    case 'h':
    case '?': options.Help = done = true; return true;
    case 'u': options.Usage = done = true; return true;
    case 'V': options.Version = done = true; return true;
    default: return false;
    }
}

struct TLongOption {
    std::string_view Name;
    char Letter;
    bool TakesValue;
};

constexpr std::array<TLongOption, 10> kLongOptions = {{
    {"from-code", 'f', true},
    {"to-code", 't', true},
    {"output", 'o', true},
    {"list", 'l', false},
    {"silent", 's', false},
    {"verbose", 'v', false},
    {"help", '?', false},
    {"usage", 'u', false},
    {"version", 'V', false},
    {"web-labels", kWebLabels, false},
}};

// The option that `name` names whole, or as the start of one name alone.
const TLongOption* FindLong(std::string_view name, bool& ambiguous) {
    const TLongOption* found = nullptr;
    ambiguous = false;
    for (const TLongOption& option : kLongOptions) {
        if (option.Name == name) return &option;
        if (!name.empty() && option.Name.starts_with(name)) {
            ambiguous = found != nullptr;
            found = &option;
        }
    }
    return ambiguous ? nullptr : found;
}

// --NAME or --NAME=VALUE, and for those that take a value, --NAME VALUE.
int ParseLong(int argc, char** argv, int& i, TOptions& options, bool& done) {
    const std::string arg = argv[i];
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    bool ambiguous = false;
    const TLongOption* option = FindLong(std::string_view(name).substr(2), ambiguous);
    if (option == nullptr) {
        return UsageError(tools::Printable(name) + (ambiguous ? ": names more than one option" : ": unknown option"));
    }
    const std::string full = "--" + std::string(option->Name);
    if (!option->TakesValue) {
        if (equals != std::string::npos) return UsageError(full + ": takes no value");
        TakeFlag(option->Letter, options, done);
        return 0;
    }
    if (equals == std::string::npos && i + 1 >= argc) {
        return UsageError(full + ": needs " + (option->Letter == 'o' ? "a file name" : "a charset name"));
    }
    TakeValue(option->Letter, equals != std::string::npos ? arg.substr(equals + 1) : std::string(argv[++i]), options);
    return 0;
}

// Letters after one "-": -cs is -c -s, and -f, -t and -o take the rest of
// the word (-futf-8) or the next one.
int ParseShort(int argc, char** argv, int& i, TOptions& options, bool& done) {
    const std::string arg = argv[i];
    for (std::size_t j = 1; j < arg.size() && !done; ++j) {
        const char letter = arg[j];
        const std::string option = std::string("-") + letter;
        if (letter == 'f' || letter == 't' || letter == 'o') {
            if (j + 1 < arg.size()) {
                TakeValue(letter, arg.substr(j + 1), options);
                return 0;
            }
            if (i + 1 >= argc)
                return UsageError(option + ": needs " + (letter == 'o' ? "a file name" : "a charset name"));
            TakeValue(letter, argv[++i], options);
            return 0;
        }
        // Only the long form stands for these.
        const bool longOnly = letter == 'v' || letter == 'u' || letter == kWebLabels;
        if (longOnly || !TakeFlag(letter, options, done)) {
            return UsageError(tools::Printable(arg.size() == 2 ? arg : option + " (in " + arg + ")") +
                              ": unknown option");
        }
    }
    return 0;
}

}  // namespace

int ParseIconvOptions(int argc, char** argv, TOptions& options) {
    options.IconvStyle = true;
    options.Standard = true;
    bool done = false;
    return WalkArguments(
        argc, argv, options, [&](int& i) { return ParseLong(argc, argv, i, options, done); },
        [&](int& i) { return ParseShort(argc, argv, i, options, done); }, done);
}

}  // namespace wrenfold::conv
