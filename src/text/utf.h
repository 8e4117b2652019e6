#pragma once

// Strict UTF-8 <-> UTF-16 transcoding. Input that is not well-formed is an
// error with its kind and its place, never a made-up code unit.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wrenfold::text {

enum class UtfError {
    None,
    HeaderBits,  // a byte that begins no sequence of any length (0xF8-0xFF)
    TooShort,    // a lead byte without all of its continuation bytes
    TooLong,     // a continuation byte where a sequence should begin
    Overlong,    // a longer form of a value that has a shorter one
    TooLarge,    // a value above U+10FFFF
    Surrogate,   // UTF-8: an encoded surrogate half; UTF-16: a half without its partner
};

// Error None: Count is the number of output units written. Otherwise Count is
// the offset, in input units, of the sequence that failed; the output holds
// what came before it.
struct UtfResult {
    UtfError Error;
    std::size_t Count;
};

const char* UtfErrorName(UtfError error);

// One code point from the front of `bytes`: its value and length, or the
// error (length then 0).
struct Utf8Step {
    UtfError Error;
    char32_t CodePoint;
    std::size_t Length;
};
Utf8Step DecodeUtf8CodePoint(std::string_view bytes);

// One code point from the front of non-empty UTF-16: a pair gives one code
// point of length 2. A half without its partner is an error of length 1
// whose CodePoint is the half itself, for callers that pass halves on.
struct Utf16Step {
    UtfError Error;
    char32_t CodePoint;
    std::size_t Length;
};
Utf16Step DecodeUtf16CodePoint(std::u16string_view units);

// The output is replaced, not appended to.
UtfResult Utf8ToUtf16(std::string_view in, std::u16string& out);
UtfResult Utf16ToUtf8(std::u16string_view in, std::string& out);

// For outside input that must be taken as it comes (the process's
// arguments): every byte that does not begin a well-formed sequence becomes
// U+FFFD, and decoding starts again at the next byte.
std::u16string Utf8ToUtf16Replacing(std::string_view in);

// Appends `cp` (at most U+10FFFF, not a surrogate half) as UTF-16.
void AppendUtf16(std::u16string& out, char32_t cp);

}  // namespace wrenfold::text
