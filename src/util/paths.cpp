#include "util/paths.h"

#include <vector>

#include "platform/platform.h"
#include "util/strings.h"

namespace wrenfold {

bool DirExists(const std::string& path) {
    const std::uint32_t attributes = platform::FileAttributes(path);
    return attributes != platform::kInvalidFileAttributes && (attributes & platform::kFileAttributeDirectory) != 0;
}

std::string WithTrailingSeparator(std::string_view path) {
    if (EndsWith(path, "\\") || EndsWith(path, "/")) return std::string(path);
    std::string result(path);
    result.push_back('\\');
    return result;
}

namespace {

// Whether each byte is the second byte of a double-byte character. Only a
// scan from the start can tell: in 0x95 0x95 0x5C the 0x5C is a separator.
std::vector<bool> TrailBytes(std::string_view path) {
    std::vector<bool> trail(path.size(), false);
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (platform::IsLeadByte(static_cast<std::uint8_t>(path[i])) && i + 1 < path.size()) {
            trail[++i] = true;
        }
    }
    return trail;
}

}  // namespace

std::string DirectoryPart(std::string_view path) {
    const std::vector<bool> trail = TrailBytes(path);
    auto isSeparator = [&](std::size_t i) { return (path[i] == '\\' || path[i] == ':') && !trail[i]; };
    // p counts from 1; 0 means no separator.
    std::size_t p = 0;
    for (std::size_t i = path.size(); i-- > 0;) {
        if (isSeparator(i)) {
            p = i + 1;
            break;
        }
    }
    if (p > 1 && path[p - 1] == '\\' && !isSeparator(p - 2)) {
        --p;
    }
    return std::string(path.substr(0, p));
}

}  // namespace wrenfold
