// Base64 encoding 48 bytes at a time with AVX-512 VBMI: a VPERMB spreads
// each group's three bytes over a word, VPMULTISHIFTQB moves each of its
// four 6-bit values into a byte of its own, and a VPERMB over the alphabet
// turns the values into characters. Lines go whole: their characters, then
// the last ones with the break in one masked store; loads and stores are
// masked to the bytes that belong to them, so that nothing past the input
// is read and nothing past the output written.
#include <immintrin.h>

#include "cpu/simd_avx512.h"
#include "encoding/encoding_tables.h"
#include "mime/kernels/base64/base64.h"

#define WRENFOLD_FORM_TARGET WRENFOLD_TARGET_AVX512_VBMI
#include "mime/kernels/base64/encode_lines.h"

namespace wrenfold::mime::kernels {

namespace {

struct TEncoder {
    __m512i Spread;
    __m512i Shifts;
    __m512i Alphabet;
};

WRENFOLD_TARGET_AVX512_VBMI inline TEncoder MakeEncoder() {
    // Group k's bytes b0 b1 b2 (at 3k) as b1 b0 b2 b1 in word k.
    alignas(64) std::uint8_t spread[64];
    for (int k = 0; k < 16; ++k) {
        spread[4 * k] = static_cast<std::uint8_t>(3 * k + 1);
        spread[4 * k + 1] = static_cast<std::uint8_t>(3 * k);
        spread[4 * k + 2] = static_cast<std::uint8_t>(3 * k + 2);
        spread[4 * k + 3] = static_cast<std::uint8_t>(3 * k + 1);
    }
    // Each word's four values, first to last, by the bit each begins at in
    // the quadword (two words a quadword).
    const __m512i shifts = _mm512_set1_epi64(0x3036242A1016040A);
    return {_mm512_load_si512(spread), shifts, _mm512_loadu_si512(Base64Alphabet.data())};
}

// `groups` groups (16 at most) from `in`, as characters in place.
WRENFOLD_TARGET_AVX512_VBMI inline __m512i EncodeGroups(const TEncoder& e, const std::uint8_t* in, std::size_t groups) {
    const __m512i bytes = _mm512_maskz_loadu_epi8(cpu::FirstBytes(groups * 3), in);
    const __m512i values = _mm512_multishift_epi64_epi8(e.Shifts, _mm512_permutexvar_epi8(e.Spread, bytes));
    return _mm512_permutexvar_epi8(values, e.Alphabet);
}

WRENFOLD_TARGET_AVX512_VBMI inline std::uint8_t* StoreGroups(const TEncoder& e, const std::uint8_t* in,
                                                             std::size_t groups, std::uint8_t* out) {
    for (; groups >= 16; groups -= 16, in += 48, out += 64) _mm512_storeu_si512(out, EncodeGroups(e, in, 16));
    if (groups != 0) _mm512_mask_storeu_epi8(out, cpu::FirstBytes(groups * 4), EncodeGroups(e, in, groups));
    return out + groups * 4;
}

// A whole line: its blocks, then its last groups with the break in one
// masked store.
struct TAvx512Groups {
    static constexpr bool kWholeLines = true;
    static constexpr std::size_t kGroupsAfterLine = 0;
    TEncoder Encoder;
    std::size_t Whole;  // a line's groups in whole blocks, and then
    std::size_t Rest;   // those left
    std::size_t BreakLength;
    __m512i BreakBytes;
    __mmask64 BreakAt, RestStore;

    WRENFOLD_TARGET_AVX512_VBMI static TAvx512Groups For(const TEncodeLines& lines) {
        const std::size_t groups = lines.Columns / 4, rest = groups % 16, breakLength = lines.Crlf ? 2 : 1;
        return {MakeEncoder(),
                groups - rest,
                rest,
                breakLength,
                _mm512_set1_epi16(lines.Crlf ? 0x0A0D : 0x0A0A),
                (lines.Crlf ? __mmask64{3} : __mmask64{1}) << (rest * 4 % 64),
                cpu::FirstBytes(rest * 4 + breakLength)};
    }
    WRENFOLD_TARGET_AVX512_VBMI std::uint8_t* Groups(const std::uint8_t* in, std::size_t count,
                                                     std::uint8_t* out) const {
        return StoreGroups(Encoder, in, count, out);
    }
    WRENFOLD_TARGET_AVX512_VBMI std::uint8_t* WholeLine(const std::uint8_t* in, std::uint8_t* out) const {
        out = StoreGroups(Encoder, in, Whole, out);
        const __m512i last = _mm512_mask_mov_epi8(EncodeGroups(Encoder, in + Whole * 3, Rest), BreakAt, BreakBytes);
        _mm512_mask_storeu_epi8(out, RestStore, last);
        return out + Rest * 4 + BreakLength;
    }
};

}  // namespace

WRENFOLD_TARGET_AVX512_VBMI TAdvance EncodeBase64GroupsAvx512(const std::uint8_t* in, const std::uint8_t* end,
                                                              std::uint8_t* out, TEncodeLines& lines) {
    return EncodeInLines(TAvx512Groups::For(lines), in, end, out, lines);
}

}  // namespace wrenfold::mime::kernels
