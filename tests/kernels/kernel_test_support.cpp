#include "kernels/kernel_test_support.h"

namespace wrenfold::kernel_tests {

std::size_t RegisterBytes(cpu::TInstructionSet set) {
    switch (set) {
    case cpu::TInstructionSet::Scalar: return 0;
    case cpu::TInstructionSet::Sse2:
    case cpu::TInstructionSet::Ssse3: return 16;
    case cpu::TInstructionSet::Avx2: return 32;
    case cpu::TInstructionSet::Avx512: return 64;
    }
    return 0;
}

std::string Text(const std::uint8_t* from, const std::uint8_t* to) {
    return std::string(reinterpret_cast<const char*>(from), static_cast<std::size_t>(to - from));
}

std::string Repeat(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

std::string Repeat2(const std::string& text, std::size_t times) {
    std::string wide;
    for (const char c : text) wide += std::string{c, '\0'};
    return Repeat(wide, times);
}

::testing::AssertionResult TRoom::GuardsKept() const {
    for (std::size_t i = Room_; i < Bytes_.size(); ++i) {
        if (Bytes_[i] != kGuard) {
            return ::testing::AssertionFailure() << "written past the room of " << Room_ << " bytes, at byte " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

TPrefix::TPrefix(const std::string& bytes, const std::string& after) : Size_(bytes.size()) {
    Buffer_.assign(bytes.begin(), bytes.end());
    Buffer_.insert(Buffer_.end(), after.begin(), after.end());
    // A buffer of its own even when both are empty, so that Begin is a
    // pointer a form may be given.
    Buffer_.reserve(1);
}

}  // namespace wrenfold::kernel_tests
