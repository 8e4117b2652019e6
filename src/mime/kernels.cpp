#include "mime/kernels.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "encoding/encoding_tables.h"
#include "platform/cpu.h"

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
    while (in < end) {
        const std::uint8_t c = *in;
        if (c == '=' || c == '\r' || c == '\n' || c == ' ' || c == '\t') {
            const TAdvance after = DecodeQuotedPrintableSpecial(in, end, out);
            if (after.In == in) break;
            in = after.In;
            out = after.Out;
            continue;
        }
        *out++ = c;
        ++in;
    }
    return {in, out};
}

namespace {

bool Always() { return true; }
bool HaveAvx2() {
    static const bool kHave = platform::CpuHasAvx2();
    return kHave;
}

}  // namespace

const TKernelForm KernelForms[] = {
    {"scalar", &Always, &DecodeBase64QuantaScalar, &DecodeQuotedPrintableRunScalar},
    {"avx2", &HaveAvx2, &DecodeBase64QuantaAvx2, &DecodeQuotedPrintableRunAvx2},
};
const int KernelFormCount = sizeof KernelForms / sizeof KernelForms[0];

namespace {

constinit std::atomic<const TKernelForm*> Chosen{nullptr};

}  // namespace

const TKernelForm& ChooseKernelForm() {
    const char* forced = std::getenv("WRENFOLD_MIME_KERNEL");
    const TKernelForm* best = &KernelForms[0];
    for (int i = 0; i < KernelFormCount; ++i) {
        if (!KernelForms[i].Available()) continue;
        if (forced != nullptr && std::strcmp(forced, KernelForms[i].Name) == 0) {
            best = &KernelForms[i];
            break;
        }
        if (forced == nullptr || *forced == '\0') best = &KernelForms[i];
    }
    Chosen.store(best, std::memory_order_relaxed);
    return *best;
}

TAdvance DecodeQuotedPrintableRun(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out) {
    const TKernelForm* form = Chosen.load(std::memory_order_relaxed);
    return (form != nullptr ? *form : ChooseKernelForm()).DecodeQuotedPrintableRun(in, end, out);
}

TAdvance DecodeBase64Quanta(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out, bool lineBreaks) {
    const TKernelForm* form = Chosen.load(std::memory_order_relaxed);
    return (form != nullptr ? *form : ChooseKernelForm()).DecodeBase64(in, end, out, lineBreaks);
}

}  // namespace wrenfold::mime::kernels
