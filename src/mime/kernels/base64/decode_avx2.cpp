// Base64 decoding 32 characters at a time with AVX2: the characters are
// checked and turned into their values by nibble look-ups, and the values
// packed into 24 bytes by two multiply-adds and two shuffles (the method of
// Muła and Lemire). A block with anything outside the alphabet goes to the
// scalar form, which stops before its quantum.
#include <immintrin.h>

#include "charset/bulk/target.h"
#include "mime/kernels.h"

namespace wrenfold::mime::kernels {

WRENFOLD_TARGET_AVX2 TAdvance DecodeBase64QuantaAvx2(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out,
                                                     bool lineBreaks) {
    // For each low nibble, the high nibbles that do not make an alphabet
    // character, as bits; and the high nibble's bit. A character is in the
    // alphabet when the two have no bit in common.
    const __m256i lutLow = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
                                            0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                            0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i lutHigh = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
                                             0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                             0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    // What to add to a character of each high nibble ("/" apart) for its value.
    const __m256i lutRoll = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4,
                                             -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i mask2F = _mm256_set1_epi8(0x2F);
    const __m256i pack = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10,
                                          9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, -1, -1);
    for (;;) {
        // A store writes 32 bytes for 24: only with room for the 8 more.
        while (end - in >= 44) {
            const __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
            const __m256i highNibbles = _mm256_and_si256(_mm256_srli_epi32(chars, 4), mask2F);
            const __m256i lowNibbles = _mm256_and_si256(chars, mask2F);
            const __m256i low = _mm256_shuffle_epi8(lutLow, lowNibbles);
            const __m256i high = _mm256_shuffle_epi8(lutHigh, highNibbles);
            if (!_mm256_testz_si256(low, high)) break;
            const __m256i isSlash = _mm256_cmpeq_epi8(chars, mask2F);
            const __m256i roll = _mm256_shuffle_epi8(lutRoll, _mm256_add_epi8(isSlash, highNibbles));
            const __m256i values = _mm256_add_epi8(chars, roll);
            const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
            const __m256i quads = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
            const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(quads, pack), lanes);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
            in += 32;
            out += 24;
        }
        // The rest of a line (or of the input) one quantum at a time; after a
        // line break, blocks again.
        const TAdvance rest = DecodeBase64QuantaScalar(in, end, out, false);
        in = rest.In;
        out = rest.Out;
        if (!lineBreaks || in == end || (*in != '\r' && *in != '\n')) return rest;
        while (in < end && (*in == '\r' || *in == '\n')) ++in;
    }
}

}  // namespace wrenfold::mime::kernels
