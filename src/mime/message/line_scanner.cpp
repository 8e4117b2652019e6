#include "mime/message/line_scanner.h"

#include <cstring>

namespace wrenfold::mime {

namespace {

constexpr std::uint8_t kCr = '\r';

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
