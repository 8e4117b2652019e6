#include "cpu/simd_avx512.h"

#include "charset/bulk/kernels/kernel_support.h"
#include "charset/bulk/kernels/utf8_utf16/utf8_utf16.h"

namespace wrenfold::bulk_kernels {

namespace {

using W = cpu::TAvx512;

inline unsigned Count(std::uint64_t mask) { return static_cast<unsigned>(__builtin_popcountll(mask)); }

// Sixteen units as UTF-8, a unit in each 32-bit lane (lead or ASCII, then
// continuation bytes, then zeros), packed together; where the packed bytes
// end.
WRENFOLD_TARGET_AVX512_VBMI2 inline std::uint8_t* WriteUtf8(__m256i units, std::uint8_t* out) {
    const __m512i u = _mm512_cvtepu16_epi32(units);
    const __m512i low6 = _mm512_set1_epi32(0x3F);
    const __mmask16 one = _mm512_testn_epi32_mask(u, _mm512_set1_epi32(0xFF80));
    const __mmask16 upTo2 = _mm512_testn_epi32_mask(u, _mm512_set1_epi32(0xF800));
    const __m512i tail = _mm512_slli_epi32(_mm512_and_si512(u, low6), 8);
    const __m512i two = _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi32(u, 6), tail), _mm512_set1_epi32(0x80C0));
    const __m512i middle = _mm512_slli_epi32(_mm512_and_si512(_mm512_srli_epi32(u, 6), low6), 8);
    const __m512i three = _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi32(u, 12), middle),
                                          _mm512_or_si512(_mm512_slli_epi32(tail, 8), _mm512_set1_epi32(0x8080E0)));
    const __m512i lanes = _mm512_mask_blend_epi32(one, _mm512_mask_blend_epi32(upTo2, three, two), u);
    // A lane's first byte always counts (it is 0 for U+0000); the others
    // where they are not 0, which a continuation byte never is.
    const std::uint64_t keep = _mm512_test_epi8_mask(lanes, lanes) | 0x1111111111111111u;
    W::Store(out, _mm512_maskz_compress_epi8(keep, lanes));
    return out + Count(keep);
}

// Thirty-two units below U+0800 as UTF-8, a unit in each 16-bit lane (lead
// or ASCII, then a continuation byte or 0), packed together.
WRENFOLD_TARGET_AVX512_VBMI2 inline std::uint8_t* WriteUtf8UpTo2(__m512i u, __mmask32 one, std::uint8_t* out) {
    const __m512i lead = _mm512_or_si512(_mm512_srli_epi16(u, 6), _mm512_set1_epi16(0xC0));
    const __m512i tail =
        _mm512_slli_epi16(_mm512_or_si512(_mm512_and_si512(u, _mm512_set1_epi16(0x3F)), _mm512_set1_epi16(0x80)), 8);
    const __m512i lanes = _mm512_mask_blend_epi16(one, _mm512_or_si512(lead, tail), u);
    const std::uint64_t keep = _mm512_test_epi8_mask(lanes, lanes) | 0x5555555555555555u;
    W::Store(out, _mm512_maskz_compress_epi8(keep, lanes));
    return out + Count(keep);
}

// Blocks of 32 units, every one encodable (surrogate halves one by one);
// with kStopAtHalves, up to the first block that holds a half.
template <bool kStopAtHalves>
WRENFOLD_TARGET_AVX512_VBMI2 inline TAdvance Convert(const std::uint8_t* in, const std::uint8_t* inEnd,
                                                     std::uint8_t* out, std::uint8_t* outEnd) {
    // 32 units give at most 96 bytes, stored 64 at a time.
    while (Left(in, inEnd) >= 64 && Left(out, outEnd) >= 128) {
        const __m512i units = W::Load(in);
        const __mmask32 one = _mm512_testn_epi16_mask(units, _mm512_set1_epi16(static_cast<short>(0xFF80)));
        if (one == 0xFFFFFFFFu) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvtepi16_epi8(units));
            in += 64;
            out += 32;
            continue;
        }
        if (_mm512_test_epi16_mask(units, _mm512_set1_epi16(static_cast<short>(0xF800))) == 0) {
            out = WriteUtf8UpTo2(units, one, out);
            in += 64;
            continue;
        }
        if (kStopAtHalves) {
            const __m512i top = _mm512_and_si512(units, _mm512_set1_epi16(static_cast<short>(0xF800)));
            if (_mm512_cmpeq_epi16_mask(top, _mm512_set1_epi16(static_cast<short>(0xD800))) != 0) break;
        }
        out = WriteUtf8(_mm512_castsi512_si256(units), out);
        out = WriteUtf8(_mm512_extracti64x4_epi64(units, 1), out);
        in += 64;
    }
    return {in, out};
}

}  // namespace

WRENFOLD_TARGET_AVX512_VBMI2 TAdvance Utf16ToUtf8Avx512(const std::uint8_t* in, const std::uint8_t* inEnd,
                                                        std::uint8_t* out, std::uint8_t* outEnd) {
    return Convert<false>(in, inEnd, out, outEnd);
}

// The block with a half, and what is left at the end, by the scalar form.
WRENFOLD_TARGET_AVX512_VBMI2 TAdvance Utf16ToUtf8PlainAvx512(const std::uint8_t* in, const std::uint8_t* inEnd,
                                                             std::uint8_t* out, std::uint8_t* outEnd) {
    const TAdvance fast = Convert<true>(in, inEnd, out, outEnd);
    return Utf16ToUtf8PlainScalar(fast.In, inEnd, fast.Out, outEnd);
}

}  // namespace wrenfold::bulk_kernels
