#pragma once

// wrenfold-bench's row for the message reader: a mailbox of 4 MiB in
// memory, every message's parts found and every leaf's body transfer-
// decoded, as `wrenfold-mime parts --mbox` reads it; checked against what
// the mailbox was made of before it is timed. With WRENFOLD_BENCH_INPUTS
// naming a folder the mailbox is written there, so that scripts/bench can
// time Python's email package on the same bytes.

namespace wrenfold::bench {

void RegisterMessageRows();

}  // namespace wrenfold::bench
