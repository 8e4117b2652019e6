#pragma once

// The standard charsets: the registry's names read and written as today's
// standards define them (RFC 3629, RFC 2781, RFC 2152 and the Unicode
// Consortium's mapping files), every encoding of the WHATWG Encoding
// Standard as it defines them, UTF-32 and a few DOS code pages, beside the
// system's own codecs and never in the registry. The objects are readers and writers of the same
// framework, so streams work with them as with the system's.
//
// Readers and writers carry UTF-16 code units: a code point above U+FFFF is
// two ReadChar results, or two WriteChar calls, a surrogate pair. Input that
// a standard forbids raises EMalformed (an EIllegalChar) with its kind; a
// single-byte reader raises it with an empty message, as the system's does.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "charset/charrw.h"

namespace wrenfold {

enum class TCharsetFamily : std::uint8_t { System, Standard };

// Why a standard reader refused its input.
enum class TMalformedKind : std::uint8_t {
    NoCharacter,        // a byte that the charset leaves undefined
    InvalidLead,        // UTF-8: a byte that begins no sequence (0xF8-0xFF)
    StrayContinuation,  // UTF-8: a continuation byte where a sequence begins
    BadContinuation,    // UTF-8: a lead byte followed by a byte that cannot continue it
    Overlong,           // UTF-8: a longer form of a value that has a shorter one
    Surrogate,          // UTF-8: an encoded surrogate half
    TooLarge,           // UTF-8: a value above U+10FFFF
    Truncated,          // a sequence or code unit that the end of the input cuts short
    UnpairedSurrogate,  // UTF-16 and UTF-7: a surrogate half without its partner
    EightBitByte,       // UTF-7: a byte above 0x7F
    EmptyRun,           // UTF-7: "+" followed by a byte that is neither base64 nor "-"
    BitsLeftOver,       // UTF-7: a run that ends with six or more, or non-zero, bits
    BadTrail,           // a lead byte followed by a byte that cannot end its code
    Unmapped,           // a multi-byte code that the charset leaves undefined
    BadEscape,          // ISO-2022-JP: an escape sequence that selects no character set
    EscapeAfterEscape,  // ISO-2022-JP: an escape sequence right after another one
};

// The message text of each kind; empty for NoCharacter.
const char* MalformedMessage(TMalformedKind kind);

class EMalformed : public EIllegalChar {
public:
    explicit EMalformed(TMalformedKind kind) : EIllegalChar(MalformedMessage(kind)), Kind_(kind) {}
    TMalformedKind Kind() const { return Kind_; }

private:
    TMalformedKind Kind_;
};

// A new reader or writer, which the caller owns, with no stream; null for a
// name that is not a standard charset. Names are matched by CharsetKey, as
// the registry matches its keys.
std::unique_ptr<TCharReader> NewStandardReader(std::string_view charset);
std::unique_ptr<TCharWriter> NewStandardWriter(std::string_view charset);

// The standard keys, sorted: every key of the registry, "utf-16", "utf-16be"
// and "utf-16le", and the rest of the catalog (docs/charsets.md).
std::span<const std::string_view> StandardCharsetKeys();

// The registry's clone or the standard object, by family.
std::unique_ptr<TCharReader> NewFamilyReader(TCharsetFamily family, std::string_view charset);
std::unique_ptr<TCharWriter> NewFamilyWriter(TCharsetFamily family, std::string_view charset);

}  // namespace wrenfold
