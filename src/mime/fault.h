#pragma once

// How the mail decoders report what they cannot decode: where it is,
// counted from 0 in the input, why, and what became of it. A decoder tells
// a handler of each fault as it meets it; the handler's false stops
// decoding there.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace wrenfold::mime {

// What became of the input at a fault.
enum class TFaultOutcome : std::uint8_t {
    // Decoding ended there: the output holds what came before it.
    Stopped,
    // The bytes are left out of the output, and decoding goes on.
    Skipped,
    // The bytes stand in the output as they were, and decoding goes on.
    Kept,
    // The bytes are decoded as far as they go (a quantum that the end cut
    // short), and decoding goes on.
    Partial,
};

struct TMimeFault {
    std::int64_t Offset = 0;
    std::string Message;
    TFaultOutcome Outcome = TFaultOutcome::Stopped;
};

using TFaultHandler = std::function<bool(const TMimeFault&)>;

// A decoder's faults in the input at hand: each one told to the handler,
// the first kept, all counted. Finish ends an input; what it met stays to
// be read until the next input begins.
class TFaults {
public:
    explicit TFaults(TFaultHandler handler = {}) : Handler_(std::move(handler)) {}

    // Records `fault` and tells the handler; false when decoding stops
    // there, because the fault's outcome says so or the handler does.
    bool Report(TMimeFault fault);
    // A new input begins once the last one has ended.
    void Begin() {
        if (Ended_) Clear();
    }
    void End() { Ended_ = true; }

    std::int64_t Count() const { return Count_; }
    bool Any() const { return Count_ > 0; }
    // Decoding of this input ended at a fault: nothing more of it is read.
    bool Stopped() const { return Stopped_; }
    // Meaningful when Any().
    const TMimeFault& First() const { return First_; }

private:
    void Clear();

    TFaultHandler Handler_;
    TMimeFault First_;
    std::int64_t Count_ = 0;
    bool Stopped_ = false;
    bool Ended_ = false;
};

}  // namespace wrenfold::mime
