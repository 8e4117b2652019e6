#pragma once

// Files as the tools need them beyond the C library: whether two names
// reach one file, and a file that takes another's place in one step. Kept
// apart from platform.h so that the DLL, which uses none of it, links none
// of it.

#include <cstdio>
#include <string>
#include <vector>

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
// Creates `path` for reading and writing bytes, held as this process's
// own for as long as it lives: a lock on POSIX, on Windows the open file,
// which no one can remove meanwhile. Null, with the system's reason, when
// it exists already or cannot be made.
std::FILE* CreateOwnedFile(const std::string& path, std::string& reason);
// Removes `path` when it is a regular file (of this user, where files
// have owners) that no living process holds as its own; false otherwise.
bool RemoveIfAbandoned(const std::string& path);
// Opens `path` for reading when it is a regular file (of this user, where
// files have owners) that no living process holds as its own, and holds it
// so itself until it is closed; it may be removed meanwhile. Null otherwise.
std::FILE* OpenIfAbandoned(const std::string& path);
// The names in `folder` ("" for the current one), without "." and "..";
// none when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);
// Where temporary files go, with a separator at the end: TMPDIR or /tmp;
// on Windows GetTempPath.
std::string TemporaryFolder();
unsigned long ProcessId();
// Writes `contents`, from its start, over the file at `path` in place and
// cuts the file to that length: the file itself stays, with its links,
// owner and permissions. False, with the system's reason, when it cannot
// (then the file may hold part of `contents`).
bool OverwriteFile(const std::string& path, std::FILE* contents, std::string& reason);
// Whether the standard stream with descriptor `fd` (0, 1 or 2) was closed
// when the program started (`>&-`); it then reads and writes the null
// device, so that no file the program opens takes its place. Called once,
// at the start, for each.
bool StandardStreamWasClosed(int fd);

// Creates the file at `path` (UTF-8, on Windows too) for writing bytes;
// null, with errno set, when anything is there already (EEXIST), a link or
// a device included, or it cannot be made. Nothing that is there is ever
// opened, followed or written over.
std::FILE* CreateNewFile(const std::string& path);
// Makes the folder at `path` (UTF-8), whose parent must exist; true when a
// folder is there afterwards, otherwise false with errno set.
bool MakeFolder(const std::string& path);

// The charset of the user's locale, as iconv takes it when no charset is
// named: nl_langinfo(CODESET) under the environment's LC_CTYPE; on Windows
// the ANSI code page, named as a charset ("windows-1250", "iso-8859-2",
// "utf-8", or "cpNNN" for one without such a name).
std::string LocaleCharset();

}  // namespace wrenfold::platform
