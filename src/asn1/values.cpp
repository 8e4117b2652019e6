#include "asn1/values.h"

#include <charconv>

#include "asn1/strings.h"
#include "asn1/times.h"
#include "oid/oid_names.h"
#include "oid/standard.h"

namespace wrenfold::asn1 {

namespace {

void AppendNumber(std::string& out, std::uint64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void AsHex(TDecodedValue& out, std::span<const std::uint8_t> content) {
    out.Kind = TAsn1ValueKind::Hex;
    out.Text.clear();
    AppendHex(out.Text, content);
}

void Fault(TDecodedValue& out, std::uint64_t offset, std::string message) {
    if (!out.Fault) out.Fault = TValueFault{offset, std::move(message)};
}

// Two's complement, most significant byte first: decimal within 64 bits,
// else the magnitude in hex.
void DecodeInteger(std::span<const std::uint8_t> in, std::uint64_t offset, TDecodedValue& out) {
    if (in.empty()) {
        Fault(out, offset, "an INTEGER with no content");
        AsHex(out, in);
        return;
    }
    // X.690 asks the first nine bits not to be all alike, in BER too.
    if (in.size() > 1 && ((in[0] == 0x00 && in[1] < 0x80) || (in[0] == 0xFF && in[1] >= 0x80))) {
        Fault(out, offset, "an INTEGER in more bytes than it needs");
    }
    const bool negative = in[0] >= 0x80;
    std::size_t first = 0;
    while (first + 1 < in.size() && in[first] == (negative ? 0xFF : 0x00) && (in[first + 1] >= 0x80) == negative) {
        ++first;
    }
    const std::span<const std::uint8_t> digits = in.subspan(first);
    out.Kind = TAsn1ValueKind::Integer;
    out.Text.clear();
    if (digits.size() <= 8) {
        std::uint64_t bits = negative ? UINT64_MAX : 0;
        for (const std::uint8_t b : digits) bits = (bits << 8) | b;
        if (negative) {
            out.Text += '-';
            AppendNumber(out.Text, ~bits + 1);
        } else {
            AppendNumber(out.Text, bits);
        }
        return;
    }
    std::string magnitude(digits.begin(), digits.end());
    if (negative) {
        // Negated: every bit turned, and one added.
        bool carry = true;
        for (auto it = magnitude.rbegin(); it != magnitude.rend(); ++it) {
            const unsigned value = static_cast<std::uint8_t>(~static_cast<unsigned>(*it)) + (carry ? 1u : 0u);
            *it = static_cast<char>(value & 0xFF);
            carry = value > 0xFF;
        }
    }
    std::size_t lead = 0;
    while (lead + 1 < magnitude.size() && magnitude[lead] == 0) ++lead;
    out.Text += negative ? "-0x" : "0x";
    const std::size_t digitsAt = out.Text.size();
    AppendHex(out.Text,
              std::span(reinterpret_cast<const std::uint8_t*>(magnitude.data()) + lead, magnitude.size() - lead));
    if (out.Text[digitsAt] == '0') out.Text.erase(digitsAt, 1);
}

// Subidentifiers in base 128; for an OBJECT IDENTIFIER the first one holds
// the first two arcs.
void DecodeOid(std::span<const std::uint8_t> in, std::uint64_t offset, bool relative, TDecodedValue& out) {
    const char* type = relative ? "a RELATIVE-OID" : "an OBJECT IDENTIFIER";
    if (in.empty()) {
        Fault(out, offset, std::string(type) + " with no content");
        AsHex(out, in);
        return;
    }
    out.Text.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < in.size(); start = i) {
        if (in[i] == 0x80) {
            Fault(out, offset + i, "an OID component in more bytes than it needs");
            AsHex(out, in);
            return;
        }
        std::uint64_t value = 0;
        for (;;) {
            if (i == in.size()) {
                Fault(out, offset + start, std::string(type) + " that ends inside a component");
                AsHex(out, in);
                return;
            }
            if (value > (UINT64_MAX >> 7)) {
                Fault(out, offset + start, "an OID component past 64 bits");
                AsHex(out, in);
                return;
            }
            const std::uint8_t b = in[i++];
            value = (value << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) break;
        }
        if (start == 0 && !relative) {
            const std::uint64_t arc = value < 40 ? 0 : value < 80 ? 1 : 2;
            AppendNumber(out.Text, arc);
            out.Text += '.';
            AppendNumber(out.Text, value - arc * 40);
        } else {
            if (start != 0) out.Text += '.';
            AppendNumber(out.Text, value);
        }
    }
    out.Kind = TAsn1ValueKind::Oid;
}

void DecodeBitString(std::span<const std::uint8_t> in, std::uint64_t offset, TDecodedValue& out) {
    if (in.empty()) {
        Fault(out, offset, "a BIT STRING with no content");
        AsHex(out, in);
        return;
    }
    if (in[0] > 7) {
        Fault(out, offset, "a BIT STRING with " + std::to_string(in[0]) + " unused bits, more than 7");
        AsHex(out, in);
        return;
    }
    if (in.size() == 1 && in[0] != 0) {
        Fault(out, offset, "a BIT STRING without bits that has unused bits");
        AsHex(out, in);
        return;
    }
    out.UnusedBits = in[0];
    AsHex(out, in.subspan(1));
}

void DecodeString(std::uint64_t tag, std::span<const std::uint8_t> in, std::uint64_t offset, bool cut,
                  TDecodedValue& out) {
    out.Kind = TAsn1ValueKind::Text;
    out.Text.clear();
    if (auto fault = asn1::DecodeString(tag, in, cut, out.Text)) Fault(out, offset + fault->Offset, fault->Message);
}

void DecodeUniversal(std::uint64_t tag, std::span<const std::uint8_t> in, std::uint64_t offset, bool cut,
                     TDecodedValue& out) {
    switch (tag) {
    case kBoolean:
        if (in.size() != 1) {
            Fault(out, offset, "a BOOLEAN of " + std::to_string(in.size()) + " bytes, not 1");
            AsHex(out, in);
        } else {
            out.Kind = TAsn1ValueKind::Boolean;
            out.Text = in[0] != 0 ? "true" : "false";
        }
        return;
    case kNull:
        if (!in.empty()) {
            Fault(out, offset, "a NULL with content");
            AsHex(out, in);
        } else {
            out.Kind = TAsn1ValueKind::Null;
            out.Text.clear();
        }
        return;
    case kInteger:
    case kEnumerated: DecodeInteger(in, offset, out); return;
    case kObjectIdentifier:
    case kRelativeOid: DecodeOid(in, offset, tag == kRelativeOid, out); return;
    case kBitString: DecodeBitString(in, offset, out); return;
    case kUtcTime:
    case kGeneralizedTime:
        if (!DecodeTime(tag == kUtcTime, in, out.Text)) {
            Fault(out, offset,
                  tag == kUtcTime ? "a UTCTime that is not YYMMDDhhmm[ss] with Z or an offset"
                                  : "a GeneralizedTime that is not YYYYMMDDhh[mm[ss[.f]]] with Z, an offset or none");
            out.Kind = TAsn1ValueKind::Text;
            out.Text.clear();
            asn1::DecodeString(20, in, false, out.Text);  // as Latin-1, byte for byte
        } else {
            out.Kind = TAsn1ValueKind::Time;
        }
        return;
    default:
        if (IsStringTag(tag)) {
            DecodeString(tag, in, offset, cut, out);
        } else {
            AsHex(out, in);
        }
    }
}

// The name of a dotted OID: the standard catalog's, else the system's.
std::string_view NameOf(std::string_view dotted, std::string& room) {
    if (const TStandardOid* entry = FindStandardOid(dotted)) return entry->Name;
    if (std::optional<std::string> name = NameForOid(dotted)) {
        room = std::move(*name);
        return room;
    }
    return {};
}

}  // namespace

void AppendHex(std::string& out, std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::size_t start = out.size();
    out.resize(start + bytes.size() * 2);
    char* p = out.data() + start;
    for (const std::uint8_t b : bytes) {
        *p++ = kDigits[b >> 4];
        *p++ = kDigits[b & 0x0F];
    }
}

void DecodeValue(TAsn1Class tagClass, std::uint64_t tag, std::span<const std::uint8_t> content, std::uint64_t offset,
                 bool cut, TDecodedValue& out) {
    out.Kind = TAsn1ValueKind::None;
    out.Name = {};
    out.UnusedBits = 0;
    out.Fault.reset();
    if (tagClass != TAsn1Class::Universal) {
        AsHex(out, content);
        return;
    }
    // Of a number, an OID or a time, the front alone means nothing: it is
    // shown as it stands.
    if (cut && !IsStringTag(tag)) {
        AsHex(out, content);
        return;
    }
    DecodeUniversal(tag, content, offset, cut, out);
    if (out.Kind == TAsn1ValueKind::Oid && tag == kObjectIdentifier) out.Name = NameOf(out.Text, out.NameRoom);
}

std::string_view UniversalTagName(std::uint64_t tag) {
    static constexpr std::string_view kNames[] = {
        "end-of-contents",
        "BOOLEAN",
        "INTEGER",
        "BIT STRING",
        "OCTET STRING",
        "NULL",
        "OBJECT IDENTIFIER",
        "ObjectDescriptor",
        "EXTERNAL",
        "REAL",
        "ENUMERATED",
        "EMBEDDED PDV",
        "UTF8String",
        "RELATIVE-OID",
        "TIME",
        "",
        "SEQUENCE",
        "SET",
        "NumericString",
        "PrintableString",
        "TeletexString",
        "VideotexString",
        "IA5String",
        "UTCTime",
        "GeneralizedTime",
        "GraphicString",
        "VisibleString",
        "GeneralString",
        "UniversalString",
        "CHARACTER STRING",
        "BMPString",
        "DATE",
        "TIME-OF-DAY",
        "DATE-TIME",
        "DURATION",
        "OID-IRI",
        "RELATIVE-OID-IRI",
    };
    return tag < std::size(kNames) ? kNames[tag] : std::string_view();
}

const char* FormFault(std::uint64_t tag, bool constructed) {
    switch (tag) {
    case kBoolean:
    case kInteger:
    case kNull:
    case kObjectIdentifier:
    case kReal:
    case kEnumerated:
    case kRelativeOid: return constructed ? "a type that is always primitive, in the constructed form" : nullptr;
    case kExternal:
    case kEmbeddedPdv:
    case kSequence:
    case kSet:
    case kCharacterString: return constructed ? nullptr : "a type that is always constructed, in the primitive form";
    default: return nullptr;
    }
}

}  // namespace wrenfold::asn1
