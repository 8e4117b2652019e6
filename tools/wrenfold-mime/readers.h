#pragma once

// message, parts, part and extract: messages read by the library's
// message reader, each input streamed through it in blocks.

#include "options.h"

namespace wrenfold::mime_tool {

// The exit status, after any messages.
int RunReader(const TOptions& options, bool inputClosed);

int RunMessage(const TOptions& options, bool inputClosed);
int RunParts(const TOptions& options, bool inputClosed);
int RunPart(const TOptions& options, bool inputClosed);
int RunExtract(const TOptions& options, bool inputClosed);

}  // namespace wrenfold::mime_tool
