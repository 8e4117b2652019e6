#pragma once

// What the reader tells, as lines on standard output: one per element,
// indented by depth as `openssl asn1parse -i` shows them, or one JSON
// object each; and its faults as messages on standard error.

#include <cstdint>
#include <string>

#include "asn1/reader.h"
#include "output.h"

namespace wrenfold::asn1tool {

struct TListingPlace {
    std::string Name;       // of the input in messages: a file, or "-"
    bool ShowFile = false;  // JSON: a "file" key, when there are several inputs
    int Block = 0;          // PEM: the block's number, from 1; 0 for DER input
};

class TListing : public asn1::TAsn1Sink {
public:
    TListing(TOutput& output, bool json) : Output_(output), Json_(json) {}

    void SetPlace(const TListingPlace& place) { Place_ = place; }
    void Element(const asn1::TAsn1Element& element) override;
    void Fault(const asn1::TAsn1Fault& fault) override;
    // A message about the input outside any block's DER: "NAME: TEXT".
    void Report(const std::string& text);
    bool Faulted() const { return Faulted_; }

private:
    void TextLine(const asn1::TAsn1Element& element, std::string& line) const;
    void JsonLine(const asn1::TAsn1Element& element, std::string& line) const;

    TOutput& Output_;
    bool Json_;
    TListingPlace Place_;
    bool Faulted_ = false;
};

// The type of an element as the listing names it: "SEQUENCE", "[0]",
// "[APPLICATION 2]", "[UNIVERSAL 99]".
std::string TypeName(asn1::TAsn1Class tagClass, std::uint64_t tag);

}  // namespace wrenfold::asn1tool
