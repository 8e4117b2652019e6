#pragma once

// Text for the block kernels' tests: code units of every length of UTF-8,
// edges and surrogates among them, or, in runs of text that kernels take by
// faster paths, only those below U+0800, or ASCII with a unit of two bytes
// now and then; and the bytes of a unit as UTF-16LE and as the system
// writes UTF-8 (one to three bytes a unit, surrogate halves one by one).

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace wrenfold::kernel_tests {

enum class TMix { Any, UpToTwoBytes, MostlyAscii };

std::uint16_t SomeUnit(std::mt19937& random, TMix mix);
// The mix of an input, by its length, so that every length meets each.
TMix MixFor(std::size_t length);

void PutUnit(std::vector<std::uint8_t>& out, std::uint16_t unit);
std::string UnitBytes(std::uint16_t unit);
std::string Utf8Of(std::uint16_t unit);

}  // namespace wrenfold::kernel_tests
