#pragma once

// Encoded words in header fields (RFC 2047), with the language suffix of
// RFC 2231 (=?charset*lang?...?=) read and passed over.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "charset/standard.h"
#include "mime/fault.h"

namespace wrenfold::mime {

struct TDecodedHeader {
    std::string Text;  // UTF-8
    // Every fault, in order: a word kept as it stands (Kept), one decoded as
    // far as it goes or raw bytes read in the fallback charset (Partial);
    // offsets in the value as given, before unfolding.
    std::vector<TMimeFault> Faults;
};

// Unfolds the field's value (every CRLF or LF goes, the white space after
// it stays), decodes every =?charset?B|Q?text?= word, and drops the white
// space between two encoded words that only white space parts. Adjacent
// words in one charset are read as one run of bytes, since writers split
// a character across two words (not in UTF-16, whose words each begin with
// their own byte order mark, as writers put it). A word is decoded as far as
// it goes, as mail readers do: a bad escape stays as it stands, a character
// that does not belong to base64 is passed over, each reported; one in an
// unknown charset, or whose bytes are no text in its charset, is kept as it
// stands; one in "unknown-8bit" is read as raw bytes are. Raw 8-bit text
// outside the words is read as UTF-8 where it is UTF-8, else in the charset
// `fallback` (a label as messages write it), and reported. The words'
// charset labels are taken as messages mean them (the WHATWG Encoding
// Standard's labels) and read by the standard codecs, or by the system's
// (names as people write them). The result is UTF-8.
TDecodedHeader DecodeHeader(std::string_view value, TCharsetFamily family = TCharsetFamily::Standard,
                            std::string_view fallback = "windows-1252");

// How EncodeHeader writes.
struct THeaderEncoding {
    // A registered charset, as people write its name; the words carry the
    // label that readers know (MimeNameOf, in lower case). "utf-16" is
    // written big-endian without a byte order mark, as "utf-16be".
    std::string_view Charset = "utf-8";
    std::string_view Fold = "\r\n ";
    TCharsetFamily Family = TCharsetFamily::Standard;
    // The column where the first word begins: after "Subject: ", 9. Where
    // not even one character fits there, the words begin after a fold.
    std::size_t FirstColumn = 0;
    // Printable ASCII text, with spaces and TABs and without "=?", as it
    // is, since a header carries it so.
    bool AsciiAsItIs = false;
};

// UTF-8 text as encoded words, each of at most 75 characters (the first
// one within 76 columns from FirstColumn) and split only between
// characters, in B or Q, whichever is shorter for the whole text,
// separated by the fold. Raises Exception for text that is not UTF-8, a
// charset that is not registered or that cannot write one of the
// characters, or a name too long to leave room for a character in a word.
std::string EncodeHeader(std::string_view utf8, const THeaderEncoding& how);
std::string EncodeHeader(std::string_view utf8, std::string_view charset = "utf-8", std::string_view fold = "\r\n ",
                         TCharsetFamily family = TCharsetFamily::Standard);

}  // namespace wrenfold::mime
