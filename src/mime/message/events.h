#pragma once

// What the message reader tells as it reads: each entity (the message, a
// part, a message inside a part), its header fields decoded, its body, and
// every fault with its place in the input.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wrenfold::mime {

enum class TEntityKind : std::uint8_t {
    Leaf,       // a body of bytes
    Multipart,  // parts between boundaries, with a preamble and an epilogue
    Message,    // a whole message inside (message/rfc822, message/global)
};

// What the caller wants of a leaf's body.
enum class TBodyWanted : std::uint8_t {
    None,   // nothing: the body is passed over undecoded
    Bytes,  // transfer-decoded
    Text,   // transfer-decoded, then read in its charset as UTF-8
};

// A parameter of Content-Type or Content-Disposition, its RFC 2231 sections
// joined and its value decoded.
struct TParameter {
    std::string Name;   // lower case
    std::string Value;  // UTF-8
    std::string Charset;
    std::string Language;
};

struct TEntity {
    // The IMAP section (RFC 3501 section 6.4.5): "1", "2.3"; a multipart
    // that is a message's body is that message's "TEXT" ("TEXT", "3.TEXT").
    // While a message's own header is read it is "HEADER" or "3.HEADER":
    // whether its body is a multipart is not known before the header ends.
    std::string Number;
    int Depth = 0;                  // 0 for the message itself
    std::int64_t MessageIndex = 1;  // counted from 1, in an mbox
    TEntityKind Kind = TEntityKind::Leaf;
    bool IsMessage = false;  // a message's own header (RFC 5322), not a part's
    // Lower case; the defaults where the header says nothing or nothing
    // usable: text/plain, in a multipart/digest message/rfc822.
    std::string Type = "text/plain";
    std::vector<TParameter> TypeParameters;
    std::string Charset;  // the charset parameter, lower case; empty for none
    std::string Encoding = "7bit";
    std::string Disposition;  // lower case; empty for none
    std::vector<TParameter> DispositionParameters;
    // The disposition's filename, else the type's name.
    std::string Filename;
    std::string Boundary;
    std::string Envelope;  // a "From " line before the header, without "From "
    // In the input: the header's first byte, the body's, and the end of
    // the body (before the line break that belongs to a boundary).
    std::int64_t HeaderOffset = 0;
    std::int64_t BodyOffset = -1;
    std::int64_t EndOffset = -1;
    // Known at the end: the body's bytes as given (transfer-decoded; -1
    // when not wanted), the parts of a multipart, and the faults reported
    // while it was read (its parts' aside).
    std::int64_t DecodedSize = -1;
    int Children = 0;
    std::int64_t Faults = 0;
};

struct THeaderField {
    std::string Name;   // as written
    std::string Value;  // unfolded, decoded: UTF-8
    std::int64_t Offset = 0;
};

struct TMessageFault {
    std::int64_t Offset = 0;  // in the input
    // In the transfer-decoded body, for a fault in its text; -1 otherwise.
    std::int64_t BodyOffset = -1;
    std::string Number;  // the entity's
    std::string Message;
};

// Every call has a default that does nothing, so a caller takes only what
// it needs. The entity passed is valid during the call only.
class TMessageEvents {
public:
    virtual ~TMessageEvents() = default;

    // A message begins: the first of each input, or in an mbox the one
    // after each "From " line (`envelope`, without "From ").
    virtual void MessageBegin(std::int64_t /*index*/, std::int64_t /*offset*/, std::string_view /*envelope*/) {}
    virtual void Field(const TEntity& /*entity*/, const THeaderField& /*field*/) {}
    // The header has been read; for a leaf, what of its body to give.
    virtual TBodyWanted HeaderEnd(const TEntity& /*entity*/) { return TBodyWanted::None; }
    // A leaf's body in pieces, as asked for.
    virtual void Body(const TEntity& /*entity*/, std::span<const std::uint8_t> /*data*/) {}
    // A multipart's text before its first part and after its last, as it
    // stands.
    virtual void Preamble(const TEntity& /*entity*/, std::span<const std::uint8_t> /*data*/) {}
    virtual void Epilogue(const TEntity& /*entity*/, std::span<const std::uint8_t> /*data*/) {}
    virtual void EntityEnd(const TEntity& /*entity*/) {}
    virtual void MessageEnd(std::int64_t /*index*/, std::int64_t /*endOffset*/) {}
    virtual void Fault(const TMessageFault& /*fault*/) {}
};

}  // namespace wrenfold::mime
