#pragma once

// What the fuzz targets share: the library loaded once per process, the
// input taken apart byte by byte, and a check that stops the run with a
// message, so that libFuzzer keeps the input that broke it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cpu/instruction_sets.h"

namespace wrenfold::fuzz {

// Loads the library's sections on first use and keeps them for the
// process: a load and unload per input would cost more than the input.
void EnsureLoaded();

// The charset key at `index` modulo the number of registered keys.
const std::string& CharsetKeyAt(std::uint8_t index);

// The instruction set at `index` modulo the number of those the processor
// has (cpu::SupportedInstructionSets): a target that reaches a kernel runs
// it in the form its input picks, under a cpu::TScopedInstructionSet, so
// that every form is fuzzed.
cpu::TInstructionSet InstructionSetAt(std::uint8_t index);

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : Data_(data), Size_(size) {}

    std::uint8_t Byte() { return Pos_ < Size_ ? Data_[Pos_++] : 0; }
    std::uint16_t Unit() {
        const std::uint8_t low = Byte();
        return static_cast<std::uint16_t>(low | (Byte() << 8));
    }
    bool Empty() const { return Pos_ >= Size_; }
    std::string_view Rest() {
        std::string_view rest(reinterpret_cast<const char*>(Data_) + Pos_, Size_ - Pos_);
        Pos_ = Size_;
        return rest;
    }
    // At most `count` bytes.
    std::string_view Take(std::size_t count) {
        if (count > Size_ - Pos_) count = Size_ - Pos_;
        std::string_view part(reinterpret_cast<const char*>(Data_) + Pos_, count);
        Pos_ += count;
        return part;
    }

private:
    const std::uint8_t* Data_;
    std::size_t Size_;
    std::size_t Pos_ = 0;
};

[[noreturn]] inline void Fail(const char* file, int line, const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, what, detail.c_str());
    std::abort();
}

std::string Hex(std::string_view bytes);
std::string HexUnits(std::u16string_view units);

}  // namespace wrenfold::fuzz

#define FUZZ_CHECK(condition, detail)                                                     \
    do {                                                                                  \
        if (!(condition)) ::wrenfold::fuzz::Fail(__FILE__, __LINE__, #condition, detail); \
    } while (false)
