#pragma once

// wrenfold-conv -c on input full of failures, each beside a clean run of the
// same size: the tool itself, run as a user runs it.

namespace wrenfold::bench {

// The rows, for the tool beside the running benchmark.
void RegisterConvKeepGoingRows();

}  // namespace wrenfold::bench
