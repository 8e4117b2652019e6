// Base64 decoding 16 characters at a time with SSSE3: the AVX2 form's
// method (base64_kernels_avx2.cpp) on one lane, for processors without
// AVX2 and for the 32-bit DLL's older hosts.
#include <immintrin.h>

#include "charset/bulk/target.h"
#include "mime/kernels.h"

namespace wrenfold::mime::kernels {

WRENFOLD_TARGET_SSSE3 TAdvance DecodeBase64QuantaSsse3(const std::uint8_t* in, const std::uint8_t* end,
                                                       std::uint8_t* out, bool lineBreaks) {
    const __m128i lutLow =
        _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m128i lutHigh =
        _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m128i lutRoll = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i mask2F = _mm_set1_epi8(0x2F);
    const __m128i pack = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    for (;;) {
        // A store writes 16 bytes for 12: only with room for the 4 more.
        while (end - in >= 24) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            const __m128i highNibbles = _mm_and_si128(_mm_srli_epi32(chars, 4), mask2F);
            const __m128i lowNibbles = _mm_and_si128(chars, mask2F);
            const __m128i low = _mm_shuffle_epi8(lutLow, lowNibbles);
            const __m128i high = _mm_shuffle_epi8(lutHigh, highNibbles);
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(low, high), _mm_setzero_si128())) != 0xFFFF) break;
            const __m128i isSlash = _mm_cmpeq_epi8(chars, mask2F);
            const __m128i roll = _mm_shuffle_epi8(lutRoll, _mm_add_epi8(isSlash, highNibbles));
            const __m128i values = _mm_add_epi8(chars, roll);
            const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
            const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(quads, pack));
            in += 16;
            out += 12;
        }
        const TAdvance rest = DecodeBase64QuantaScalar(in, end, out, false);
        in = rest.In;
        out = rest.Out;
        if (!lineBreaks || in == end || (*in != '\r' && *in != '\n')) return rest;
        while (in < end && (*in == '\r' || *in == '\n')) ++in;
    }
}

}  // namespace wrenfold::mime::kernels
