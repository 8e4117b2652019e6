#pragma once

// A leaf's body on its way out: raw bytes in runs, transfer-decoded, read
// in its charset when text is wanted, given to the events in pieces. Memory
// is a few fixed buffers whatever the body's size; every fault is placed in
// the input (exactly, through the runs' places; a charset's fault in a
// base64 or quoted-printable body at the start of its encoded line).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "mime/message/events.h"
#include "mime/message/field_value.h"
#include "mime/message/text_decoder.h"
#include "mime/message/transfer.h"

namespace wrenfold::mime {

// A fault at `offset` in the input; `bodyOffset` in the decoded body, or -1.
using TBodyFaultSink = std::function<void(std::int64_t offset, std::int64_t bodyOffset, std::string message)>;

class TBodyPipeline {
public:
    TBodyPipeline(TMessageEvents& events, TBodyFaultSink onFault);
    ~TBodyPipeline();
    TBodyPipeline(const TBodyPipeline&) = delete;
    TBodyPipeline& operator=(const TBodyPipeline&) = delete;

    // `entity` stays in place until End.
    void Begin(const TEntity& entity, TBodyWanted wanted, const TFallback& fallback);
    // The body's bytes as they stand, in order, at `offset` in the input.
    void Push(std::string_view bytes, std::int64_t offset);
    // A line of the body has ended (its line break pushed).
    void LineDone();
    // Whether LineDone is to be told of each line: a charset's faults in an
    // encoded text are placed at their lines.
    bool NeedsLines() const;
    // The decoded size (-1 when nothing was wanted).
    std::int64_t End();

    std::size_t MemoryInUse() const { return Run_.capacity() + Decoded_.capacity() + Text_.capacity(); }

private:
    struct TMark {
        std::int64_t Fed = 0;      // bytes fed to the decoder before the run
        std::int64_t Decoded = 0;  // bytes it had given before the run
        std::int64_t At = 0;       // the run's place in the input
    };

    void Flush();
    void Process(std::string_view raw, std::int64_t offset);
    void Deliver(const std::uint8_t* data, std::size_t size, bool last);
    const TMark& MarkFor(std::int64_t position, bool decoded) const;
    std::int64_t FedAt(std::int64_t fed) const;
    std::int64_t DecodedAt(std::int64_t decoded) const;

    TMessageEvents& Events_;
    TBodyFaultSink OnFault_;
    const TEntity* Entity_ = nullptr;
    TBodyWanted Wanted_ = TBodyWanted::None;
    std::unique_ptr<TTransferDecoder> Decoder_;
    std::unique_ptr<TTextDecoder> TextDecoder_;
    std::string Run_;
    std::int64_t RunAt_ = 0;
    std::string Decoded_;
    std::string Text_;
    std::array<TMark, 8> Marks_{};
    std::size_t MarkCount_ = 0;
    std::int64_t Fed_ = 0;
    std::int64_t DecodedSize_ = 0;
};

}  // namespace wrenfold::mime
