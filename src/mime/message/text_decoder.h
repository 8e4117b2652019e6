#pragma once

// Text in a message's charset as UTF-8, fed in pieces of any size. Bytes
// that the charset cannot read become U+FFFD and are reported, so that what
// can be read is never lost with them. Text without a charset one can use
// (none named, "unknown-8bit") is a guess: UTF-8 as long as it is UTF-8,
// then, from the first bytes that are not, the fallback charset.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "mime/message/charsets.h"

namespace wrenfold {
class TBulkConverter;
}

namespace wrenfold::mime {

// A fault at `offset`, counted from 0 in the bytes fed.
using TTextFaultSink = std::function<void(std::int64_t offset, std::string message)>;

class TTextDecoder {
public:
    // `choice` Known reads in its key; Guess and Unknown read as a guess,
    // falling back to `fallbackKey` (none: every byte that is not UTF-8 is
    // U+FFFD). `fallbackName` is how faults name the fallback.
    TTextDecoder(const TCharsetChoice& choice, std::optional<std::string> fallbackKey, std::string fallbackName,
                 TTextFaultSink onFault);
    ~TTextDecoder();
    TTextDecoder(const TTextDecoder&) = delete;
    TTextDecoder& operator=(const TTextDecoder&) = delete;

    // Appends the UTF-8 of `input` to `out`; `last` ends the text (a
    // sequence it cuts short is a fault). At most 3 bytes are held back
    // between calls, and `out` grows by at most 3 bytes per byte fed plus 12.
    void Update(std::span<const std::uint8_t> input, bool last, std::string& out);

private:
    void Guess(std::span<const std::uint8_t> input, bool last, std::string& out);
    bool TakeHeld(std::span<const std::uint8_t>& input, bool last, std::int64_t& at, std::string& out);
    std::size_t ValidPrefix(std::span<const std::uint8_t> input, bool last, bool& invalid) const;
    bool TurnToFallback(std::int64_t at);
    void Replace(std::int64_t at, std::uint8_t first, std::string& out);
    void Convert(std::span<const std::uint8_t> input, bool last, std::string& out);
    bool TakeMark(std::span<const std::uint8_t>& input, bool last, std::string& out);

    std::unique_ptr<TBulkConverter> Converter_;  // Known, or the fallback once a guess turned to it
    std::string Key_;
    std::optional<std::string> FallbackKey_;
    std::string FallbackName_;
    TTextFaultSink OnFault_;
    bool Guessing_ = false;  // still reading UTF-8 as a guess
    bool Marking_ = false;   // UTF-16 whose first two bytes may be a mark
    std::uint8_t Held_[4] = {};
    std::size_t HeldCount_ = 0;
    std::int64_t HeldAt_ = 0;
    std::int64_t Offset_ = 0;     // bytes fed before this call's input
    std::int64_t Converted_ = 0;  // where the converter's input began
};

// The whole text at once.
std::string DecodeText(std::span<const std::uint8_t> bytes, const TCharsetChoice& choice,
                       const std::optional<std::string>& fallbackKey, const std::string& fallbackName,
                       const TTextFaultSink& onFault);

}  // namespace wrenfold::mime
