#include "listing.h"

#include <charconv>
#include <string_view>

#include "printable.h"
#include "report.h"
#include "text/utf.h"

namespace wrenfold::asn1tool {

namespace {

using asn1::TAsn1Class;
using asn1::TAsn1Element;
using asn1::TAsn1ValueKind;

void AppendNumber(std::string& out, std::uint64_t value) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Right-aligned in `width` columns.
void AppendPadded(std::string& out, std::uint64_t value, std::size_t width) {
    char digits[24];
    const std::size_t length =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    if (length < width) out.append(width - length, ' ');
    out.append(digits, length);
}

const char* ClassName(TAsn1Class tagClass) {
    switch (tagClass) {
    case TAsn1Class::Universal: return "universal";
    case TAsn1Class::Application: return "application";
    case TAsn1Class::Context: return "context";
    default: return "private";
    }
}

// A JSON string: the escapes JSON needs, and U+FFFD for a byte that begins
// no UTF-8 character (the reader's texts are UTF-8; a file name may not be).
void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            const text::Utf8Step step = text::DecodeUtf8CodePoint(text.substr(i));
            if (step.Error == text::UtfError::None) {
                out.append(text.substr(i, step.Length));
                i += step.Length;
            } else {
                out += "\xEF\xBF\xBD";
                ++i;
            }
        }
    }
    out += '"';
}

void AppendKey(std::string& out, const char* key) {
    out += ",\"";
    out += key;
    out += "\":";
}

}  // namespace

std::string TypeName(TAsn1Class tagClass, std::uint64_t tag) {
    if (tagClass == TAsn1Class::Universal) {
        const std::string_view name = asn1::UniversalTagName(tag);
        if (!name.empty()) return std::string(name);
    }
    std::string out = "[";
    if (tagClass == TAsn1Class::Universal) out += "UNIVERSAL ";
    if (tagClass == TAsn1Class::Application) out += "APPLICATION ";
    if (tagClass == TAsn1Class::Private) out += "PRIVATE ";
    AppendNumber(out, tag);
    out += ']';
    return out;
}

void TListing::Element(const TAsn1Element& element) {
    std::string& line = Output_.Line();
    if (Json_) {
        JsonLine(element, line);
    } else {
        TextLine(element, line);
    }
    line += '\n';
    Output_.Commit();
}

void TListing::TextLine(const TAsn1Element& e, std::string& line) const {
    AppendPadded(line, e.Offset, 5);
    line += ":d=";
    const std::size_t depthAt = line.size();
    AppendNumber(line, e.Depth);
    line.append(depthAt + 3 > line.size() ? depthAt + 3 - line.size() : 1, ' ');
    line += "hl=";
    AppendNumber(line, e.HeaderLength);
    line += " l=";
    if (e.Indefinite) {
        line += " inf";
    } else {
        AppendPadded(line, e.Length, 4);
    }
    line += e.Constructed ? " cons: " : " prim: ";
    line.append(e.Depth, ' ');
    line += e.EndOfContents ? std::string("end-of-contents") : TypeName(e.Class, e.Tag);
    if (e.Encapsulates) {
        line += ", encapsulates";
        return;
    }
    switch (e.Kind) {
    case TAsn1ValueKind::None:
    case TAsn1ValueKind::Null: return;
    case TAsn1ValueKind::Text:
        line += " '";
        line += tools::Printable(e.Value);
        line += '\'';
        break;
    case TAsn1ValueKind::Oid:
        line += ' ';
        if (e.Name.empty()) {
            line += e.Value;
        } else {
            line += tools::Printable(e.Name);
            line += " (";
            line += e.Value;
            line += ')';
        }
        break;
    default:
        line += ' ';
        line += e.Value;
        break;
    }
    if (e.UnusedBits != 0) {
        line += " (";
        AppendNumber(line, e.UnusedBits);
        line += e.UnusedBits == 1 ? " unused bit)" : " unused bits)";
    }
    if (e.ValueCut != 0) {
        line += " ... (";
        AppendNumber(line, e.ValueCut);
        line += " more bytes)";
    }
}

void TListing::JsonLine(const TAsn1Element& e, std::string& line) const {
    line += '{';
    if (Place_.ShowFile) {
        line += "\"file\":";
        AppendJsonString(line, Place_.Name);
        line += ',';
    }
    if (Place_.Block > 0) {
        line += "\"block\":";
        AppendNumber(line, static_cast<std::uint64_t>(Place_.Block));
        line += ',';
    }
    line += "\"offset\":";
    AppendNumber(line, e.Offset);
    AppendKey(line, "depth");
    AppendNumber(line, e.Depth);
    AppendKey(line, "header_length");
    AppendNumber(line, e.HeaderLength);
    AppendKey(line, "length");
    if (e.Indefinite) {
        line += "null";
    } else {
        AppendNumber(line, e.Length);
    }
    AppendKey(line, "class");
    line += '"';
    line += ClassName(e.Class);
    line += '"';
    AppendKey(line, "tag");
    AppendNumber(line, e.Tag);
    AppendKey(line, "constructed");
    line += e.Constructed ? "true" : "false";
    if (e.Encapsulates) {
        AppendKey(line, "encapsulated");
        line += "true";
    } else if (e.Kind == TAsn1ValueKind::Oid) {
        AppendKey(line, "oid");
        AppendJsonString(line, e.Value);
        if (!e.Name.empty()) {
            AppendKey(line, "name");
            AppendJsonString(line, e.Name);
        }
    } else if (e.Kind != TAsn1ValueKind::None && e.Kind != TAsn1ValueKind::Null) {
        AppendKey(line, "value");
        AppendJsonString(line, e.Value);
    }
    if (e.Class == TAsn1Class::Universal && e.Tag == asn1::kBitString && !e.Constructed && !e.Encapsulates &&
        e.Kind == TAsn1ValueKind::Hex) {
        AppendKey(line, "unused_bits");
        AppendNumber(line, e.UnusedBits);
    }
    if (e.ValueCut != 0) {
        AppendKey(line, "cut");
        AppendNumber(line, e.ValueCut);
    }
    line += '}';
}

void TListing::Fault(const asn1::TAsn1Fault& fault) {
    std::string text;
    if (Place_.Block > 0) text += "block " + std::to_string(Place_.Block) + ": ";
    text += "byte " + std::to_string(fault.Offset) + ": " + fault.Message;
    Report(text);
}

void TListing::Report(const std::string& text) {
    Faulted_ = true;
    Output_.Flush();
    Complain(tools::ShownName(Place_.Name) + ": " + text);
}

}  // namespace wrenfold::asn1tool
