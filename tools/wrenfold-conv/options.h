#pragma once

// The converter's command line.

#include <string>
#include <vector>

namespace wrenfold::conv {

struct TOptions {
    std::string From;
    std::string To;
    std::string Output;
    bool HaveFrom = false;
    bool HaveTo = false;
    bool HaveOutput = false;
    bool CharRefs = false;
    bool KeepGoing = false;
    // Every failure reported, not only the first ones of each input.
    bool AllErrors = false;
    // No failure reported; the count of what was lost still comes.
    bool Silent = false;
    // --standard: the standard charsets instead of the system's.
    bool Standard = false;
    // --web-labels: a label of the WHATWG Encoding Standard names the
    // encoding it names there (latin1 is windows-1252), as browsers and
    // mail readers take the labels that pages and messages carry.
    bool WebLabels = false;
    // --differences: where the system's reading of FROM differs from the
    // standard's, instead of a conversion.
    bool Differences = false;
    bool List = false;
    bool Help = false;
    bool Version = false;
    // Standard streams that were closed when the tool started (`>&-`).
    bool InputClosed = false;
    bool OutputClosed = false;
    // The first of -h, --help, -l and --version, which stand alone.
    std::string Alone;
    std::vector<std::string> Files;

    // wrenfold-iconv: glibc's iconv(1) as scripts know it. -c skips
    // without a word; //IGNORE alone skips, says what, and ends the run
    // after that input; an input that ends inside a character, or cannot
    // be read, ends the run; the empty name is the locale's charset.
    bool IconvStyle = false;
    // -c itself (KeepGoing also comes from //IGNORE).
    bool OmitInvalid = false;
    // //TRANSLIT: what TO cannot hold is replaced as glibc replaces it.
    bool Translit = false;
    // --verbose: a line before each input that is named.
    bool Verbose = false;
    // No FILE was given: standard input is read.
    bool ImplicitInput = false;
    // --usage: the usage lines alone.
    bool Usage = false;
};

// What -h prints.
extern const char* const kHelp;

// 0 when the options are usable; otherwise the exit status, after the
// message.
int ParseOptions(int argc, char** argv, TOptions& options);

}  // namespace wrenfold::conv
