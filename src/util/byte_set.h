#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>

namespace wrenfold {

// A set of byte values 0 to 255, passed by value.
class ByteSet {
public:
    ByteSet() = default;
    ByteSet(std::initializer_list<char> members) {
        for (const char c : members) Bits_.set(static_cast<unsigned char>(c));
    }
    bool Contains(char c) const { return Bits_.test(static_cast<unsigned char>(c)); }
    void Include(char c) { Bits_.set(static_cast<unsigned char>(c)); }

private:
    std::bitset<256> Bits_;
};

}  // namespace wrenfold
