#pragma once

// A streaming reader of mail messages (RFC 5322, MIME of RFC 2045 and 2046)
// and of mboxes: bytes in, in pieces of any size, events out (events.h).
// Memory stays within fixed bounds whatever the size of a message or of a
// mailbox: nothing holds a body, a line of a body, or a message. Lenient
// where mail needs it, as Python's email package and GMime are, and never
// silent: every fault is reported with its offset and reading goes on.
//
// The bounds: a header field (its folded lines together) up to
// MaxFieldBytes, the rest left out and reported; containers (multiparts,
// messages in parts) nested up to MaxDepth deep, a deeper one read as a
// leaf and reported; a line held whole only while it may be a boundary or
// a "From " line, up to kMaxWholeLine bytes. Within them the reader holds
// its buffers (about 120 KiB) and, for each entity open around the one
// being read, what its header said: its parameters, filename and envelope,
// each from one field, so at most about 8 * MaxFieldBytes an entity (their
// text decoded may be three times the bytes). A message built to reach
// that, a hundred levels of 64 KiB fields, makes some 50 MiB; real mail
// keeps a few kilobytes an entity.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "mime/message/events.h"

namespace wrenfold::mime {

struct TReaderOptions {
    // Messages one after the other, each after a "From " line; a line
    // ">From " (or ">>From ", ...) in one loses its first ">" (mboxrd).
    bool Mbox = false;
    // The charset of raw 8-bit text that is not UTF-8, by its label.
    std::string Fallback = "windows-1252";
    int MaxDepth = 100;
    std::size_t MaxFieldBytes = 64 * 1024;
};

class TMessageReader {
public:
    // Longer lines are neither boundaries nor "From " lines.
    static constexpr std::size_t kMaxWholeLine = 1000;

    // Raises wrenfold::Exception before the library is initialized.
    explicit TMessageReader(TMessageEvents& events, TReaderOptions options = {});
    ~TMessageReader();
    TMessageReader(const TMessageReader&) = delete;
    TMessageReader& operator=(const TMessageReader&) = delete;

    void Feed(std::span<const std::uint8_t> bytes);
    void Feed(std::string_view bytes);
    // The end of the input: what is open ends, and the last message. The
    // reader then reads a new input (offsets from 0 again).
    void Finish();

    // The bytes the reader's buffers hold now.
    std::size_t MemoryInUse() const;

    class TImpl;

private:
    std::unique_ptr<TImpl> Impl_;
};

}  // namespace wrenfold::mime
