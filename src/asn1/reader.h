#pragma once

// A streaming DER/BER reader: the input arrives in pieces of any size and
// each element is told to a sink as soon as it is read, with its place,
// its header and, for a primitive, its value as text. What it holds at
// once is bounded whatever the input's size: the open elements (at most
// MaxDepth) and one value of at most ValueLimit bytes.
//
// A fault in the structure (a length past the end, a header that cannot
// be, nesting past MaxDepth) stops the reading: what came before it has
// been told. A value that its type does not allow (a PrintableString with
// "@", an OID component past 64 bits) is told as a fault after its
// element, and the reading goes on.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace wrenfold::asn1 {

enum class TAsn1Class : std::uint8_t { Universal, Application, Context, Private };

// What an element's Value holds.
enum class TAsn1ValueKind : std::uint8_t {
    None,     // constructed, end-of-contents, or a string whose elements follow
    Boolean,  // "true" or "false"
    Integer,  // INTEGER, ENUMERATED: decimal when it fits 64 bits, else "0x" and hex digits ("-0x" below 0)
    Null,     // nothing
    Oid,      // OBJECT IDENTIFIER, RELATIVE-OID: dotted; Name beside it
    Text,     // the string types, as UTF-8
    Time,     // UTCTime, GeneralizedTime: ISO 8601, "2024-01-02T03:04:05Z"
    Hex,      // every other primitive (OCTET STRING, BIT STRING's bits, [0], ...): hex digits
};

struct TAsn1Element {
    std::uint64_t Offset = 0;        // of the first identifier byte, from the start of the input
    std::uint32_t Depth = 0;         // 0 for an element of the input itself
    std::uint32_t HeaderLength = 0;  // identifier and length bytes
    std::uint64_t Length = 0;        // of the content; 0 when Indefinite
    bool Indefinite = false;         // content ended by end-of-contents bytes
    TAsn1Class Class = TAsn1Class::Universal;
    std::uint64_t Tag = 0;
    bool Constructed = false;
    bool EndOfContents = false;  // the 00 00 that ends an element of indefinite length
    bool Encapsulates = false;   // an OCTET or BIT STRING whose content is a DER encoding, read
                                 // as the elements that follow, one level deeper
    TAsn1ValueKind Kind = TAsn1ValueKind::None;
    std::string_view Value;       // as Kind says; valid during the call only
    std::string_view Name;        // an OID's name: the standard catalog's, else the system's table's
    std::uint8_t UnusedBits = 0;  // BIT STRING
    std::uint64_t ValueCut = 0;   // content bytes past ValueLimit, neither shown nor checked
};

struct TAsn1Fault {
    std::uint64_t Offset = 0;  // of the byte, or of the element, that the message is about
    std::string Message;
    bool Fatal = false;  // a fault in the structure, which stopped the reading
};

class TAsn1Sink {
public:
    virtual ~TAsn1Sink() = default;
    virtual void Element(const TAsn1Element& element) = 0;
    // A value fault comes after its element; a fatal one is the last call.
    virtual void Fault(const TAsn1Fault& fault) = 0;
};

struct TAsn1Options {
    std::uint32_t MaxDepth = 64;         // elements at depths 0 to MaxDepth - 1
    std::size_t ValueLimit = 64 * 1024;  // content bytes of a value that are decoded and shown
    bool ReadEncapsulated = true;        // look for DER inside OCTET and BIT STRINGs
};

class TAsn1Reader {
public:
    // The OIDs' second source of names is the system's table: raises
    // wrenfold::Exception before Initialize.
    explicit TAsn1Reader(TAsn1Sink& sink, const TAsn1Options& options = {});
    ~TAsn1Reader();
    TAsn1Reader(const TAsn1Reader&) = delete;
    TAsn1Reader& operator=(const TAsn1Reader&) = delete;

    // The next bytes of the input. False once a fatal fault has stopped
    // the reading (the bytes after it are not read).
    bool Update(std::span<const std::uint8_t> bytes);
    // The end of the input: a fatal fault for an element that it cuts
    // short. False when the reading was stopped.
    bool Finish();

    bool Stopped() const;
    // Bytes read so far.
    std::uint64_t Offset() const;

private:
    class TImpl;
    std::unique_ptr<TImpl> Impl_;
};

// A whole buffer: Update and Finish. True when it was read to its end
// without a fatal fault.
bool ReadAsn1(std::span<const std::uint8_t> bytes, TAsn1Sink& sink, const TAsn1Options& options = {});

// The universal class's tag numbers that the reader and its values treat
// apart (ITU-T X.680, section 8.4).
enum TUniversalTag : std::uint64_t {
    kEndOfContents = 0,
    kBoolean = 1,
    kInteger = 2,
    kBitString = 3,
    kOctetString = 4,
    kNull = 5,
    kObjectIdentifier = 6,
    kExternal = 8,
    kReal = 9,
    kEnumerated = 10,
    kEmbeddedPdv = 11,
    kUtf8String = 12,
    kRelativeOid = 13,
    kSequence = 16,
    kSet = 17,
    kNumericString = 18,
    kPrintableString = 19,
    kTeletexString = 20,
    kIa5String = 22,
    kUtcTime = 23,
    kGeneralizedTime = 24,
    kVisibleString = 26,
    kUniversalString = 28,
    kCharacterString = 29,
    kBmpString = 30,
};

// The name of a universal tag ("SEQUENCE", "UTF8String"), or empty for a
// number that names none.
std::string_view UniversalTagName(std::uint64_t tag);

}  // namespace wrenfold::asn1
