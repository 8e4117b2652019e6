#include "header_lines.h"

namespace wrenfold::mime_tool {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string_view WithoutLineEnd(std::string_view bytes) {
    if (bytes.ends_with('\n')) bytes.remove_suffix(1);
    if (bytes.ends_with('\r')) bytes.remove_suffix(1);
    return bytes;
}

}  // namespace

void THeaderLines::Emit(bool last) {
    Sink_(last ? WithoutLineEnd(Held_) : std::string_view(Held_), HeldAt_, last);
    HeldAt_ += static_cast<std::int64_t>(Held_.size());
    Held_.clear();
    Open_ = !last;
}

// Where a piece of what is held ends: a field's before its last white
// space, a line's before a byte that begins a UTF-8 sequence.
std::size_t THeaderLines::CutPoint() const {
    std::size_t at = Held_.size();
    if (Fields_) {
        std::size_t space = Held_.find_last_of(" \t");
        while (space != std::string::npos && space > 0 && IsSpace(Held_[space - 1])) --space;
        if (space != std::string::npos && space > 0) return space;
        return at;
    }
    while (at > 0 && IsContinuation(Held_[at - 1]) && Held_.size() - at < 4) --at;
    // The lead byte's sequence goes with it, and a CR with the LF after it.
    if (at > 0 && Held_.size() - at < 4 && static_cast<unsigned char>(Held_[at - 1]) >= 0xC0) --at;
    if (at > 0 && Held_[at - 1] == '\r') --at;
    return at > 0 ? at : Held_.size();
}

void THeaderLines::Cut() {
    const std::size_t at = CutPoint();
    const std::string rest = Held_.substr(at);
    Held_.resize(at);
    Emit(false);
    Held_ = rest;
}

void THeaderLines::Feed(std::string_view bytes) {
    for (const char c : bytes) {
        if (LineStart_) {
            LineStart_ = false;
            const bool folded = Fields_ && Open_ && IsSpace(c);
            if (Open_ && !folded) Emit(true);
            if (!Open_) {
                Open_ = true;
                HeldAt_ = Offset_;
            }
        }
        Held_ += c;
        ++Offset_;
        if (c == '\n') {
            LineStart_ = true;
            if (!Fields_) Emit(true);
        } else if (Held_.size() >= kMaxHeld) {
            Cut();
        }
    }
}

void THeaderLines::Finish() {
    if (Open_) Emit(true);
    Held_.clear();
    Offset_ = 0;
    HeldAt_ = 0;
    LineStart_ = true;
    Open_ = false;
}

}  // namespace wrenfold::mime_tool
