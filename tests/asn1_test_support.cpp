#include "asn1_test_support.h"

namespace wrenfold::testing_support {

using asn1::TAsn1Class;
using asn1::TAsn1Element;

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string FromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
        } else if (hex[i] == '\'') {
            const std::size_t end = hex.find('\'', i + 1);
            out += hex.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
            i += 2;
        }
    }
    return out;
}

std::string Describe(const TAsn1Element& e) {
    static const char kClass[] = {'u', 'a', 'c', 'p'};
    std::string out = std::to_string(e.Offset) + " d" + std::to_string(e.Depth) + " hl" +
                      std::to_string(e.HeaderLength) + " l" + (e.Indefinite ? "inf" : std::to_string(e.Length)) + " " +
                      kClass[static_cast<int>(e.Class)] + std::to_string(e.Tag) + (e.Constructed ? " c" : " p");
    if (e.EndOfContents) out += " eoc";
    if (e.Encapsulates) out += " enc";
    if (e.Kind != asn1::TAsn1ValueKind::None && e.Kind != asn1::TAsn1ValueKind::Null) {
        out += " =" + std::string(e.Value);
    }
    if (!e.Name.empty()) out += " name=" + std::string(e.Name);
    if (e.UnusedBits != 0) out += " unused=" + std::to_string(e.UnusedBits);
    if (e.ValueCut != 0) out += " cut=" + std::to_string(e.ValueCut);
    return out;
}

void RecordingSink::Element(const TAsn1Element& element) {
    Lines.push_back(Describe(element));
    Values.emplace_back(element.Value);
    Names.emplace_back(element.Name);
    TAsn1Element copy = element;
    copy.Value = {};
    copy.Name = {};
    Elements.push_back(copy);
}

void RecordingSink::Fault(const asn1::TAsn1Fault& fault) {
    Lines.push_back(std::string(fault.Fatal ? "fatal@" : "value@") + std::to_string(fault.Offset) + " " +
                    fault.Message);
}

std::vector<std::string> ReadLines(const std::string& bytes, const asn1::TAsn1Options& options) {
    RecordingSink sink;
    asn1::ReadAsn1(Bytes(bytes), sink, options);
    return sink.Lines;
}

std::vector<std::string> ReadLinesInPieces(const std::string& bytes, const std::vector<std::size_t>& cuts,
                                           const asn1::TAsn1Options& options) {
    RecordingSink sink;
    asn1::TAsn1Reader reader(sink, options);
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        reader.Update(Bytes(bytes.substr(from, cut - from)));
        from = cut;
    }
    reader.Update(Bytes(bytes.substr(from)));
    reader.Finish();
    return sink.Lines;
}

}  // namespace wrenfold::testing_support
