#pragma once

// The one interface of the mail encodings. Every encoder and decoder takes
// its input in pieces of any size and writes each piece's output into room
// that the caller provides, so memory stays constant whatever the length:
//
//   static std::size_t MaxOutput(std::size_t count);  room for an Update of
//                                                     `count` bytes
//   static constexpr std::size_t kFinishRoom;         room for Finish
//   std::size_t Update(std::span<const std::uint8_t> input, std::uint8_t* output);
//   std::size_t Finish(std::uint8_t* output);         the end of an input;
//                                                     the next starts afresh
//   const TFaults& Faults() const;                    an encoder's stay empty
//
// Update and Finish give the bytes they wrote. TCoder holds the same calls
// behind virtual ones, for a caller that picks the coder as it runs;
// RunWhole and DecodeWhole run a coder over one whole buffer.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mime/fault.h"

namespace wrenfold::mime {

template <class T>
concept Coder = requires(T& coder, const T& held, std::span<const std::uint8_t> input, std::uint8_t* output,
                         std::size_t count) {
    { T::MaxOutput(count) } -> std::same_as<std::size_t>;
    { T::kFinishRoom } -> std::convertible_to<std::size_t>;
    { coder.Update(input, output) } -> std::same_as<std::size_t>;
    { coder.Finish(output) } -> std::same_as<std::size_t>;
    { held.Faults() } -> std::same_as<const TFaults&>;
};

class TCoder {
public:
    virtual ~TCoder() = default;
    virtual std::size_t MaxOutput(std::size_t count) const = 0;
    virtual std::size_t FinishRoom() const = 0;
    virtual std::size_t Update(std::span<const std::uint8_t> input, std::uint8_t* output) = 0;
    virtual std::size_t Finish(std::uint8_t* output) = 0;
    virtual const TFaults& Faults() const = 0;
};

template <Coder T>
class TCoderOf final : public TCoder {
public:
    template <class... Args>
    explicit TCoderOf(Args&&... args) : Coder_(std::forward<Args>(args)...) {}

    std::size_t MaxOutput(std::size_t count) const override { return T::MaxOutput(count); }
    std::size_t FinishRoom() const override { return T::kFinishRoom; }
    std::size_t Update(std::span<const std::uint8_t> input, std::uint8_t* output) override {
        return Coder_.Update(input, output);
    }
    std::size_t Finish(std::uint8_t* output) override { return Coder_.Finish(output); }
    const TFaults& Faults() const override { return Coder_.Faults(); }

private:
    T Coder_;
};

// A coder with output room of its own: each call gives the output it made,
// good until the next call. The room fits the largest piece seen so far.
class TBlockCoder {
public:
    TBlockCoder(std::unique_ptr<TCoder> coder, std::size_t block);

    std::span<const std::uint8_t> Update(std::span<const std::uint8_t> input);
    std::span<const std::uint8_t> Finish();
    const TFaults& Faults() const { return Coder_->Faults(); }

private:
    void Fit(std::size_t count);

    std::unique_ptr<TCoder> Coder_;
    std::vector<std::uint8_t> Room_;
};

inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The coder's output for `input` as one piece, and its end.
template <Coder T>
inline std::string RunWhole(T& coder, std::string_view input) {
    std::string out(T::MaxOutput(input.size()) + T::kFinishRoom, '\0');
    auto* o = reinterpret_cast<std::uint8_t*>(out.data());
    std::size_t n = coder.Update(AsBytes(input), o);
    n += coder.Finish(o + n);
    out.resize(n);
    return out;
}

// What a whole-buffer decode gives.
struct TDecodeResult {
    std::string Data;
    // False after a fault that ended decoding (Data then holds what came
    // before it).
    bool Ok = true;
    // The first fault, when there was one.
    TMimeFault Fault;
    bool HaveFault = false;
    // Every fault reported (after one that ended decoding, none more).
    std::int64_t FaultCount = 0;
};

template <Coder T>
inline TDecodeResult DecodeWhole(T& decoder, std::string_view text) {
    TDecodeResult result;
    result.Data = RunWhole(decoder, text);
    const TFaults& faults = decoder.Faults();
    result.Ok = !faults.Stopped();
    result.HaveFault = faults.Any();
    result.FaultCount = faults.Count();
    if (result.HaveFault) result.Fault = faults.First();
    return result;
}

// The encoders and decoders read the encoding tables that the library's
// load fills; before it, every table is zero and would decode garbage.
// Raises Exception when the tables are not filled.
void RequireEncodingTables();

}  // namespace wrenfold::mime
