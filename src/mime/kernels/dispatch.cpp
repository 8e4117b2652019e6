#include "mime/kernels.h"

#include "encoding/encoding_tables.h"

namespace wrenfold::mime::kernels {

TAdvance DecodeBase64QuantaScalar(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out, bool lineBreaks) {
    const std::uint8_t* table = Base64DecodeTable.data();
    for (;;) {
        if (lineBreaks && in < end && (*in == '\r' || *in == '\n')) {
            ++in;
            continue;
        }
        if (end - in < 4) break;
        const std::uint32_t a = table[in[0]], b = table[in[1]], c = table[in[2]], d = table[in[3]];
        // 254 ("=") and 255 both have the top bits that no value has.
        if ((a | b | c | d) & 0xC0) break;
        const std::uint32_t v = a << 18 | b << 12 | c << 6 | d;
        out[0] = static_cast<std::uint8_t>(v >> 16);
        out[1] = static_cast<std::uint8_t>(v >> 8);
        out[2] = static_cast<std::uint8_t>(v);
        in += 4;
        out += 3;
    }
    return {in, out};
}

TAdvance DecodeQuotedPrintableRunScalar(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out) {
    return DecodeQuotedPrintableWordsUpTo(in, end, end, out);
}

const TKernelForm KernelForms[] = {
    {"scalar", bulk_dispatch::TInstructionSet::Scalar, &DecodeBase64QuantaScalar, &DecodeQuotedPrintableRunScalar,
     false},
    // Quoted-printable has no SSSE3 form: its scalar one serves there.
    {"ssse3", bulk_dispatch::TInstructionSet::Ssse3, &DecodeBase64QuantaSsse3, &DecodeQuotedPrintableRunScalar, false},
    {"avx2", bulk_dispatch::TInstructionSet::Avx2, &DecodeBase64QuantaAvx2, &DecodeQuotedPrintableRunAvx2, false},
    // Base64 has no AVX-512 form: its AVX2 one serves there.
    {"avx512", bulk_dispatch::TInstructionSet::Avx512, &DecodeBase64QuantaAvx2, &DecodeQuotedPrintableRunAvx512, true},
};
const int KernelFormCount = sizeof KernelForms / sizeof KernelForms[0];

bool FormRuns(const TKernelForm& form) {
    return bulk_dispatch::ProcessorHas(form.Set) && (!form.NeedsVbmi2 || bulk_dispatch::ProcessorHasAvx512Vbmi2());
}

const TKernelForm& KernelFormFor(bulk_dispatch::TInstructionSet set) {
    const TKernelForm* best = &KernelForms[0];
    for (const TKernelForm& form : KernelForms) {
        if (form.Set <= set && FormRuns(form)) best = &form;
    }
    return *best;
}

const TKernelForm& ActiveKernelForm() { return KernelFormFor(bulk_dispatch::ActiveInstructionSet()); }

}  // namespace wrenfold::mime::kernels
