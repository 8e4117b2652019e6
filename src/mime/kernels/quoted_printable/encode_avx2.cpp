// Quoted-printable encoding 32 bytes a block with AVX2 (encode_blocks.h).
#include <immintrin.h>

#include "cpu/target.h"
#include "mime/kernels/quoted_printable/encode.h"

#define WRENFOLD_FORM_TARGET WRENFOLD_TARGET_AVX2
#include "mime/kernels/quoted_printable/encode_blocks.h"

namespace wrenfold::mime::kernels {

namespace {

struct TBlockAvx2 {
    static constexpr int kBytes = 32;
    static constexpr bool kMixed = false, kMixedBelow = 0;
    static bool Mixed(qp_encode::TRun&, std::uint64_t, std::uint64_t) { return false; }

    WRENFOLD_TARGET_AVX2 static qp_encode::TMasks Classes(const std::uint8_t* in, bool text) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        // 33 to 126 but "=": unsigned, as min and max give it.
        const __m256i clamped = _mm256_min_epu8(_mm256_max_epu8(bytes, _mm256_set1_epi8(33)), _mm256_set1_epi8(126));
        const __m256i literal =
            _mm256_andnot_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('=')), _mm256_cmpeq_epi8(clamped, bytes));
        const __m256i spaces = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' ')),
                                               _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\t')));
        const auto literals = static_cast<std::uint32_t>(_mm256_movemask_epi8(literal));
        const auto spaced = static_cast<std::uint32_t>(_mm256_movemask_epi8(spaces));
        std::uint32_t breaks = 0, breakAfter = 0;
        if (text) {
            breaks = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(
                _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r')), _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n')))));
            breakAfter = breaks >> 1 | std::uint32_t{qp_encode::IsBreak(in[kBytes])} << (kBytes - 1);
        }
        return {literals | (spaced & ~breakAfter), ~(literals | spaced | breaks)};
    }

    WRENFOLD_TARGET_AVX2 static void Copy(std::uint8_t* out, const std::uint8_t* in) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)));
    }
};

}  // namespace

WRENFOLD_TARGET_AVX2 TAdvance EncodeQuotedPrintableRunAvx2(const std::uint8_t* in, const std::uint8_t* end,
                                                           std::uint8_t* out, TQPEncodeLine& line) {
    return qp_encode::EncodeBlocks<TBlockAvx2>(in, end, out, line);
}

}  // namespace wrenfold::mime::kernels
