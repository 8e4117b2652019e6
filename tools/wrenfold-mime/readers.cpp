#include "readers.h"

namespace wrenfold::mime_tool {

int RunReader(const TOptions& options, bool inputClosed) {
    switch (options.Command) {
    case TCommand::Message: return RunMessage(options, inputClosed);
    case TCommand::Parts: return RunParts(options, inputClosed);
    case TCommand::Part: return RunPart(options, inputClosed);
    default: return RunExtract(options, inputClosed);
    }
}

}  // namespace wrenfold::mime_tool
