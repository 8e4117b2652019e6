#pragma once

// Standard input (or a TEXT) as header's commands take it, a piece at a
// time in constant memory: with -d as header fields, a line and the lines
// after it that begin with white space (folded, RFC 5322 section 2.2.3);
// otherwise as lines, each a text of its own. A field or line longer than
// kMaxHeld comes in pieces: a field's cut before white space where it has
// some, so that no encoded word is cut; a line's between UTF-8 sequences.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace wrenfold::mime_tool {

class THeaderLines {
public:
    static constexpr std::size_t kMaxHeld = 64 * 1024;

    // A piece of a field or line: its bytes as they stand (a field's folds
    // in it, no line break at its end), where it begins in the input, and
    // whether it is the field's or line's last.
    using TPieceSink = std::function<void(std::string_view bytes, std::int64_t offset, bool last)>;

    THeaderLines(bool fields, TPieceSink sink) : Fields_(fields), Sink_(std::move(sink)) {}

    void Feed(std::string_view bytes);
    // The end of the input; the next input starts afresh.
    void Finish();

private:
    void Emit(bool last);
    void Cut();
    std::size_t CutPoint() const;

    bool Fields_;
    TPieceSink Sink_;
    std::string Held_;
    std::int64_t HeldAt_ = 0;
    std::int64_t Offset_ = 0;
    bool LineStart_ = true;  // the next byte begins a line
    bool Open_ = false;      // a field or line has begun
};

}  // namespace wrenfold::mime_tool
