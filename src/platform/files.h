#pragma once

// Files as the tools need them beyond the C library: whether two names
// reach one file, and a file that takes another's place in one step. Kept
// apart from platform.h so that the DLL, which uses none of it, links none
// of it.

#include <cstdio>
#include <string>

namespace wrenfold::platform {

// Whether the two paths name one file, links followed; false when either
// cannot be reached.
bool SameFile(const std::string& a, const std::string& b);
// Whether standard input reads the file at `path` (redirected from it).
// Where the system cannot tell for sure, a match of the file's index alone
// counts: a false "same" costs a temporary file, a false "different" the
// input.
bool StandardInputIsFile(const std::string& path);
// Whether `path` names a regular file, links followed: what can be replaced
// by another file. A device, a pipe or a folder is not one.
bool IsRegularFile(const std::string& path);
// Whether reading `input` on while writing `output` would read back what is
// written: both reach one regular file, and `input` has bytes left to read.
bool ReadsBackOutput(std::FILE* input, std::FILE* output);
// 0 when something is at `path`; otherwise the errno value that opening it
// would give (ENOENT for nothing there).
int MissingReason(const std::string& path);
// Whether a write that failed with `error` (its errno) met a pipe whose
// reader has gone, as `tool | head` does once head has read enough. Asked
// right after the failed call: on Windows the C runtime's record of the
// system's error says it.
bool ReaderHasGone(int error);
// The path with its symbolic links resolved where the platform has them;
// the path itself when it cannot be resolved.
std::string ResolvedPath(const std::string& path);
// Creates `path` for writing bytes; null, with the system's reason, when it
// exists already or cannot be made.
std::FILE* CreateNewFile(const std::string& path, std::string& reason);
// Puts the file `from` in the place of the file `to` in one step, with
// `to`'s permissions; false, with the system's reason, when it cannot.
bool MoveFileOver(const std::string& from, const std::string& to, std::string& reason);

// The charset of the user's locale, as iconv takes it when no charset is
// named: nl_langinfo(CODESET) under the environment's LC_CTYPE; on Windows
// the ANSI code page, named as a charset ("windows-1250", "iso-8859-2",
// "utf-8", or "cpNNN" for one without such a name).
std::string LocaleCharset();

}  // namespace wrenfold::platform
