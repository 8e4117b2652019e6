#pragma once

// What the mail kernels share: where one stopped.

#include <cstdint>

namespace wrenfold::mime::kernels {

// The first byte not taken, and where the output ends.
struct TAdvance {
    const std::uint8_t* In;
    std::uint8_t* Out;
};

}  // namespace wrenfold::mime::kernels
