#pragma once

// Text from the command line as the tools put it into a message: control
// bytes as \xNN, so that a name can neither end a report's line nor steer
// a terminal. Every other byte stays as it is.

#include <cstdio>
#include <string>
#include <string_view>

namespace wrenfold::tools {

inline std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
        out += escaped;
    }
    return out;
}

// A name from the command line in a message: an empty one as '', as a shell
// would take it, rather than as nothing between two colons.
inline std::string ShownName(std::string_view name) { return name.empty() ? std::string("''") : Printable(name); }

}  // namespace wrenfold::tools
