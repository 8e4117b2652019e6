#pragma once

// A stretch of the raw input, [begin, end), copied out as the input
// streams past, in constant memory: the last kKept bytes fed are kept, and
// bytes go out once they are far enough behind the reader that no entity's
// end can fall before them (the reader holds back at most a line that may
// be a boundary, kMaxWholeLine bytes, and a line break).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "mime/message/reader.h"

namespace wrenfold::mime_tool {

class TRawCopy {
public:
    using TSink = std::function<void(std::span<const std::uint8_t>)>;
    // Room for a block fed and the margin behind it.
    static constexpr std::size_t kKept = 256 * 1024;
    static constexpr std::int64_t kMargin = 4 * 1024;
    static_assert(kMargin > static_cast<std::int64_t>(mime::TMessageReader::kMaxWholeLine) + 4);

    TRawCopy() : Ring_(kKept) {}

    // A block before the reader is fed it, at `offset` in the input; at
    // most kKept - kMargin bytes.
    void Fed(std::span<const std::uint8_t> block, std::int64_t offset);
    // While the reader is fed: the copy begins at `begin`, no further back
    // than the block fed and the margin.
    void Start(std::int64_t begin, TSink sink);
    // After the reader was fed: what is far enough behind goes out.
    void Settle();
    // The copy ends at `end`: the rest goes out. False when some of the
    // stretch had gone from the ring (which the reader's bounds rule out).
    bool Stop(std::int64_t end);
    bool Active() const { return Active_; }

private:
    void CopyTo(std::int64_t end);

    std::vector<std::uint8_t> Ring_;
    std::int64_t Fed_ = 0;  // the input's bytes fed so far
    std::int64_t Next_ = 0;
    bool Active_ = false;
    bool Lost_ = false;
    TSink Sink_;
};

}  // namespace wrenfold::mime_tool
