// wrenfold-conv: converts text between the library's registered charsets
// through the bulk path, which gives exactly what a reader and a writer from
// the registry give one code unit at a time.
#include <cstdio>

#include "differences.h"
#include "exit_status.h"
#include "listing.h"
#include "options.h"
#include "plugin/library.h"
#include "report.h"
#include "run.h"
#include "tool_main.h"

namespace {

using namespace wrenfold::conv;

int Run(int argc, char** argv, bool inputClosed, bool outputClosed) {
    TOptions options;
    if (const int status = ParseOptions(argc, argv, options); status != 0) return status;
    options.InputClosed = inputClosed;
    options.OutputClosed = outputClosed;
    if (outputClosed && (options.Help || options.Version || options.List)) {
        Complain("standard output is closed");
        return kExitFailed;
    }
    if (options.Help) {
        std::fputs(kHelp, stdout);
        return StandardOutputStatus();
    }
    if (options.Version) {
        std::printf("wrenfold-conv %s\n", wrenfold::Version());
        return StandardOutputStatus();
    }
    if (options.List) {
        ListCharsets(options.Standard ? wrenfold::TCharsetFamily::Standard : wrenfold::TCharsetFamily::System);
        return StandardOutputStatus();
    }
    if (options.Differences) return RunDifferences(options);
    return RunConversion(options);
}

}  // namespace

int main(int argc, char** argv) {
    wrenfold::tools::SetMessageSource("wrenfold-conv");
    return ToolMain(argc, argv, &Run);
}
