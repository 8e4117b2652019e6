/*
 * Connects the shared UTF-7 steps to a stream. A read feeds single bytes into the run state until
 * a step ends it or reports bad input, and the state carries over to the next read. A write turns
 * one unit into at most six bytes and sends them singly; up to two bytes stay held in the state
 * until later units or Flush push them out.
 */
#include "charset/utf7.h"
#include "charset/utf7_steps.h"

#include "base/exception.h"

namespace wrenfold {

void RaiseInvalidUtf7() { throw Exception(kInvalidUtf7Message); }

// --- TUTF7Reader ---------------------------------------------------------------

TUTF7Reader::TUTF7Reader() { SetName("UTF-7"); }

std::unique_ptr<TCharRWBase> TUTF7Reader::Create() const { return std::make_unique<TUTF7Reader>(); }

char16_t TUTF7Reader::ReadChar() {
    if (Pending_ != 0) {
        const char16_t unit = Pending_;
        Pending_ = 0;
        return unit;
    }
    TUtf7Delivery delivery;
    TUtf7Step step = TUtf7Step::ReadOn;
    while (step == TUtf7Step::ReadOn) {
        std::uint8_t byte = 0;
        // No byte delivered is the end of the input.
        step = ReadBytes(&byte, 1) > 0 ? DecodeUtf7Byte(State_, byte, delivery) : DecodeUtf7End(State_, delivery);
    }
    if (step == TUtf7Step::Invalid) RaiseInvalidUtf7();
    // Two units can come from one group: in a run the first group gives bytes 1 to 3, the second
    // bytes 4 to 6, which complete units two and three.
    Pending_ = delivery.Pending;
    return delivery.Result;
}

bool TUTF7Reader::AtEnd() { return Pending_ == 0 && TCharReader::AtEnd(); }

// --- TUTF7Writer ---------------------------------------------------------------

TUTF7Writer::TUTF7Writer() {
    BaseCreate();
    SetName("UTF-7");
}

TUTF7Writer::~TUTF7Writer() {
    try {
        Flush();
    } catch (...) {}
}

std::unique_ptr<TCharRWBase> TUTF7Writer::Create() const { return std::make_unique<TUTF7Writer>(); }

// Repeating it writes nothing, since closing the run clears InBase64.
void TUTF7Writer::Flush() {
    std::uint8_t bytes[kUtf7MaxUnitLength];
    WriteEach(bytes, FlushUtf7(State_, bytes));
}

void TUTF7Writer::WriteChar(char16_t unit) {
    std::uint8_t bytes[kUtf7MaxUnitLength];
    WriteEach(bytes, EncodeUtf7(State_, unit, bytes));
}

void TUTF7Writer::WriteEach(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) WriteBytes(bytes + i, 1);
}

}  // namespace wrenfold
