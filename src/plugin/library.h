#pragma once

// What a program that links the library calls around its use of it. The
// shared library and Wrenfold.dll make these calls themselves when they are
// loaded and unloaded; a program linked with the static library makes them.

namespace wrenfold {

// Runs the load sections: the encoding tables, the charset registry, the
// OID lists and the rest of the library's state are in place afterwards.
// Calls nest: the state stays until the Finalize that balances the first
// Initialize. When memory runs out it raises std::bad_alloc, with whatever
// it had made released again, so that a later call starts afresh.
void Initialize();

// Runs the unload sections when this balances the first Initialize. Codec
// clones and other objects that the caller owns stay valid; destroy them
// all the same before the last Finalize. A Finalize without an Initialize
// does nothing.
void Finalize();

// The library's version, "MAJOR.MINOR.PATCH".
const char* Version();

}  // namespace wrenfold
