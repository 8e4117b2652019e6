#include "tool_main.h"

#include <cstdio>
#include <exception>
#include <new>

#include "exit_status.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "plugin/library.h"
#include "report.h"

namespace wrenfold::conv {

int ToolMain(int argc, char** argv, int (*run)(int argc, char** argv, bool inputClosed, bool outputClosed)) {
    // Before anything is opened: a file must not take the place of a
    // stream that was closed.
    const bool inputClosed = platform::StandardStreamWasClosed(0);
    const bool outputClosed = platform::StandardStreamWasClosed(1);
    platform::StandardStreamWasClosed(2);
    platform::UseBinaryStandardStreams();
    platform::UseLineFeedLineEnds();
    int status = kExitOk;
    try {
        Initialize();
        status = run(argc, argv, inputClosed, outputClosed);
    } catch (const std::bad_alloc&) {
        Complain("out of memory");
        status = kExitFailed;
    } catch (const std::exception& e) {
        Complain(e.what());
        status = kExitFailed;
    }
    FlushMessages();
    std::fflush(stdout);
    Finalize();
    return status;
}

}  // namespace wrenfold::conv
