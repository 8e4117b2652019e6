#pragma once

// Conversion of whole buffers and streams from one registered charset to
// another, with exactly the bytes, failures and offsets that a reader and a
// writer from the registry give one code unit at a time, the way
// wrenfold-conv drives them: AtEnd before every ReadChar, a 0 from the UTF-7
// reader passed over, a code unit the writer cannot encode (CanEncode False,
// character references off) reported instead of dropped, and the writer's
// Flush left to the caller. Every registered pair runs in loops over the
// codecs' own step functions, without a virtual call per code unit; a codec
// of any other class runs through its objects. Single-byte charsets to and
// from UTF-16LE, and UTF-8 to and from UTF-16LE, also take whole blocks in
// which no read can fail through the kernels of bulk/kernels/.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/stream.h"
#include "charset/standard.h"

namespace wrenfold {

struct TConversionFailure {
    enum class TKind : std::uint8_t { Undecodable, Unencodable };

    TKind Kind = TKind::Undecodable;
    // Where the failing read began, counted from 0 in the input.
    std::int64_t Offset = 0;
    // Undecodable: the message of the reader's exception, empty where the
    // single-byte readers raise it; and the first byte that read consumed.
    std::string Message;
    std::uint8_t Byte = 0;
    // Unencodable: the code unit that the read produced; for the standard
    // charsets, the code point, so a pair is one code point above U+FFFF.
    char32_t Unit = 0;
};

// What wrenfold-conv reports after "byte OFFSET: ": the reader's message;
// "byte 0xHH has no character in KEY" where that is empty; "cannot encode
// U+XXXX" (four to six digits) for a code unit the writer cannot encode.
std::string FailureText(const TConversionFailure& failure, std::string_view fromKey);

enum class TBulkStatus : std::uint8_t {
    Done,        // all the input taken; with `last`, the input is finished
    OutputFull,  // call again with the rest of the input and more room
    Failed,      // see Failure(); call again with the rest to go on after it
};

// The failures of one input, by kind.
struct TFailureCounts {
    std::int64_t Undecodable = 0;
    std::int64_t Unencodable = 0;
};

struct TBulkStep {
    std::size_t Consumed = 0;  // input bytes taken, held-back ones included
    std::size_t Produced = 0;  // output bytes written
    TBulkStatus Status = TBulkStatus::Done;
};

class TBulkConverter {
public:
    // Output room that always lets a call make progress.
    static constexpr std::size_t kMinOutput = 64;

    // Names matched as the registry makes keys. Raises wrenfold::Exception,
    // saying what to do, when either is not a charset of the family or the
    // library is not initialized.
    static std::unique_ptr<TBulkConverter> Create(std::string_view from, std::string_view to,
                                                  TCharsetFamily family = TCharsetFamily::System);
    ~TBulkConverter();
    TBulkConverter(const TBulkConverter&) = delete;
    TBulkConverter& operator=(const TBulkConverter&) = delete;

    // The writer's UseCharRefs: a unit it cannot encode is written as a
    // character reference instead of failing.
    bool UseCharRefs() const;
    void SetUseCharRefs(bool useCharRefs);

    // A new input: the reader's state starts afresh and offsets count from
    // 0 again. The writer's state carries on, as one writer serves every
    // input.
    void BeginInput();

    // Converts from the front of `input` into `output`. The input may come
    // in pieces of any size: a read that a piece cuts short is held back
    // until the next one, or, with `last`, fails as the reader fails at the
    // end of its stream. Call with `last` (and any input, also none) once
    // at the end of each input. Only the first Produced bytes of `output`
    // are the result: the bytes after them may have been used as scratch.
    TBulkStep Convert(std::span<const std::uint8_t> input, std::span<std::uint8_t> output, bool last);

    // The failure of the last call that returned Failed.
    const TConversionFailure& Failure() const;

    // Convert returns Failed for the first `returned` failures of each
    // input only, and goes on after every later one by itself, as a call
    // with the rest would: a caller that reports the first few failures and
    // counts the others pays a read for each of those, not a call. Every
    // failure by default.
    void SetFailuresReturned(std::uint64_t returned);
    // Every failure of the input since BeginInput, returned or gone on
    // after.
    TFailureCounts FailureCounts() const;
    // The offset of the next input byte, held-back ones counted.
    std::int64_t InputOffset() const;

    // The writer's Flush: a UTF-7 run still open is closed. The bytes
    // written; `output` needs kMinOutput bytes of room.
    std::size_t Flush(std::span<std::uint8_t> output);

    // Called with each failure; true goes on after it, false stops.
    using TFailureHandler = std::function<bool(const TConversionFailure&)>;

    // One whole input from `input`, read in blocks until it delivers no
    // byte, written to `output` in blocks; output converted before a
    // failure is written before the handler hears of it. Does not Flush.
    // False when a failure stopped it, or an output that took fewer bytes
    // than it was given.
    bool ConvertStream(TStream& input, TStream& output, const TFailureHandler& onFailure);

    class TImpl;

private:
    explicit TBulkConverter(std::unique_ptr<TImpl> impl);
    std::unique_ptr<TImpl> Impl_;
};

struct TBulkOptions {
    bool UseCharRefs = false;
    // Report every failure and go on after it, as wrenfold-conv -c does.
    bool KeepGoing = false;
    TCharsetFamily Family = TCharsetFamily::System;
};

struct TBulkResult {
    // True in every result returned: an unknown name raises, as Create
    // does. Kept for programs that test it.
    bool Known = false;
    // Everything converted, the writer flushed at the end (also after a
    // failure).
    std::string Output;
    // The first failure, or with KeepGoing every one, in input order.
    std::vector<TConversionFailure> Failures;
};

// The whole buffer as one input; raises as TBulkConverter::Create does.
TBulkResult ConvertBuffer(std::string_view from, std::string_view to, std::span<const std::uint8_t> input,
                          const TBulkOptions& options = {});
TBulkResult ConvertBuffer(std::string_view from, std::string_view to, std::string_view input,
                          const TBulkOptions& options = {});
// The whole buffer as one new input through `converter`, with its
// UseCharRefs as set, and Flush at the end: what a converter made afresh
// gives, as the registry's writers hold nothing after a Flush. For callers
// that convert many buffers of one pair, whose tables are then made once.
TBulkResult ConvertBuffer(TBulkConverter& converter, std::span<const std::uint8_t> input, bool keepGoing);

}  // namespace wrenfold
