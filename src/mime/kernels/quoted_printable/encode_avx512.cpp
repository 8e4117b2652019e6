// Quoted-printable encoding 64 bytes a block with AVX-512 BW
// (encode_blocks.h).
#include <immintrin.h>

#include "cpu/target.h"
#include "mime/kernels/quoted_printable/encode.h"

#define WRENFOLD_FORM_TARGET WRENFOLD_TARGET_AVX512
#include "mime/kernels/quoted_printable/encode_blocks.h"

namespace wrenfold::mime::kernels {

namespace {

struct TBlockAvx512 {
    static constexpr int kBytes = 64;

    WRENFOLD_TARGET_AVX512 static qp_encode::TMasks Classes(const std::uint8_t* in, bool text) {
        const __m512i bytes = _mm512_loadu_si512(in);
        const std::uint64_t literal = _mm512_cmpge_epu8_mask(bytes, _mm512_set1_epi8(33)) &
                                      _mm512_cmple_epu8_mask(bytes, _mm512_set1_epi8(126)) &
                                      _mm512_cmpneq_epi8_mask(bytes, _mm512_set1_epi8('='));
        const std::uint64_t spaces = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(' ')) |
                                     _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\t'));
        std::uint64_t breaks = 0, breakAfter = 0;
        if (text) {
            breaks = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\r')) |
                     _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n'));
            breakAfter = breaks >> 1 | std::uint64_t{qp_encode::IsBreak(in[kBytes])} << (kBytes - 1);
        }
        return {literal | (spaces & ~breakAfter), ~(literal | spaces | breaks)};
    }

    WRENFOLD_TARGET_AVX512 static void Copy(std::uint8_t* out, const std::uint8_t* in) {
        _mm512_storeu_si512(out, _mm512_loadu_si512(in));
    }
};

}  // namespace

WRENFOLD_TARGET_AVX512 TAdvance EncodeQuotedPrintableRunAvx512(const std::uint8_t* in, const std::uint8_t* end,
                                                               std::uint8_t* out, TQPEncodeLine& line) {
    return qp_encode::EncodeBlocks<TBlockAvx512>(in, end, out, line);
}

}  // namespace wrenfold::mime::kernels
