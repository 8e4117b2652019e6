#include <cstddef>
#include <cstdint>

#include "cpu/simd_sse2.h"
#include "mime/kernels/base64/base64.h"

#define WRENFOLD_FORM_TARGET WRENFOLD_TARGET_SSSE3
#include "mime/kernels/base64/decode.h"

namespace wrenfold::mime::kernels {

WRENFOLD_TARGET_SSSE3 TAdvance DecodeBase64QuantaSsse3(const std::uint8_t* in, const std::uint8_t* end,
                                                       std::uint8_t* out, bool lineBreaks) {
    return DecodeQuanta<cpu::TSsse3>(in, end, out, lineBreaks);
}

}  // namespace wrenfold::mime::kernels
