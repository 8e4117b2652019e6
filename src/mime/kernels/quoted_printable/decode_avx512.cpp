// Quoted-printable's run 64 bytes at a time with AVX-512 VBMI2: every
// byte of a block is classed at once from itself and the two after it,
// each complete escape's value put in place of its "=", and the bytes that
// the output drops (the escapes' digits, soft line breaks) compressed out
// with VPCOMPRESSB, so that a block dense with escapes costs what a plain
// one does. A block ends early only at a byte that the run itself ends at.
#include <immintrin.h>

#include <array>
#include <bit>

#include "cpu/target.h"
#include "mime/kernels/quoted_printable/quoted_printable.h"

namespace wrenfold::mime::kernels {

namespace {

// A digit's value by its low seven bits, 0x80 for any other byte (the
// bytes from 0x80 up are told apart by their own top bit).
constexpr std::array<std::uint8_t, 128> HexDigitValues() {
    std::array<std::uint8_t, 128> values{};
    for (auto& v : values) v = 0x80;
    for (int c = '0'; c <= '9'; ++c) values[c] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) values[c] = static_cast<std::uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) values[c] = static_cast<std::uint8_t>(c - 'a' + 10);
    return values;
}
alignas(64) constexpr std::array<std::uint8_t, 128> kHexDigitValues = HexDigitValues();

// The classes of the two bytes past a block, as bits: CR 1, LF 2, a space
// or TAB 4.
constexpr std::uint64_t kCr = 1, kLf = 2, kSpace = 4;
struct TPastClass {
    std::uint8_t Of[256] = {};
    constexpr TPastClass() {
        Of[static_cast<unsigned char>('\r')] = kCr;
        Of[static_cast<unsigned char>('\n')] = kLf;
        Of[static_cast<unsigned char>(' ')] = kSpace;
        Of[static_cast<unsigned char>('\t')] = kSpace;
    }
};
constexpr TPastClass kPastClass;

}  // namespace

WRENFOLD_TARGET_AVX512_VBMI2 TAdvance DecodeQuotedPrintableRunAvx512(const std::uint8_t* in, const std::uint8_t* end,
                                                                     std::uint8_t* out) {
    const __m512i valuesLow = _mm512_load_si512(kHexDigitValues.data());
    const __m512i valuesHigh = _mm512_load_si512(kHexDigitValues.data() + 64);
    const __m512i topBit = _mm512_set1_epi8(static_cast<char>(0x80));
    const __m512i equals = _mm512_set1_epi8('=');
    const __m512i cr = _mm512_set1_epi8('\r');
    const __m512i lf = _mm512_set1_epi8('\n');
    const __m512i space = _mm512_set1_epi8(' ');
    const __m512i tab = _mm512_set1_epi8('\t');
    // Blocks are a fixed 64 bytes apart, so that no block's loads wait for
    // the one before it to be classed: what an escape or soft break at the
    // end of one block covers of the next is carried over.
    std::uint64_t carried = 0;  // the next block's first bytes that are covered
    // A block reads the two bytes after its last one: 66 for a block.
    while (end - in >= 66) {
        const __m512i bytes = _mm512_loadu_si512(in);
        const __m512i next = _mm512_loadu_si512(in + 1);
        const __m512i after = _mm512_loadu_si512(in + 2);
        const __m512i high = _mm512_permutex2var_epi8(valuesLow, next, valuesHigh);
        const __m512i low = _mm512_permutex2var_epi8(valuesLow, after, valuesHigh);
        const std::uint64_t highDigit = _mm512_testn_epi8_mask(_mm512_or_si512(high, next), topBit);
        const std::uint64_t lowDigit = _mm512_testn_epi8_mask(_mm512_or_si512(low, after), topBit);
        // The rest from the block's own bytes, the masks of the bytes after
        // each one by a shift, with the two bytes past the block put in.
        const std::uint64_t eq = _mm512_cmpeq_epi8_mask(bytes, equals);
        const std::uint64_t crHere = _mm512_cmpeq_epi8_mask(bytes, cr);
        const std::uint64_t lfHere = _mm512_cmpeq_epi8_mask(bytes, lf);
        const std::uint64_t spaceHere = _mm512_cmpeq_epi8_mask(bytes, space) | _mm512_cmpeq_epi8_mask(bytes, tab);
        const std::uint64_t past = kPastClass.Of[in[64]], pastAfter = kPastClass.Of[in[65]];
        const std::uint64_t crNext = crHere >> 1 | (past & kCr) << 63;
        const std::uint64_t lfNext = lfHere >> 1 | (past & kLf) << 62;
        const std::uint64_t lfAfter = lfHere >> 2 | (past & kLf) << 61 | (pastAfter & kLf) << 62;
        const std::uint64_t spaceNext = spaceHere >> 1 | (past & kSpace) << 61;

        const std::uint64_t escape = eq & highDigit & lowDigit;
        // "=" CRLF covers two bytes after it, as an escape does; "=" LF one.
        const std::uint64_t softLf = eq & lfNext;
        const std::uint64_t takesTwo = escape | (eq & crNext & lfAfter);
        const std::uint64_t taken = takesTwo | softLf;
        // The bytes after each escape or soft break: a digit, CR or LF,
        // never a byte that begins anything, so no "=" is ever covered.
        const std::uint64_t covered = takesTwo << 1 | takesTwo << 2 | softLf << 1 | carried;
        // A lone LF, and the LF of CRLF, are kept as they stand; a CR
        // stops the run unless LF follows it.
        const std::uint64_t stops =
            (eq & ~taken) | (crHere & ~covered & ~lfNext) | (spaceHere & (spaceNext | crNext | lfNext));
        // Bytes up to the first stop; no escape before it reaches past it,
        // since a stop is never covered.
        std::uint64_t keep = ~(covered | (taken & ~escape));
        if (stops != 0) keep &= (stops - 1) & ~stops;

        // An escape's value: its first digit's nibble shifted up (the
        // shift brings the byte below's top bits in, which the mask drops).
        const __m512i values =
            _mm512_ternarylogic_epi64(_mm512_slli_epi16(high, 4), _mm512_set1_epi8(static_cast<char>(0xF0)), low, 0xEA);
        const __m512i decoded = _mm512_mask_blend_epi8(escape, bytes, values);
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, decoded));
        out += std::popcount(keep);
        if (stops != 0) return {in + std::countr_zero(stops), out};
        carried = takesTwo >> 62 | takesTwo >> 63 | softLf >> 63;
        in += 64;
    }
    // What the last block covers of the bytes after it is taken here.
    in += std::popcount(carried);
    return DecodeQuotedPrintableRunScalar(in, end, out);
}

}  // namespace wrenfold::mime::kernels
