#pragma once

// wrenfold-mime's standard output, gathered in blocks as wrenfold-conv
// gathers its own; a refusal is remembered, with whether the reader had
// gone.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "block_streams.h"

namespace wrenfold::mime_tool {

class TOutput {
public:
    TOutput() : Stream_(stdout) {}

    bool Write(std::span<const std::uint8_t> data);
    bool Write(const std::string& text) {
        return Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    // What is written so far to the system, before a message goes out.
    void Flush() { Stream_.Flush(); }
    // False, after the message unless the reader has gone, when anything
    // was refused.
    bool Finish();

private:
    tools::TBlockOutputStream Stream_;
};

}  // namespace wrenfold::mime_tool
