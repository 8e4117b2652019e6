#pragma once

// A registry image read from a regedit export file: the native build's
// stand-in for the registry. Files of "Windows Registry Editor Version 5.00"
// are UTF-16LE with a byte-order mark; "REGEDIT4" files are ANSI. Values are
// kept as the A-functions return them: ANSI bytes, ANSI sizes.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace wrenfold::platform::regfile {

struct Value {
    std::uint32_t Type = 0;
    std::vector<std::uint8_t> Data;
};

// A malformed file: the message names the file and the line.
class ParseError : public std::runtime_error {
public:
    ParseError(const std::string& file, int line, const std::string& what);
    int Line() const { return Line_; }

private:
    int Line_;
};

class Image {
public:
    // Key paths start with the root's name ("HKEY_CURRENT_USER\\Software");
    // the abbreviations HKCU, HKLM, HKCR and HKU name the same roots. Names
    // compare without ASCII case, as the registry's do. The unnamed value has
    // the empty name. The five roots always exist.
    bool HasKey(const std::string& path) const;
    const Value* FindValue(const std::string& path, const std::string& name) const;

    // A key brings its ancestors into being; setting a value creates its key.
    void AddKey(const std::string& path);
    void SetValue(const std::string& path, const std::string& name, Value value);
    // Removes the key with all its subkeys and values. A root stays: it is
    // only emptied, as roots always exist.
    void DeleteKey(const std::string& path);
    void DeleteValue(const std::string& path, const std::string& name);

private:
    struct NoCaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::map<std::string, std::map<std::string, Value, NoCaseLess>, NoCaseLess> Keys_;
};

// Parses the whole file; raises ParseError at the first malformed line.
// `file` names the file in messages.
Image Parse(const std::vector<std::uint8_t>& bytes, const std::string& file);

}  // namespace wrenfold::platform::regfile
