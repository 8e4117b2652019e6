#pragma once

#include <string>
#include <string_view>

namespace wrenfold {

// True for an existing directory; false for a file or what cannot be examined.
bool DirExists(const std::string& path);
// A '\' appended unless the path ends with '\' or '/'.
std::string WithTrailingSeparator(std::string_view path);
// The folder part of a path, honouring double-byte characters of the ANSI
// code page (a trail byte 0x5C is no separator).
std::string DirectoryPart(std::string_view path);

}  // namespace wrenfold
