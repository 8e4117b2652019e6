#pragma once

// UTF-7 as code units. Outside a run every byte stands for itself; a "+"
// opens a base64 run that carries the units high byte first, and the first
// byte that is not a base64 character ends it ("-" there is absorbed).
//
// The run state of each direction is a plain struct; the steps that work on
// it one byte or one unit at a time are in utf7_steps.h, which is not
// installed. The classes add only the stream, so a run may span any number
// of calls, and a bulk path that calls the same steps gets the same units,
// bytes and failures.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "charset/charrw.h"

namespace wrenfold {

// The state of a read, between the bytes of a run.
struct TUtf7ReadState {
    // From the "+" that opens a run until the byte that ends it.
    bool InBase64 = false;
    // The 6-bit values of the current group's characters; 0 where none came.
    std::array<std::uint8_t, 4> Group{};
    // Base64 characters and bytes since the run was opened. Both are folded
    // back by 2^30 before they could overflow, which keeps all that is ever
    // looked at: their remainders by 4 and 2, and whether a character came.
    std::int32_t CharCount = 0;
    std::int32_t ByteCount = 0;
    // The high byte of a unit whose low byte has not come yet.
    std::uint8_t HighByte = 0;
    // Where in its group (1 to 4) the last character stands.
    std::int32_t GroupFill = 0;
    // Every character read so far has been turned into bytes.
    bool GroupFlushed = false;
};

// The state of the writer, between units.
struct TUtf7WriteState {
    // A run's "+" has been written and the run has not been closed.
    bool InBase64 = false;
    // Bytes held in Group: 0, 1 or 2 between calls.
    std::int32_t GroupCount = 0;
    std::array<std::uint8_t, 3> Group{};
};

// --- The classes -------------------------------------------------------------

class TUTF7Reader : public TCharReader {
public:
    // Create: Name "UTF-7", Pending 0; the base Create does not run, so
    // OwnsStream starts False and the stream outlives the reader.
    TUTF7Reader();

    std::unique_ptr<TCharRWBase> Create() const override;
    TCharRWKind Kind() const override { return TCharRWKind::Utf7; }
    // One byte per stream call, until a unit is complete or the run state
    // says the read is over; 0 when the bytes consumed gave no unit. Raises
    // the base Exception with kInvalidUtf7Message; what was consumed stays
    // consumed.
    char16_t ReadChar() override;
    // False while a unit is pending, even with every byte read.
    bool AtEnd() override;

    const TUtf7ReadState& State() const { return State_; }
    bool InBase64() const { return State_.InBase64; }
    const std::array<std::uint8_t, 4>& Group() const { return State_.Group; }
    std::int32_t CharCount() const { return State_.CharCount; }
    std::int32_t ByteCount() const { return State_.ByteCount; }
    std::uint8_t HighByte() const { return State_.HighByte; }
    std::int32_t GroupFill() const { return State_.GroupFill; }
    bool GroupFlushed() const { return State_.GroupFlushed; }
    char16_t Pending() const { return Pending_; }

private:
    TUtf7ReadState State_;
    char16_t Pending_ = 0;
};

class TUTF7Writer : public TCharWriter {
public:
    TUTF7Writer();
    // Flushes while the stream is still attached. A stream's failure there
    // is swallowed, since it cannot leave a destructor; whoever needs to see
    // it calls Flush first.
    ~TUTF7Writer() override;

    std::unique_ptr<TCharRWBase> Create() const override;
    TCharRWKind Kind() const override { return TCharRWKind::Utf7; }
    // Closes an open run with "-".
    void Flush() override;
    // One byte per stream call.
    void WriteChar(char16_t unit) override;

    const TUtf7WriteState& State() const { return State_; }
    bool InBase64() const { return State_.InBase64; }
    std::int32_t GroupCount() const { return State_.GroupCount; }
    const std::array<std::uint8_t, 3>& Group() const { return State_.Group; }

private:
    void WriteEach(const std::uint8_t* bytes, std::size_t count);

    TUtf7WriteState State_;
};

}  // namespace wrenfold
