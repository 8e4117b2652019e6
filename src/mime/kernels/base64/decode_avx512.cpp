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

struct TTables {
    __m512i ValuesLow, ValuesHigh, PackOrder, Other, LineBreak;
};

struct TClassed {
    __m512i Values;
    std::uint64_t Others, Breaks;
};

WRENFOLD_TARGET_AVX512_VBMI inline TClassed Classed(const TTables& t, __m512i chars) {
    const __m512i values = _mm512_permutex2var_epi8(t.ValuesLow, chars, t.ValuesHigh);
    return {values, _mm512_test_epi8_mask(_mm512_or_si512(values, chars), t.Other),
            _mm512_test_epi8_mask(values, t.LineBreak)};
}

// Lines of `chars` characters (a multiple of four) and a break of
// `breakLength` bytes (CR LF, or LF), from `in`, which begins one, while
// they keep to that form: a fixed stride, each line's blocks and then its
// last characters with its break in one masked load, checked at once.
WRENFOLD_TARGET_AVX512_VBMI TAdvance DecodeLines(const TTables& t, std::size_t chars, std::size_t breakLength,
                                                 const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out) {
    const std::size_t blocks = chars / 64, rest = chars % 64;
    const std::uint64_t window = cpu::FirstBytes(rest + breakLength);
    const std::uint64_t lfAt = std::uint64_t{1} << (rest + breakLength - 1);
    const std::uint64_t crAt = breakLength == 2 ? std::uint64_t{1} << rest : 0;
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(chars + breakLength);
    while (end - in >= stride) {
        std::uint64_t outside = 0;
        for (std::size_t k = 0; k < blocks; ++k) {
            const TClassed block = Classed(t, _mm512_loadu_si512(in + 64 * k));
            outside |= block.Others | block.Breaks;
            StoreQuanta(block.Values, 16, t.PackOrder, out + 48 * k);
        }
        const __m512i lastChars = _mm512_maskz_loadu_epi8(window, in + 64 * blocks);
        const TClassed last = Classed(t, lastChars);
        const std::uint64_t cr = _mm512_cmpeq_epi8_mask(lastChars, _mm512_set1_epi8('\r')) & window;
        const std::uint64_t lf = _mm512_cmpeq_epi8_mask(lastChars, _mm512_set1_epi8('\n')) & window;
        if (outside != 0 || ((last.Others | last.Breaks) & cpu::FirstBytes(rest)) != 0 || cr != crAt || lf != lfAt) {
            break;
        }
        StoreQuanta(last.Values, rest / 4, t.PackOrder, out + 48 * blocks);
        in += stride;
        out += chars / 4 * 3;
    }
    return {in, out};
}

}  // namespace

WRENFOLD_TARGET_AVX512_VBMI2 TAdvance DecodeBase64QuantaAvx512(const std::uint8_t* in, const std::uint8_t* end,
                                                               std::uint8_t* out, bool lineBreaks) {
    const TTables t{_mm512_load_si512(kCharacterValues.data()), _mm512_load_si512(kCharacterValues.data() + 64),
                    _mm512_load_si512(kPackOrder.data()), _mm512_set1_epi8(static_cast<char>(kOther)),
                    _mm512_set1_epi8(kBreak)};
    const __m512i upward =
        _mm512_set_epi64(0x3F3E3D3C3B3A3938, 0x3736353433323130, 0x2F2E2D2C2B2A2928, 0x2726252423222120,
                         0x1F1E1D1C1B1A1918, 0x1716151413121110, 0x0F0E0D0C0B0A0908, 0x0706050403020100);
    // Blocks are a fixed 64 bytes apart, so that no block's loads wait for
    // the one before it to be classed. A quantum that a block's end (or a
    // line break) cuts short is carried: its values in the top bytes of
    // `carry`, in front of the next block's.
    __m512i carry = _mm512_setzero_si512();
    std::size_t carried = 0;
    const std::uint8_t* lineStart = nullptr;  // after the last break passed over
    while (end - in >= 64) {
        const TClassed block = Classed(t, _mm512_loadu_si512(in));
        const std::uint64_t breaks = block.Breaks;
        if ((breaks | carried) == 0) {
            if (block.Others != 0) break;
            StoreQuanta(block.Values, 16, t.PackOrder, out);
            in += 64;
            out += 48;
            continue;
        }
        if (block.Others != 0 || (breaks != 0 && (!lineBreaks || !BreaksBetweenQuanta(breaks, carried)))) break;
        const std::uint64_t alphabet = ~breaks;
        const std::size_t count = static_cast<std::size_t>(std::popcount(alphabet));
        const __m512i packed = _mm512_maskz_compress_epi8(alphabet, block.Values);
        const std::size_t all = carried + count;
        const __m512i joined = _mm512_permutex2var_epi8(
            carry, _mm512_add_epi8(upward, _mm512_set1_epi8(static_cast<char>(64 - carried))), packed);
        if (breaks != 0) {
            // Two breaks the same distance apart: lines of one form from here.
            const std::size_t at = static_cast<std::size_t>(std::countr_zero(breaks));
            const std::size_t after = at + static_cast<std::size_t>(std::countr_zero(~(breaks >> at)));
            const std::size_t chars = lineStart == nullptr ? 0 : static_cast<std::size_t>(in + at - lineStart);
            const std::size_t breakLength = after - at;
            const bool oneBreak =
                (breakLength == 2 && in[at] == '\r' && in[at + 1] == '\n') || (breakLength == 1 && in[at] == '\n');
            if (chars >= 4 && chars % 4 == 0 && after < 64 && oneBreak) {
                const std::size_t quanta = (carried + at) / 4;
                StoreQuanta(joined, quanta, t.PackOrder, out);
                const TAdvance lines = DecodeLines(t, chars, breakLength, in + after, end, out + quanta * 3);
                in = lineStart = lines.In;
                out = lines.Out;
                carried = 0;
                continue;
            }
            const std::size_t last = 63 - static_cast<std::size_t>(std::countl_zero(breaks));
            lineStart = last == 63 ? nullptr : in + last + 1;
        }
        const std::size_t quanta = all >= 64 ? 16 : all / 4;
        StoreQuanta(joined, quanta, t.PackOrder, out);
        out += quanta * 3;
        // What is left over, to the top bytes.
        carry =
            all > 64
                ? _mm512_permutexvar_epi8(_mm512_add_epi8(upward, _mm512_set1_epi8(static_cast<char>(count))), packed)
                : _mm512_permutexvar_epi8(_mm512_add_epi8(upward, _mm512_set1_epi8(static_cast<char>(all))), joined);
        carried = all & 3;
        in += 64;
    }
    // The carried characters are the last ones before the block: where
    // their quantum begins.
    return DecodeBase64QuantaScalar(in - carried, end, out, lineBreaks);
}

}  // namespace wrenfold::mime::kernels
