#include "output.h"

#include <algorithm>
#include <cstring>

#include "messages.h"

namespace wrenfold::mime_tool {

bool TOutput::Write(std::span<const std::uint8_t> data) {
    while (!data.empty()) {
        const auto piece = static_cast<std::int32_t>(std::min<std::size_t>(data.size(), tools::kBlockSize));
        if (Stream_.Write(data.data(), piece) != piece) return false;
        data = data.subspan(static_cast<std::size_t>(piece));
    }
    return true;
}

bool TOutput::Finish() {
    if (Stream_.Flush()) return true;
    if (!Stream_.ReaderGone()) {
        tools::Complain(std::string("standard output: cannot write: ") + std::strerror(Stream_.WriteError()));
    }
    return false;
}

}  // namespace wrenfold::mime_tool
