#pragma once

// Encoded words in header fields (RFC 2047), with the language suffix of
// RFC 2231 (=?charset*lang?...?=) read and passed over.

#include <string>
#include <string_view>
#include <vector>

#include "charset/standard.h"
#include "mime/fault.h"

namespace wrenfold::mime {

struct TDecodedHeader {
    std::string Text;  // UTF-8
    // Each word kept as it stands: an unknown charset, a bad encoding, or
    // bytes that are no text in the word's charset; offsets in the value
    // as given, before unfolding.
    std::vector<TMimeFault> Faults;
};

// Unfolds the field's value (every CRLF or LF goes, the white space after
// it stays), decodes every =?charset?B|Q?text?= word, and drops the white
// space between two encoded words that only white space parts. Adjacent
// words in one charset are read as one run of bytes, since writers split
// a character across two words. Text outside the words is passed as it is.
// The words' charsets are read by the standard codecs, or the system's.
TDecodedHeader DecodeHeader(std::string_view value, TCharsetFamily family = TCharsetFamily::Standard);

// UTF-8 text as encoded words in `charset` (a registered one, as people
// write its name), each of at most 75 characters and split only between
// characters, in B or Q, whichever is shorter for the whole text, separated
// by `fold`. Raises Exception for text that is not UTF-8, a charset that is
// not registered or that cannot write one of the characters, or a name too
// long to leave room for a character in a word.
std::string EncodeHeader(std::string_view utf8, std::string_view charset = "utf-8", std::string_view fold = "\r\n ",
                         TCharsetFamily family = TCharsetFamily::Standard);

}  // namespace wrenfold::mime
