#pragma once

// The suffixes after a charset name as iconv writes them (TO//TRANSLIT,
// TO//TRANSLIT,IGNORE): the text from `start` on, apart at each '/' or ','.

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace wrenfold::conv {

inline std::vector<std::string> SuffixesFrom(std::string_view value, std::size_t start) {
    std::vector<std::string> suffixes;
    while (start <= value.size()) {
        std::size_t end = value.find_first_of("/,", start);
        if (end == std::string_view::npos) end = value.size();
        suffixes.emplace_back(value.substr(start, end - start));
        start = end + 1;
    }
    return suffixes;
}

inline std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace wrenfold::conv
