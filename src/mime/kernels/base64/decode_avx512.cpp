// Base64 decoding 64 characters a block with AVX-512 VBMI and VBMI2: a
// VPERMI2B over a table of the 128 ASCII characters gives each
// character's value and tells the alphabet from line breaks and from
// everything else at once; a block whose line breaks all fall between
// quanta has them compressed out (VPCOMPRESSB), and the values are packed
// into three bytes of every four by two multiply-adds and a VPERMB. A
// block with anything else goes to the scalar form, which stops before its
// quantum.
#include <immintrin.h>

#include <array>
#include <bit>

#include "cpu/simd_avx512.h"
#include "mime/kernels/base64/base64.h"

namespace wrenfold::mime::kernels {

namespace {

constexpr std::uint8_t kBreak = 0x40, kOther = 0x80;

// A character's value by its low seven bits; kBreak for CR and LF, kOther
// for the rest (the bytes from 0x80 up are told apart by their own top
// bit).
constexpr std::array<std::uint8_t, 128> CharacterValues() {
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::array<std::uint8_t, 128> values{};
    for (auto& v : values) v = kOther;
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    values['\r'] = values['\n'] = kBreak;
    return values;
}
alignas(64) constexpr std::array<std::uint8_t, 128> kCharacterValues = CharacterValues();

// Where each output byte comes from in the words that the multiply-adds
// leave: a word's three low bytes, high to low.
constexpr std::array<std::uint8_t, 64> PackOrder() {
    std::array<std::uint8_t, 64> order{};
    for (int j = 0; j < 48; ++j) order[j] = static_cast<std::uint8_t>(j / 3 * 4 + 2 - j % 3);
    return order;
}
alignas(64) constexpr std::array<std::uint8_t, 64> kPackOrder = PackOrder();

// Whether every run of line breaks begins after a whole number of quanta,
// counting the `carried` characters before the block.
inline bool BreaksBetweenQuanta(std::uint64_t breaks, std::size_t carried) {
    const std::uint64_t alphabet = ~breaks;
    for (std::uint64_t starts = breaks & ~(breaks << 1); starts != 0; starts &= starts - 1) {
        const std::uint64_t before = (starts & (0 - starts)) - 1;
        if (((carried + static_cast<std::size_t>(std::popcount(alphabet & before))) & 3) != 0) return false;
    }
    return true;
}

// The first `quanta` quanta of `values`, packed, to `out`.
WRENFOLD_TARGET_AVX512_VBMI inline void StoreQuanta(__m512i values, std::size_t quanta, __m512i packOrder,
                                                    std::uint8_t* out) {
    const __m512i pairs = _mm512_maddubs_epi16(values, _mm512_set1_epi32(0x01400140));
    const __m512i words = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00011000));
    _mm512_mask_storeu_epi8(out, cpu::FirstBytes(quanta * 3), _mm512_permutexvar_epi8(packOrder, words));
}

}  // namespace

WRENFOLD_TARGET_AVX512_VBMI2 TAdvance DecodeBase64QuantaAvx512(const std::uint8_t* in, const std::uint8_t* end,
                                                               std::uint8_t* out, bool lineBreaks) {
    const __m512i valuesLow = _mm512_load_si512(kCharacterValues.data());
    const __m512i valuesHigh = _mm512_load_si512(kCharacterValues.data() + 64);
    const __m512i packOrder = _mm512_load_si512(kPackOrder.data());
    const __m512i other = _mm512_set1_epi8(static_cast<char>(kOther));
    const __m512i lineBreak = _mm512_set1_epi8(kBreak);
    const __m512i upward =
        _mm512_set_epi64(0x3F3E3D3C3B3A3938, 0x3736353433323130, 0x2F2E2D2C2B2A2928, 0x2726252423222120,
                         0x1F1E1D1C1B1A1918, 0x1716151413121110, 0x0F0E0D0C0B0A0908, 0x0706050403020100);
    // Blocks are a fixed 64 bytes apart, so that no block's loads wait for
    // the one before it to be classed. A quantum that a block's end (or a
    // line break) cuts short is carried: its values in the top bytes of
    // `carry`, in front of the next block's.
    __m512i carry = _mm512_setzero_si512();
    std::size_t carried = 0;
    for (; end - in >= 64; in += 64) {
        const __m512i chars = _mm512_loadu_si512(in);
        const __m512i values = _mm512_permutex2var_epi8(valuesLow, chars, valuesHigh);
        const std::uint64_t others = _mm512_test_epi8_mask(_mm512_or_si512(values, chars), other);
        const std::uint64_t breaks = _mm512_test_epi8_mask(values, lineBreak);
        if ((breaks | carried) == 0) {
            if (others != 0) break;
            StoreQuanta(values, 16, packOrder, out);
            out += 48;
            continue;
        }
        if (others != 0 || (breaks != 0 && (!lineBreaks || !BreaksBetweenQuanta(breaks, carried)))) break;
        const std::size_t count = static_cast<std::size_t>(std::popcount(~breaks));
        const __m512i packed = _mm512_maskz_compress_epi8(~breaks, values);
        const std::size_t all = carried + count;
        const __m512i joined = _mm512_permutex2var_epi8(
            carry, _mm512_add_epi8(upward, _mm512_set1_epi8(static_cast<char>(64 - carried))), packed);
        const std::size_t quanta = all >= 64 ? 16 : all / 4;
        StoreQuanta(joined, quanta, packOrder, out);
        out += quanta * 3;
        // What is left over, to the top bytes.
        carry =
            all > 64
                ? _mm512_permutexvar_epi8(_mm512_add_epi8(upward, _mm512_set1_epi8(static_cast<char>(count))), packed)
                : _mm512_permutexvar_epi8(_mm512_add_epi8(upward, _mm512_set1_epi8(static_cast<char>(all))), joined);
        carried = all & 3;
    }
    // The carried characters are the last ones before the block: where
    // their quantum begins.
    return DecodeBase64QuantaScalar(in - carried, end, out, lineBreaks);
}

}  // namespace wrenfold::mime::kernels
