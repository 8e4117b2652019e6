#pragma once

// A file name for an attachment that no message can turn against the
// folder it is written into: whatever the message's name says, the file
// goes into that folder, under a name that both Linux and Windows take as
// an ordinary file's.

#include <cstddef>
#include <string>
#include <string_view>

namespace wrenfold::mime_tool {

inline constexpr std::size_t kMaxSafeName = 200;

// `name` (UTF-8, as the reader gives it) made safe:
//   - only what follows its last "/" or "\" (the writer's folders are not
//     the reader's);
//   - control characters, the marks that turn the direction of text (so
//     that "\u202Efdp.exe" shows as what it is), bytes that are not UTF-8
//     and the characters that Windows refuses in names (< > : " | ? *,
//     ":" also a drive's or a stream's) each made "_";
//   - dots and spaces at either end taken away (a leading dot hides a
//     file, Windows drops trailing ones, "." and ".." are folders);
//   - a device's name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$,
//     CONOUT$, with any extension) given a "_" before it;
//   - at most kMaxSafeName bytes, the extension kept, cut between
//     characters.
// Empty when nothing is left.
std::string SafeFileName(std::string_view name);

// The name with "-N" before its extension: "report-2.pdf", "notes-2".
std::string NumberedName(const std::string& name, int number);

}  // namespace wrenfold::mime_tool
