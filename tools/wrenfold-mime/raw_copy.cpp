#include "raw_copy.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace wrenfold::mime_tool {

void TRawCopy::Fed(std::span<const std::uint8_t> block, std::int64_t offset) {
    Fed_ = offset;
    while (!block.empty()) {
        const std::size_t at = static_cast<std::size_t>(Fed_ % static_cast<std::int64_t>(Ring_.size()));
        const std::size_t n = std::min(block.size(), Ring_.size() - at);
        std::memcpy(Ring_.data() + at, block.data(), n);
        block = block.subspan(n);
        Fed_ += static_cast<std::int64_t>(n);
    }
}

void TRawCopy::Start(std::int64_t begin, TSink sink) {
    Sink_ = std::move(sink);
    Next_ = begin;
    Active_ = true;
    Lost_ = begin < Fed_ - static_cast<std::int64_t>(Ring_.size());
}

void TRawCopy::CopyTo(std::int64_t end) {
    const auto size = static_cast<std::int64_t>(Ring_.size());
    if (Next_ < Fed_ - size) {
        Lost_ = true;
        Next_ = Fed_ - size;
    }
    end = std::min(end, Fed_);
    while (Next_ < end) {
        const std::size_t at = static_cast<std::size_t>(Next_ % size);
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::int64_t>(end - Next_, size - static_cast<std::int64_t>(at)));
        Sink_({Ring_.data() + at, n});
        Next_ += static_cast<std::int64_t>(n);
    }
}

void TRawCopy::Settle() {
    if (Active_) CopyTo(Fed_ - kMargin);
}

bool TRawCopy::Stop(std::int64_t end) {
    if (!Active_) return true;
    if (end < Next_) Lost_ = true;
    CopyTo(end);
    Active_ = false;
    Sink_ = nullptr;
    return !Lost_;
}

}  // namespace wrenfold::mime_tool
