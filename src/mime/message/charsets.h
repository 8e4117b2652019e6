#pragma once

// How a message's charset labels (a part's charset parameter, an encoded
// word's, an RFC 2231 value's) become charsets the library can read. Mail
// readers resolve them as web browsers do, so that the labels found in real
// mail read as their writers meant; this is the one place that decides.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wrenfold::mime {

// The key of the standard charset that `label` names, for NewStandardReader
// and TBulkConverter (TCharsetFamily::Standard); none when no charset of the
// library has that label. White space around the label is not part of it.
std::optional<std::string> MessageCharsetKey(std::string_view label);

// What a label asks of a text: a charset to read it in, the guess that raw
// bytes get ("unknown-8bit" says the writer did not know), or nothing the
// library can read.
struct TCharsetChoice {
    enum class TKind : unsigned char { Known, Guess, Unknown };
    TKind Kind = TKind::Guess;
    std::string Key;  // Known: the standard key
};

// An empty label, and "unknown-8bit", are a guess; otherwise the look-up.
TCharsetChoice ChooseCharset(std::string_view label);

// A text in a standard UTF-16 form that begins with a byte order mark is
// read in the order that the mark says, without it, as the web reads it
// (the Encoding Standard's decode): `key` becomes "utf-16le" or "utf-16be"
// and the mark's length (2) is given; 0, and `key` unchanged, otherwise.
std::size_t TakeByteOrderMark(std::string& key, std::string_view bytes);

}  // namespace wrenfold::mime
