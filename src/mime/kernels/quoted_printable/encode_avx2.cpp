// Quoted-printable encoding 32 bytes at a time with AVX2: a block's bytes
// classed at once (a byte that stands for itself, or a space or TAB that
// no line break follows), the run of them up to the first other byte or the
// line's last column copied with one store, and the token after it written
// by the scalar form's step.
#include <immintrin.h>

#include <algorithm>
#include <bit>

#include "cpu/target.h"
#include "mime/kernels/quoted_printable/encode.h"

namespace wrenfold::mime::kernels {

WRENFOLD_TARGET_AVX2 TAdvance EncodeQuotedPrintableRunAvx2(const std::uint8_t* in, const std::uint8_t* end,
                                                           std::uint8_t* out, TQPEncodeLine& line) {
    constexpr int kBlock = 32;
    qp_encode::TRun run(in, end, out, line);
    const __m256i below = _mm256_set1_epi8(33), above = _mm256_set1_epi8(126);
    const __m256i equals = _mm256_set1_epi8('='), space = _mm256_set1_epi8(' '), tab = _mm256_set1_epi8('\t');
    const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
    const __m256i breaksIn = run.Text ? _mm256_set1_epi8(-1) : _mm256_setzero_si256();
    while (run.In < run.End) {
        if (run.End - run.In > kBlock) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(run.In));
            // 33 to 126 but "=": unsigned, as min and max give it.
            const __m256i printable = _mm256_cmpeq_epi8(_mm256_min_epu8(_mm256_max_epu8(bytes, below), above), bytes);
            const __m256i literal = _mm256_andnot_si256(_mm256_cmpeq_epi8(bytes, equals), printable);
            const auto spaces = static_cast<std::uint32_t>(
                _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, space), _mm256_cmpeq_epi8(bytes, tab))));
            const auto breaks = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(
                breaksIn, _mm256_or_si256(_mm256_cmpeq_epi8(bytes, cr), _mm256_cmpeq_epi8(bytes, lf)))));
            const std::uint32_t breakAfter = breaks >> 1 | std::uint32_t{run.Text && qp_encode::IsBreak(run.In[kBlock])}
                                                               << (kBlock - 1);
            const std::uint32_t plain =
                static_cast<std::uint32_t>(_mm256_movemask_epi8(literal)) | (spaces & ~breakAfter);
            const int room = qp_encode::kMaxLineContent - run.Column;
            const int take = std::min(std::countr_one(plain), room);
            if (take > 0 && (run.Column != 0 || *run.In != '.')) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(run.Out), bytes);
                run.In += take;
                run.Out += take;
                run.Column += take;
                if (take == kBlock) continue;
            }
        }
        if (!run.Token()) break;
    }
    return run.Done(line);
}

}  // namespace wrenfold::mime::kernels
