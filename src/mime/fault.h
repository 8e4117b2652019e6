#pragma once

// What the mail decoders report: where a fault is, counted from 0 in the
// input, and what it is. A decoder tells a handler of each fault as it
// meets it; the handler's false stops decoding there.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace wrenfold::mime {

struct TMimeFault {
    std::int64_t Offset = 0;
    std::string Message;
};

// What a whole-buffer decode gives.
struct TDecodeResult {
    std::string Data;
    // False after a fault that ended decoding (Data then holds what came
    // before it).
    bool Ok = true;
    // The first fault, when there was one.
    TMimeFault Fault;
    bool HaveFault = false;
    // Every fault reported (in a strict mode, the one that ended it).
    std::int64_t FaultCount = 0;
};

using TFaultHandler = std::function<bool(const TMimeFault&)>;

// The whole buffer through a decoder whose faults are reported and passed
// over (quoted-printable, "Q"): one Update, then Finish.
template <class Decoder>
TDecodeResult DecodeWhole(Decoder& decoder, std::string_view text) {
    TDecodeResult result;
    result.Data.resize(Decoder::MaxOutput(text.size()));
    auto* o = reinterpret_cast<std::uint8_t*>(result.Data.data());
    std::size_t n = decoder.Update({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, o);
    n += decoder.Finish(o + n);
    result.Data.resize(n);
    result.FaultCount = decoder.Faults();
    result.HaveFault = decoder.Faults() > 0;
    if (result.HaveFault) result.Fault = decoder.FirstFault();
    return result;
}

// The encoders and decoders read the encoding tables that the library's
// load fills; before it, every table is zero and would decode garbage.
// Raises Exception when the tables are not filled.
void RequireEncodingTables();

}  // namespace wrenfold::mime
