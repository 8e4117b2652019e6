#pragma once

// Sentences of the languages that the standard family's charsets serve,
// written for the benchmark in characters that every peer maps alike: no
// typographic quotes or dashes where a charset lacks them, and none of the
// characters whose mapping the charsets' editions dispute (the wave dash,
// the fullwidth tilde, the minus sign, the yen sign).

#include <string>
#include <vector>

namespace wrenfold::bench {

// The sentences (UTF-8) of "japanese", "chinese", "chinese-traditional",
// "korean", "russian", "western", "central", "greek", "turkish", "hebrew",
// "arabic", "baltic", "thai"; empty for another name.
const std::vector<std::string>& SentencesIn(const std::string& language);

// About `size` bytes of them picked at random (a fixed seed), each followed
// by a space, as UTF-8.
std::string TextIn(const std::string& language, std::size_t size);

}  // namespace wrenfold::bench
