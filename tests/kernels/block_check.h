#pragma once

// The check of a block kernel (charset/bulk/kernels/kernel_support.h) in
// one form against the reads of a reference written in the test: on clean
// input of every length up to 300, with each item of the suite at each of
// 161 places, and into every output room up to 400 bytes. The form stops at
// a read's end with every read before it taken, writes what those reads
// write and nothing past its room, takes nothing of the clean text after
// its input; and with room to spare it leaves at most its slack of the
// reads that it must take.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "charset/bulk/kernels/kernel_support.h"

namespace wrenfold::kernel_tests {

using TBlockKernel =
    std::function<bulk_kernels::TAdvance(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::uint8_t*)>;

struct TBlockForm {
    std::string Name;
    TBlockKernel Kernel;
    // Bytes of clean input that the form may leave at the end: its block
    // and the bytes it looks at past a block.
    std::size_t Slack;
};

// One read of the reference: where it ends and what it writes; a read that
// fails ends the list.
struct TRead {
    std::size_t End;
    std::string Out;
    // Whether a vector form must take it: false for a read that only a
    // lenient reading gives, which the vector forms leave to the scalar one.
    bool Plain;
};

struct TBlockSuite {
    std::function<std::vector<TRead>(const std::vector<std::uint8_t>&)> Reference;
    // Clean input of a length, and items to put at each place of it.
    std::function<std::vector<std::uint8_t>(std::size_t, std::mt19937&)> Clean;
    std::vector<std::vector<std::uint8_t>> Items;
    std::size_t OutPerIn;  // output room that is always enough, per input byte
};

void CheckBlockForm(const TBlockForm& form, const TBlockSuite& suite);

// A form of the kernel of the cases' pair (testing_support::KernelCases)
// on the text of each case, with each item at each of 41 places: it stops
// at a read boundary before any failure, what it wrote up to there is what
// the classes write for the bytes it took, and on clean text it takes all
// but its slack at the end.
// `kernelOf` gives the form for a case's pair, or null for a case that is
// not of the kernel.
void CheckStopsBeforeItems(const std::string& name, std::size_t slack,
                           const std::function<TBlockKernel(const std::string& from, const std::string& to)>& kernelOf);

}  // namespace wrenfold::kernel_tests
