// wrenfold-iconv: glibc's iconv(1) for scripts, over the library's
// standard charsets and through wrenfold-conv's run, with iconv's options,
// output and exit statuses.
#include <cstdio>

#include "exit_status.h"
#include "iconv_options.h"
#include "listing.h"
#include "plugin/library.h"
#include "report.h"
#include "run.h"
#include "tool_main.h"

namespace {

using namespace wrenfold::conv;

int Run(int argc, char** argv, bool inputClosed, bool outputClosed) {
    TOptions options;
    if (const int status = ParseIconvOptions(argc, argv, options); status != 0) return status;
    options.InputClosed = inputClosed;
    options.OutputClosed = outputClosed;
    const bool printsOnly = options.Help || options.Usage || options.Version || options.List;
    if (outputClosed && printsOnly) {
        Complain("standard output is closed");
        return kExitFailed;
    }
    if (options.Help || options.Usage) {
        std::fputs(options.Help ? kIconvHelp : kIconvUsage, stdout);
        return StandardOutputStatus();
    }
    if (options.Version) {
        std::printf("wrenfold-iconv %s\n", wrenfold::Version());
        return StandardOutputStatus();
    }
    // As iconv, -l lists whatever else the command line says.
    if (options.List) {
        ListCharsetsAsIconv();
        return StandardOutputStatus();
    }
    return RunConversion(options);
}

}  // namespace

int main(int argc, char** argv) {
    wrenfold::tools::SetMessageSource("wrenfold-iconv");
    wrenfold::tools::SetUsageHelp("--help", kIconvExitUsage);
    return ToolMain(argc, argv, &Run);
}
