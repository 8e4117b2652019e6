#pragma once

// The base64 decoder's inner loop: whole quanta of four alphabet
// characters, taken from the front of the input up to the first quantum
// that holds anything else, which the decoder's step then reads, so that
// every fault and its offset comes from the step. With `lineBreaks`, CR and
// LF between quanta are passed over, as the step of a mode that takes line
// breaks passes them over. A form may read no byte
// past `end` and write no byte past out + (end - in) / 4 * 3.

#include <cstdint>

namespace wrenfold::mime::kernels {

struct TAdvance {
    const std::uint8_t* In;
    std::uint8_t* Out;
};

// The best form the processor has, chosen at the first call;
// WRENFOLD_MIME_KERNEL=scalar (or the name of another form) forces one, for
// tests and benchmarks.
TAdvance DecodeBase64Quanta(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out, bool lineBreaks);

// Each form, and the table that tests loop over.
TAdvance DecodeBase64QuantaScalar(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out, bool lineBreaks);
// Only for a processor with AVX2.
TAdvance DecodeBase64QuantaAvx2(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out, bool lineBreaks);

using TDecodeBase64Form = TAdvance (*)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, bool);
struct TKernelForm {
    const char* Name;
    bool (*Available)();
    TDecodeBase64Form DecodeBase64;
};
extern const TKernelForm KernelForms[];
extern const int KernelFormCount;

// Chooses again, after WRENFOLD_MIME_KERNEL has changed; the form chosen.
const TKernelForm& ChooseKernelForm();

}  // namespace wrenfold::mime::kernels
