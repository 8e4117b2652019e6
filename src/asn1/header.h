#pragma once

// One element's identifier and length bytes, read from the front of a
// buffer that may hold fewer of them than the header needs.

#include <cstddef>
#include <cstdint>
#include <span>

#include "asn1/reader.h"

namespace wrenfold::asn1 {

// Identifier: 1 byte and at most 10 more for a 64-bit tag number; length:
// 1 byte and at most 8 more.
inline constexpr std::size_t kMaxHeaderLength = 20;

struct THeader {
    TAsn1Class Class = TAsn1Class::Universal;
    bool Constructed = false;
    std::uint64_t Tag = 0;
    std::uint32_t HeaderLength = 0;
    bool Indefinite = false;
    std::uint64_t Length = 0;
};

enum class THeaderStatus : std::uint8_t { Complete, NeedMore, Fault };

struct THeaderResult {
    THeaderStatus Status;
    const char* Fault = nullptr;  // why the bytes make no header, for Fault
};

THeaderResult ParseHeader(std::span<const std::uint8_t> bytes, THeader& header);

}  // namespace wrenfold::asn1
