#pragma once

// One input read to its end: DER through one reader, or PEM with a reader
// for each block, every element to the listing.

#include <cstdio>
#include <string>

#include "listing.h"

namespace wrenfold::asn1tool {

enum class TInputForm : std::uint8_t { Guess, Pem, Der };

struct TInputOptions {
    TInputForm Form = TInputForm::Guess;
    bool Json = false;
    bool ShowFile = false;  // several inputs
};

// False when anything was at fault: the input, its reading, or standard
// output (which `output` then knows).
bool ReadInput(std::FILE* file, const std::string& name, const TInputOptions& options, TOutput& output);

}  // namespace wrenfold::asn1tool
