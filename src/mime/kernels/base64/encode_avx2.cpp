// Base64 encoding 24 bytes at a time with AVX2, by the method of Muła and
// Lemire: each lane's twelve bytes spread to a group a word, each word's
// four 6-bit values moved into bytes of their own by a multiply, and the
// values turned into characters by adding an offset that a PSHUFB picks by
// the value's range. A line's last characters and its break go out in one
// store from one register.
#include <immintrin.h>

#include <algorithm>

#include "cpu/target.h"
#include "mime/kernels/base64/base64.h"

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

// The break's bytes and where they go in the register of a line's last
// characters: after its `rest` groups.
struct TLineEnd {
    __m256i Bytes;
    __m256i Where;
};

WRENFOLD_TARGET_AVX2 inline TLineEnd LineEndAfter(std::size_t rest, bool crlf) {
    alignas(32) std::uint8_t bytes[32] = {}, where[32] = {};
    const std::size_t at = rest * 4;
    if (crlf) {
        bytes[at] = '\r';
        bytes[at + 1] = '\n';
        where[at] = where[at + 1] = 0xFF;
    } else {
        bytes[at] = '\n';
        where[at] = 0xFF;
    }
    return {_mm256_load_si256(reinterpret_cast<const __m256i*>(bytes)),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(where))};
}

}  // namespace

WRENFOLD_TARGET_AVX2 TAdvance EncodeBase64GroupsAvx2(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out,
                                                     TEncodeLines& lines) {
    if (lines.Columns == 0) {
        for (; end - in >= 28; in += 24, out += 32)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), EncodeBlock(in));
        return EncodeBase64GroupsScalar(in, end, out, lines);
    }
    const std::size_t columns = lines.Columns, groups = columns / 4;
    const std::size_t breakLength = lines.Crlf ? 2 : 1;
    // The line begun before: its rest by the scalar form; then its break,
    // where a group follows.
    if (lines.Column != 0 && lines.Column < columns) {
        const std::ptrdiff_t left = static_cast<std::ptrdiff_t>((columns - lines.Column) / 4 * 3);
        const TAdvance first = EncodeBase64GroupsScalar(in, in + std::min(end - in, left), out, lines);
        in = first.In;
        out = first.Out;
    }
    if (lines.Column == columns && end - in >= 3) {
        if (lines.Crlf) *out++ = '\r';
        *out++ = '\n';
        lines.Column = 0;
    }
    // Whole lines from column 0, each with its break, while eight groups
    // follow the line (and the last register's loads stay within them): the register of its last characters is stored
    // whole, over the first characters of the next line.
    const std::size_t full = groups / 8, rest = groups % 8;
    const TLineEnd lineEnd = LineEndAfter(rest, lines.Crlf);
    const std::ptrdiff_t lineInput = static_cast<std::ptrdiff_t>(groups * 3);
    if (lines.Column == 0) {
        while (end - in >= lineInput + 28) {
            for (std::size_t k = 0; k < full; ++k)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * k), EncodeBlock(in + 24 * k));
            std::uint8_t* restOut = out + 32 * full;
            if (rest != 0) {
                const __m256i last = _mm256_blendv_epi8(EncodeBlock(in + 24 * full), lineEnd.Bytes, lineEnd.Where);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(restOut), last);
            } else {
                if (lines.Crlf) *restOut++ = '\r';
                *restOut = '\n';
            }
            in += lineInput;
            out += columns + breakLength;
        }
    }
    return EncodeBase64GroupsScalar(in, end, out, lines);
}

}  // namespace wrenfold::mime::kernels
