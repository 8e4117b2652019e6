// Quoted-printable's plain bytes 32 at a time with AVX2: each block is
// stored as it is, and where a byte in it ends the run of plain ones, the
// scalar rules take the rest of that block (in mail, a block with one
// escape most often has more).
#include <immintrin.h>

#include "charset/bulk/target.h"
#include "mime/kernels.h"

namespace wrenfold::mime::kernels {

WRENFOLD_TARGET_AVX2 TAdvance DecodeQuotedPrintableRunAvx2(const std::uint8_t* in, const std::uint8_t* end,
                                                           std::uint8_t* out) {
    const __m256i equals = _mm256_set1_epi8('=');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i space = _mm256_set1_epi8(' ');
    const __m256i tab = _mm256_set1_epi8('\t');
    // The byte after each one is read too: 33 bytes for a block.
    while (end - in >= 33) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 1));
        const __m256i isSpace = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, space), _mm256_cmpeq_epi8(bytes, tab));
        const __m256i nextBreakOrSpace =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(next, space), _mm256_cmpeq_epi8(next, tab)),
                            _mm256_or_si256(_mm256_cmpeq_epi8(next, cr), _mm256_cmpeq_epi8(next, lf)));
        const __m256i stop =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, equals), _mm256_cmpeq_epi8(bytes, cr)),
                            _mm256_or_si256(_mm256_cmpeq_epi8(bytes, lf), _mm256_and_si256(isSpace, nextBreakOrSpace)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
        const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(stop));
        if (mask == 0) {
            in += 32;
            out += 32;
            continue;
        }
        const unsigned plain = _tzcnt_u32(mask);
        const TAdvance after = DecodeQuotedPrintableUpTo(in + plain, in + 32, end, out + plain);
        if (after.In < in + 32) return after;
        in = after.In;
        out = after.Out;
    }
    return DecodeQuotedPrintableRunScalar(in, end, out);
}

}  // namespace wrenfold::mime::kernels
