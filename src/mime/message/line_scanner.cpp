#include "mime/message/line_scanner.h"

#include <cstring>

namespace wrenfold::mime {

namespace {

constexpr std::uint8_t kCr = '\r';

const std::uint8_t* LastLineBreak(const std::uint8_t* begin, const std::uint8_t* end) {
    while (end > begin) {
        if (*--end == '\n') return end;
    }
    return nullptr;
}

// Where a line that a stop begins may first begin: no line before this one
// does. A stop's byte begins the line, but for "From " (the stop 'F' of an
// mbox, whose other lines beginning with F a run may hold) the space after
// it, which base64 never has, is looked for.
const std::uint8_t* FirstPossibleStop(const std::uint8_t* p, const std::uint8_t* end, std::string_view stops) {
    const std::uint8_t* first = end;
    for (const char stop : stops) {
        const int look = stop == 'F' ? ' ' : static_cast<unsigned char>(stop);
        const auto* found = static_cast<const std::uint8_t*>(std::memchr(p, look, static_cast<std::size_t>(first - p)));
        if (found != nullptr) first = stop == 'F' ? (found - p > 4 ? found - 4 : p) : found;
    }
    return first;
}

}  // namespace

TLineScanner::TLineScanner(TLineSink& sink, std::size_t maxWholeLine) : Sink_(sink), MaxWholeLine_(maxWholeLine) {}

void TLineScanner::Emit(const std::uint8_t* begin, const std::uint8_t* end, std::int64_t offset) {
    if (begin == end) return;
    if (WantWhole_) {
        const std::size_t room = MaxWholeLine_ - Whole_.size();
        const std::size_t count = static_cast<std::size_t>(end - begin);
        if (count <= room) {
            Whole_.append(reinterpret_cast<const char*>(begin), count);
            return;
        }
        // Too long to be what the sink looks for: the rest comes as it is.
        WantWhole_ = false;
        if (!Whole_.empty()) Sink_.Content(Whole_, LineAt_);
        Whole_.clear();
    }
    Sink_.Content({reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)}, offset);
}

void TLineScanner::EndLine(std::string_view eol, std::int64_t offset) {
    if (WantWhole_) {
        Sink_.WholeLine(Whole_, eol, LineAt_);
        Whole_.clear();
        WantWhole_ = false;
    } else {
        Sink_.LineEnd(eol, offset);
    }
    AtLineStart_ = true;
}

// The end of the run of whole lines from `p`, a line's start: every line
// before the last whole one that a line follows that no stop begins (the
// last one's end is the sink's to hold, as what follows may be a boundary);
// `p` for none. Where no stop can begin a line the line breaks are not
// looked for one by one, only the last two.
const std::uint8_t* TLineScanner::RunEnd(const std::uint8_t* p, const std::uint8_t* end, std::string_view stops) const {
    bool stop[256] = {};
    for (const char c : stops) stop[static_cast<unsigned char>(c)] = true;
    if (stop[*p]) return p;
    const std::uint8_t* before = nullptr;  // the line break before the last one found
    const std::uint8_t* last = nullptr;
    const std::uint8_t* q = p;
    if (const std::uint8_t* clear = FirstPossibleStop(p, end, stops); clear > p) {
        last = LastLineBreak(p, clear);
        if (last != nullptr) {
            before = LastLineBreak(p, last);
            q = last + 1;
            if (q < end && q >= clear && stop[*q]) return before == nullptr ? p : before + 1;
        }
    }
    while (q < end) {
        const auto* nl = static_cast<const std::uint8_t*>(std::memchr(q, '\n', static_cast<std::size_t>(end - q)));
        if (nl == nullptr) break;
        before = last;
        last = nl;
        if (nl + 1 < end && stop[nl[1]]) break;
        q = nl + 1;
    }
    return before == nullptr ? p : before + 1;
}

void TLineScanner::Feed(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* const start = bytes.data();
    const std::uint8_t* const end = start + bytes.size();
    const auto at = [&](const std::uint8_t* p) { return Offset_ + (p - start); };
    const std::uint8_t* p = start;
    while (p < end) {
        if (HeldCr_) {
            HeldCr_ = false;
            if (*p == '\n') {
                EndLine("\r\n", CrAt_);
                ++p;
                continue;
            }
            Emit(&kCr, &kCr + 1, CrAt_);
        }
        if (AtLineStart_) {
            std::string_view stops;
            if (Sink_.TakesRuns(stops)) {
                const std::uint8_t* run = RunEnd(p, end, stops);
                if (run > p) {
                    Sink_.Lines({reinterpret_cast<const char*>(p), static_cast<std::size_t>(run - p)}, at(p));
                    p = run;
                    continue;
                }
            }
            AtLineStart_ = false;
            LineAt_ = at(p);
            WantWhole_ = Sink_.WantWholeLine(*p);
        }
        const auto* nl = static_cast<const std::uint8_t*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const std::uint8_t* stop = nl != nullptr ? nl : end;
        const bool cr = stop > p && stop[-1] == '\r';
        Emit(p, cr ? stop - 1 : stop, at(p));
        if (nl == nullptr) {
            if (cr) {
                HeldCr_ = true;
                CrAt_ = at(stop - 1);
            }
            break;
        }
        EndLine(cr ? "\r\n" : "\n", at(cr ? nl - 1 : nl));
        p = nl + 1;
    }
    Offset_ += static_cast<std::int64_t>(bytes.size());
}

void TLineScanner::Finish() {
    if (HeldCr_) {
        HeldCr_ = false;
        Emit(&kCr, &kCr + 1, CrAt_);
    }
    if (!AtLineStart_ && WantWhole_) Sink_.WholeLine(Whole_, {}, LineAt_);
    Whole_.clear();
    WantWhole_ = false;
    AtLineStart_ = true;
    Offset_ = 0;
}

}  // namespace wrenfold::mime
