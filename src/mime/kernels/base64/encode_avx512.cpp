// Base64 encoding 48 bytes at a time with AVX-512 VBMI: a VPERMB spreads
// each group's three bytes over a word, VPMULTISHIFTQB moves each of its
// four 6-bit values into a byte of its own, and a VPERMB over the alphabet
// turns the values into characters. Lines go whole: their characters, then
// the last ones with the break in one masked store; loads and stores are
// masked to the bytes that belong to them, so that nothing past the input
// is read and nothing past the output written.
#include <immintrin.h>

#include <algorithm>

#include "cpu/simd_avx512.h"
#include "encoding/encoding_tables.h"
#include "mime/kernels/base64/base64.h"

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

}  // namespace

WRENFOLD_TARGET_AVX512_VBMI TAdvance EncodeBase64GroupsAvx512(const std::uint8_t* in, const std::uint8_t* end,
                                                              std::uint8_t* out, TEncodeLines& lines) {
    const TEncoder e = MakeEncoder();
    std::size_t groups = static_cast<std::size_t>(end - in) / 3;
    if (lines.Columns == 0) return {in + groups * 3, StoreGroups(e, in, groups, out)};
    const std::size_t columns = lines.Columns, lineGroups = columns / 4;
    const std::size_t breakLength = lines.Crlf ? 2 : 1;
    // The break after a line's last `rest` groups, in the register that
    // holds them.
    const std::size_t rest = lineGroups % 16;
    const __m512i breakBytes = _mm512_set1_epi16(lines.Crlf ? 0x0A0D : 0x0A0A);
    const __mmask64 breakAt = (lines.Crlf ? __mmask64{3} : __mmask64{1}) << (rest * 4 % 64);
    const __mmask64 restStore = cpu::FirstBytes(rest * 4 + breakLength);
    std::size_t column = lines.Column;
    while (groups > 0) {
        if (column == columns) {
            if (lines.Crlf) *out++ = '\r';
            *out++ = '\n';
            column = 0;
        }
        if (column == 0 && groups > lineGroups) {
            // A whole line, with its break: a group follows it.
            const std::size_t whole = lineGroups - rest;
            out = StoreGroups(e, in, whole, out);
            const __m512i last = _mm512_mask_mov_epi8(EncodeGroups(e, in + whole * 3, rest), breakAt, breakBytes);
            _mm512_mask_storeu_epi8(out, restStore, last);
            in += lineGroups * 3;
            out += rest * 4 + breakLength;
            groups -= lineGroups;
            continue;
        }
        const std::size_t taken = std::min(groups, (columns - column) / 4);
        out = StoreGroups(e, in, taken, out);
        in += taken * 3;
        column += taken * 4;
        groups -= taken;
    }
    lines.Column = column;
    return {in, out};
}

}  // namespace wrenfold::mime::kernels
