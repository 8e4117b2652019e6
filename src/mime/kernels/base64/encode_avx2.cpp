// Base64 encoding 24 bytes at a time with AVX2, by the method of Muła and
// Lemire: each lane's twelve bytes spread to a group a word, each word's
// four 6-bit values moved into bytes of their own by a multiply, and the
// values turned into characters by adding an offset that a PSHUFB picks by
// the value's range. A line's last characters and its break go out in one
// store from one register.
#include <immintrin.h>

#include "cpu/target.h"
#include "mime/kernels/base64/base64.h"

#define WRENFOLD_FORM_TARGET WRENFOLD_TARGET_AVX2
#include "mime/kernels/base64/encode_lines.h"

namespace wrenfold::mime::kernels {

namespace {

// Reads 28 bytes: twelve a lane, the first lane's from `in`, the second's
// from in + 12.
WRENFOLD_TARGET_AVX2 inline __m256i EncodeBlock(const std::uint8_t* in) {
    const __m256i bytes =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)), 1);
    // Each group's bytes b0 b1 b2 as b1 b0 b2 b1: every value's six bits
    // then lie within one 16-bit half of the word.
    const __m256i spread =
        _mm256_shuffle_epi8(bytes, _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10, 1, 0, 2, 1, 4, 3,
                                                    5, 4, 7, 6, 8, 7, 10, 9, 11, 10));
    const __m256i firstAndThird =
        _mm256_mulhi_epu16(_mm256_and_si256(spread, _mm256_set1_epi32(0x0FC0FC00)), _mm256_set1_epi32(0x04000040));
    const __m256i secondAndFourth =
        _mm256_mullo_epi16(_mm256_and_si256(spread, _mm256_set1_epi32(0x003F03F0)), _mm256_set1_epi32(0x01000010));
    const __m256i values = _mm256_or_si256(firstAndThird, secondAndFourth);
    // 0 for A-Z, 1 for a-z, 2 to 11 for the digits, 12 for "+", 13 for "/".
    __m256i range = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
    range =
        _mm256_or_si256(range, _mm256_and_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(26), values), _mm256_set1_epi8(13)));
    const __m256i offsets = _mm256_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                             '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0,
                                             'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                             '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    return _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, range));
}

// Whole registers of eight groups while ten are left (a register reads
// four bytes past its own), the rest by the scalar form; a whole line's
// last characters and its break in one store of a register, over the
// first characters of the next line.
struct TAvx2Groups {
    static constexpr bool kWholeLines = true;
    static constexpr std::size_t kGroupsAfterLine = 9;
    std::size_t Registers;  // of eight groups in a line, and then
    std::size_t Rest;       // its groups left
    std::size_t BreakLength;
    __m256i BreakBytes;
    __m256i BreakAt;

    WRENFOLD_TARGET_AVX2 static TAvx2Groups For(const TEncodeLines& lines) {
        const std::size_t groups = lines.Columns / 4, rest = groups % 8;
        std::size_t at = rest * 4;
        alignas(32) std::uint8_t bytes[32] = {}, where[32] = {};
        if (lines.Crlf) bytes[at++] = '\r';
        bytes[at] = '\n';
        for (std::size_t i = rest * 4; i <= at; ++i) where[i] = 0xFF;
        return {groups / 8, rest, lines.Crlf ? std::size_t{2} : std::size_t{1},
                _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes)),
                _mm256_load_si256(reinterpret_cast<const __m256i*>(where))};
    }
    WRENFOLD_TARGET_AVX2 std::uint8_t* Groups(const std::uint8_t* in, std::size_t count, std::uint8_t* out) const {
        for (; count >= 10; count -= 8, in += 24, out += 32) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), EncodeBlock(in));
        }
        TEncodeLines none;
        return EncodeBase64GroupsScalar(in, in + 3 * count, out, none).Out;
    }
    WRENFOLD_TARGET_AVX2 std::uint8_t* WholeLine(const std::uint8_t* in, std::uint8_t* out) const {
        for (std::size_t k = 0; k < Registers; ++k, in += 24, out += 32) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), EncodeBlock(in));
        }
        if (Rest == 0) {
            if (BreakLength == 2) *out++ = '\r';
            *out++ = '\n';
            return out;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_blendv_epi8(EncodeBlock(in), BreakBytes, BreakAt));
        return out + Rest * 4 + BreakLength;
    }
};

}  // namespace

WRENFOLD_TARGET_AVX2 TAdvance EncodeBase64GroupsAvx2(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out,
                                                     TEncodeLines& lines) {
    return EncodeInLines(TAvx2Groups::For(lines), in, end, out, lines);
}

}  // namespace wrenfold::mime::kernels
