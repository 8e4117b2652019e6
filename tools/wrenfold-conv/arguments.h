#pragma once

// The command line walked as iconv's is: "--" ends the options; "-", an
// empty argument and one that does not begin with '-' are FILEs; the rest
// go to the tool's own parsers of long options ("--NAME...") and of letters
// ("-cs"), which may take the next argument by moving the index.

#include <string>

#include "options.h"

namespace wrenfold::conv {

// 0, or the first status a parser gives; the walk ends early where `done`
// becomes true.
template <typename TParseLong, typename TParseShort>
int WalkArguments(int argc, char** argv, TOptions& options, TParseLong parseLong, TParseShort parseShort,
                  const bool& done) {
    bool optionsEnded = false;
    for (int i = 1; i < argc && !done; ++i) {
        const std::string arg = argv[i];
        int status = 0;
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            options.Files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg.starts_with("--")) {
            status = parseLong(i);
        } else {
            status = parseShort(i);
        }
        if (status != 0) return status;
    }
    return 0;
}

}  // namespace wrenfold::conv
