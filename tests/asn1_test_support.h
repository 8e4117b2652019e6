#pragma once

// What the DER/BER reader tells, kept as short lines that a test compares
// with literal ones:
//   "OFFSET dDEPTH hlHEADER lLENGTH|inf CLASS+TAG c|p [eoc] [enc] [=VALUE] [name=NAME] [unused=N] [cut=N]"
// with CLASS u, a, c or p; and each fault as "fatal@OFFSET MESSAGE" or
// "value@OFFSET MESSAGE".

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "asn1/reader.h"

namespace wrenfold::testing_support {

class RecordingSink : public asn1::TAsn1Sink {
public:
    void Element(const asn1::TAsn1Element& element) override;
    void Fault(const asn1::TAsn1Fault& fault) override;
    // Elements and faults in the order told.
    std::vector<std::string> Lines;
    std::vector<asn1::TAsn1Element> Elements;  // their texts cleared
    std::vector<std::string> Values;           // each element's Value
    std::vector<std::string> Names;            // each element's Name
};

std::string Describe(const asn1::TAsn1Element& element);

// The whole input read at once.
std::vector<std::string> ReadLines(const std::string& bytes, const asn1::TAsn1Options& options = {});
// The same input handed over in the pieces that `cuts` (offsets) make.
std::vector<std::string> ReadLinesInPieces(const std::string& bytes, const std::vector<std::size_t>& cuts,
                                           const asn1::TAsn1Options& options = {});

std::span<const std::uint8_t> Bytes(const std::string& text);

// "30 03 02 01 05" as bytes; text in single quotes as its own bytes.
std::string FromHex(const std::string& hex);

}  // namespace wrenfold::testing_support
