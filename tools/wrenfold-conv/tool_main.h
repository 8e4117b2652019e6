#pragma once

// What wrenfold-conv's and wrenfold-iconv's main do around their run.

namespace wrenfold::conv {

// `run` with the library initialized, the standard streams in binary mode
// with line feeds alone, and whether standard input and output were closed
// when the tool started; a failure that escapes it is one line and status
// 1. The messages are written out and the library released at the end.
int ToolMain(int argc, char** argv, int (*run)(int argc, char** argv, bool inputClosed, bool outputClosed));

}  // namespace wrenfold::conv
