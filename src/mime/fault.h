#pragma once

// What the mail decoders report: where a fault is, counted from 0 in the
// input, and what it is. A decoder tells a handler of each fault as it
// meets it; the handler's false stops decoding there.

#include <cstdint>
#include <functional>
#include <string>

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

// The encoders and decoders read the encoding tables that the library's
// load fills; before it, every table is zero and would decode garbage.
// Raises Exception when the tables are not filled.
void RequireEncodingTables();

}  // namespace wrenfold::mime
