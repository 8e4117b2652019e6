#pragma once

// DirectoryPart cases for a double-byte ANSI code page shaped like cp932:
// lead bytes 0x81-0x9F and 0xE0-0xFC. Shared by the test that stands in a
// lead-byte predicate and the one that runs under the real code page 932.

#include <string>

namespace wrenfold::testing_support {

struct DirectoryPartCase {
    std::string Path;
    std::string Expected;
};

// 0x95 0x5C is one character (a kanji whose second byte is '\').
inline const DirectoryPartCase kDoubleByteDirectoryPartCases[] = {
    {"C:\\\x95\x5C", "C:\\"},
    {"C:\\\x95\x5C"
     "a.exe",
     "C:\\"},
    {"\x95\x5C", ""},
    {"\x95\x5C"
     "a.exe",
     ""},
    // The '\' after the folder's trail byte is the folder's separator, not a
    // doubled one, so it is dropped.
    {"C:\\\x95\x5C\\a.exe", "C:\\\x95\x5C"},
    {"C:\\\x95\x5C\\", "C:\\\x95\x5C"},
    {"\x95\x5C\\a.exe", "\x95\x5C"},
    {"C:\\Mail\\\x95\x5C", "C:\\Mail"},
    {"C:\\\x95\x5C\x95\x5C", "C:\\"},
    // Only a scan from the start knows the second 0x95 is a trail byte and
    // the 0x5C after it a separator.
    {"C:\\\x95\x95\x5C", "C:\\\x95\x95"},
    {"C:\\\x95\x95\x5C"
     "a.exe",
     "C:\\\x95\x95"},
    {"C:\\\x95\x95\x95\x5C", "C:\\"},
    {"C:\\\x81\x81\\x", "C:\\\x81\x81"},
    // Edges of the lead-byte ranges: 0x80, 0xA0 (half-width katakana) and
    // 0xFD are single bytes, so the 0x5C after them separates.
    {"C:\\\x80\\x", "C:\\\x80"},
    {"C:\\\x81\\x", "C:\\"},
    {"C:\\\x9F\\x", "C:\\"},
    {"C:\\\xA0\\x", "C:\\\xA0"},
    {"C:\\\xB1\\x", "C:\\\xB1"},
    {"C:\\\xDF\\x", "C:\\\xDF"},
    {"C:\\\xE0\\x", "C:\\"},
    {"C:\\\xFC\\x", "C:\\"},
    {"C:\\\xFD\\x", "C:\\\xFD"},
    // A lead byte with nothing after it is a character of its own.
    {"C:\\a\x95", "C:\\"},
    {"\x95", ""},
    // A separator doubled after a double-byte folder name stays doubled.
    {"C:\\\x95\x5C\\\\a.exe", "C:\\\x95\x5C\\\\"},
};

}  // namespace wrenfold::testing_support
