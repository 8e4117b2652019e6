#pragma once

// Mail's input taken apart into lines (ended by LF or CRLF; a CR alone is
// data), fed in pieces of any size. A line goes to its sink as it comes,
// without being held, unless the sink asks for it whole when its first
// byte shows it might be a boundary or an mbox "From " line; then it is
// held up to a limit, so memory stays bounded whatever the lines' length.
// Where the sink takes them so (a body's lines), the lines that none of
// those could follow come as one run, their line breaks in it: most of a
// mailbox is such lines, and a call a line would cost more than reading
// them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace wrenfold::mime {

class TLineSink {
public:
    virtual ~TLineSink() = default;
    // A line begins with `first`: true to have it in one WholeLine call.
    virtual bool WantWholeLine(std::uint8_t first) = 0;
    // A line asked for whole, without its end (`eol` is "\n", "\r\n", or
    // empty for a last line without one).
    virtual void WholeLine(std::string_view content, std::string_view eol, std::int64_t offset) = 0;
    // A piece of any other line (or of one too long to give whole), and
    // its end; a last line without an end has no LineEnd.
    virtual void Content(std::string_view bytes, std::int64_t offset) = 0;
    virtual void LineEnd(std::string_view eol, std::int64_t offset) = 0;
    // Whether the sink now takes whole lines as one run (its state the same
    // after each of them), and the first bytes of the lines it would ask
    // for whole, which end a run.
    virtual bool TakesRuns(std::string_view& stops) = 0;
    // Whole lines, their ends in them, at a line's start; what follows
    // them begins a line.
    virtual void Lines(std::string_view bytes, std::int64_t offset) = 0;
};

class TLineScanner {
public:
    // Lines asked for whole are held up to `maxWholeLine` bytes; a longer
    // one comes as content.
    TLineScanner(TLineSink& sink, std::size_t maxWholeLine);

    void Feed(std::span<const std::uint8_t> bytes);
    // The end of the input: a last line without its end is given. The
    // scanner starts afresh afterwards (offsets from 0 again).
    void Finish();

    std::int64_t Offset() const { return Offset_; }
    std::size_t MemoryInUse() const { return Whole_.capacity(); }

private:
    void Emit(const std::uint8_t* begin, const std::uint8_t* end, std::int64_t offset);
    const std::uint8_t* RunEnd(const std::uint8_t* p, const std::uint8_t* end, std::string_view stops) const;
    void EndLine(std::string_view eol, std::int64_t offset);

    TLineSink& Sink_;
    std::size_t MaxWholeLine_;
    std::string Whole_;
    bool WantWhole_ = false;
    bool AtLineStart_ = true;
    bool HeldCr_ = false;  // a CR that ended the last piece, which a LF may follow
    std::int64_t CrAt_ = 0;
    std::int64_t LineAt_ = 0;
    std::int64_t Offset_ = 0;
};

}  // namespace wrenfold::mime
