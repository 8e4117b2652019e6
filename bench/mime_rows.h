#pragma once

// wrenfold-bench's rows for the mail encodings: base64 decoding and
// encoding and quoted-printable decoding of 1 MiB of mail-like input, each
// checked before it is timed. With WRENFOLD_BENCH_INPUTS naming a folder,
// each row's input is written there (ROW.in), so that scripts/bench can
// time Python's binascii on the same bytes.

namespace wrenfold::bench {

void RegisterMimeRows();

}  // namespace wrenfold::bench
