// Quoted-printable encoding 64 bytes at a time with AVX-512 BW, as the
// AVX2 form does 32: the run of bytes that stand for themselves copied with
// one store as far as the line allows, the token after it written by the
// scalar form's step.
#include <immintrin.h>

#include <algorithm>
#include <bit>

#include "cpu/target.h"
#include "mime/kernels/quoted_printable/encode.h"

namespace wrenfold::mime::kernels {

WRENFOLD_TARGET_AVX512 TAdvance EncodeQuotedPrintableRunAvx512(const std::uint8_t* in, const std::uint8_t* end,
                                                               std::uint8_t* out, TQPEncodeLine& line) {
    constexpr int kBlock = 64;
    qp_encode::TRun run(in, end, out, line);
    const __m512i below = _mm512_set1_epi8(33), above = _mm512_set1_epi8(126);
    const __m512i equals = _mm512_set1_epi8('='), space = _mm512_set1_epi8(' '), tab = _mm512_set1_epi8('\t');
    const __m512i cr = _mm512_set1_epi8('\r'), lf = _mm512_set1_epi8('\n');
    while (run.In < run.End) {
        if (run.End - run.In > kBlock) {
            const __m512i bytes = _mm512_loadu_si512(run.In);
            const std::uint64_t literal = _mm512_cmpge_epu8_mask(bytes, below) & _mm512_cmple_epu8_mask(bytes, above) &
                                          _mm512_cmpneq_epi8_mask(bytes, equals);
            const std::uint64_t spaces = _mm512_cmpeq_epi8_mask(bytes, space) | _mm512_cmpeq_epi8_mask(bytes, tab);
            std::uint64_t breakAfter = 0;
            if (run.Text) {
                const std::uint64_t breaks = _mm512_cmpeq_epi8_mask(bytes, cr) | _mm512_cmpeq_epi8_mask(bytes, lf);
                breakAfter = breaks >> 1 | std::uint64_t{qp_encode::IsBreak(run.In[kBlock])} << (kBlock - 1);
            }
            const std::uint64_t plain = literal | (spaces & ~breakAfter);
            const int room = qp_encode::kMaxLineContent - run.Column;
            const int take = std::min(std::countr_one(plain), room);
            if (take > 0 && (run.Column != 0 || *run.In != '.')) {
                _mm512_storeu_si512(run.Out, bytes);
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
