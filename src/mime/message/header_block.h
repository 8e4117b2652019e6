#pragma once

// A header block (RFC 5322 section 2.2, with the obsolete syntax of section
// 4 tolerated) read line by line into fields: folded lines unfolded, each
// field bounded in size, a "From " envelope line before the header taken
// apart. The header ends at an empty line, or at a line that is no field,
// which is then the body's first (as Python and GMime read it).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wrenfold::mime {

class THeaderBlock;

class THeaderSink {
public:
    virtual ~THeaderSink() = default;
    // A whole field: its name, and its value unfolded, at `valueAt` in the
    // block's field (see THeaderBlock::InputOffset).
    virtual void FieldRead(std::string_view name, std::string_view value, std::size_t valueAt,
                           const THeaderBlock& block) = 0;
    virtual void EnvelopeRead(std::string_view envelope) = 0;
    virtual void HeaderFault(std::int64_t offset, std::string message) = 0;
};

class THeaderBlock {
public:
    THeaderBlock(THeaderSink& sink, std::size_t maxFieldBytes);

    // A new header at `offset`.
    void Begin(std::int64_t offset);

    // A piece of a line: the bytes taken. Fewer than given when the line is
    // no field: the header has ended, and Carried() with the rest of the
    // piece is the body's first line.
    std::size_t Content(std::string_view bytes, std::int64_t offset);
    enum class TLineEnd : std::uint8_t { InHeader, EmptyLine, NotAField };
    // NotAField: the header ended before this line, whose bytes Carried()
    // holds; the line end is the body's.
    TLineEnd LineEnd();
    // The header ends without an empty line (a boundary, the input's end):
    // NotAField when its last line was no field and is the body's.
    TLineEnd Finish();

    std::string_view Carried() const { return Carried_; }
    std::int64_t CarriedAt() const { return LineAt_; }
    // Where a byte of the current field is in the input.
    std::int64_t InputOffset(std::size_t at) const;
    std::size_t MemoryInUse() const { return Field_.capacity() + Carried_.capacity() + LineStarts_.capacity() * 16; }

private:
    enum class TLine : std::uint8_t { Start, Name, NameSpace, Value, Skip, Envelope, Ended };

    void StartLine(char first, std::int64_t offset);
    std::size_t ScanName(std::string_view bytes);
    void Append(std::string_view bytes);
    void EndField();
    void NotAField();
    bool IsFromLine() const;
    void FromLine();

    THeaderSink& Sink_;
    std::size_t MaxFieldBytes_;
    TLine Line_ = TLine::Start;
    bool FirstLine_ = true;
    bool HaveField_ = false;  // a field whose name and colon have been read
    std::string Field_;       // the field so far, its lines joined without their ends
    std::size_t NameEnd_ = 0;
    std::size_t Colon_ = 0;
    bool Truncated_ = false;
    std::int64_t FieldAt_ = 0;
    std::int64_t LineAt_ = 0;
    // Where each line of the field began: in Field_, and in the input.
    std::vector<std::pair<std::size_t, std::int64_t>> LineStarts_;
    std::string Carried_;
};

}  // namespace wrenfold::mime
