// Quoted-printable's run 32 bytes at a time with AVX2, as the AVX-512 form
// does it 64 at a time: every byte of a block classed at once from itself
// and the two after it, each complete escape's value put in place of its
// "=", and the bytes that the output drops (the escapes' digits, soft line
// breaks) squeezed out by a PSHUFB per eight bytes, whose order comes from
// a table by those eight bytes' mask. A block ends early only at a byte
// that the run itself ends at.
#include <immintrin.h>

#include <array>
#include <bit>

#include "cpu/target.h"
#include "mime/kernels/quoted_printable/quoted_printable.h"

namespace wrenfold::mime::kernels {

namespace {

// For each mask of eight bytes, the places of its set bits in order, a
// byte each, in a word.
constexpr std::array<std::uint64_t, 256> SqueezeOrders() {
    std::array<std::uint64_t, 256> orders{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        std::uint64_t order = 0;
        int at = 0;
        for (unsigned bit = 0; bit < 8; ++bit) {
            if ((mask >> bit & 1) != 0) order |= std::uint64_t{bit} << (8 * at++);
        }
        orders[mask] = order;
    }
    return orders;
}
constexpr std::array<std::uint64_t, 256> kSqueezeOrders = SqueezeOrders();

struct THexDigits {
    __m256i Value;
    std::uint32_t Is;
};

WRENFOLD_TARGET_AVX2 inline THexDigits HexDigits(__m256i bytes) {
    const __m256i digit = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
    const __m256i letter = _mm256_sub_epi8(_mm256_or_si256(bytes, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
    const __m256i isDigit = _mm256_cmpeq_epi8(_mm256_min_epu8(digit, _mm256_set1_epi8(9)), digit);
    const __m256i isLetter = _mm256_cmpeq_epi8(_mm256_min_epu8(letter, _mm256_set1_epi8(5)), letter);
    const __m256i value = _mm256_blendv_epi8(_mm256_add_epi8(letter, _mm256_set1_epi8(10)), digit, isDigit);
    return {value, static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(isDigit, isLetter)))};
}

WRENFOLD_TARGET_AVX2 inline std::uint32_t Mask(__m256i bytes, char c) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c))));
}

// The bytes of `decoded` that `keep` marks, in order, to `out`: a PSHUFB
// squeezes each eight bytes together by a table of their mask; where they
// end.
WRENFOLD_TARGET_AVX2 inline std::uint8_t* StoreKept(__m256i decoded, std::uint32_t keep, std::uint8_t* out) {
    const __m256i laneHalves = _mm256_set_epi64x(0x0808080808080808, 0, 0x0808080808080808, 0);
    const __m256i order = _mm256_add_epi8(_mm256_set_epi64x(static_cast<long long>(kSqueezeOrders[keep >> 24]),
                                                            static_cast<long long>(kSqueezeOrders[keep >> 16 & 0xFF]),
                                                            static_cast<long long>(kSqueezeOrders[keep >> 8 & 0xFF]),
                                                            static_cast<long long>(kSqueezeOrders[keep & 0xFF])),
                                          laneHalves);
    const __m256i squeezed = _mm256_shuffle_epi8(decoded, order);
    const __m128i lower = _mm256_castsi256_si128(squeezed);
    const __m128i upper = _mm256_extracti128_si256(squeezed, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), lower);
    out += std::popcount(keep & 0xFF);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpackhi_epi64(lower, lower));
    out += std::popcount(keep >> 8 & 0xFF);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), upper);
    out += std::popcount(keep >> 16 & 0xFF);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpackhi_epi64(upper, upper));
    out += std::popcount(keep >> 24);
    return out;
}

}  // namespace

WRENFOLD_TARGET_AVX2 TAdvance DecodeQuotedPrintableRunAvx2(const std::uint8_t* in, const std::uint8_t* end,
                                                           std::uint8_t* out) {
    // Blocks are a fixed 32 bytes apart, so that no block's loads wait for
    // the one before it to be classed: what an escape or soft break at the
    // end of one block covers of the next is carried over.
    std::uint32_t carried = 0;  // the next block's first bytes that are covered
    // A block reads the two bytes after its last one: 34 for a block.
    while (end - in >= 34) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 1));
        const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2));
        const THexDigits high = HexDigits(next);
        const THexDigits low = HexDigits(after);
        const std::uint32_t eq = Mask(bytes, '=');
        const std::uint32_t crHere = Mask(bytes, '\r');
        const std::uint32_t spaceHere = Mask(bytes, ' ') | Mask(bytes, '\t');
        const std::uint32_t crNext = Mask(next, '\r');
        const std::uint32_t lfNext = Mask(next, '\n');
        const std::uint32_t lfAfter = Mask(after, '\n');
        const std::uint32_t spaceNext = Mask(next, ' ') | Mask(next, '\t');

        const std::uint32_t escape = eq & high.Is & low.Is;
        // "=" CRLF covers two bytes after it, as an escape does; "=" LF one.
        const std::uint32_t softLf = eq & lfNext;
        const std::uint32_t takesTwo = escape | (eq & crNext & lfAfter);
        const std::uint32_t taken = takesTwo | softLf;
        // The bytes after each escape or soft break: a digit, CR or LF,
        // never a byte that begins anything, so no "=" is ever covered.
        const std::uint32_t covered = takesTwo << 1 | takesTwo << 2 | softLf << 1 | carried;
        // A lone LF, and the LF of CRLF, are kept as they stand; a CR
        // stops the run unless LF follows it.
        const std::uint32_t stops =
            (eq & ~taken) | (crHere & ~covered & ~lfNext) | (spaceHere & (spaceNext | crNext | lfNext));
        // Bytes up to the first stop; no escape before it reaches past it,
        // since a stop is never covered.
        std::uint32_t keep = ~(covered | (taken & ~escape));
        if (stops != 0) keep &= (stops - 1) & ~stops;

        // An escape's value: its first digit's nibble shifted up (the
        // shift brings the byte below's bits in, which the mask drops).
        const __m256i values = _mm256_or_si256(
            _mm256_and_si256(_mm256_slli_epi16(high.Value, 4), _mm256_set1_epi8(static_cast<char>(0xF0))), low.Value);
        // The escape mask spread to bytes: byte i takes bit i.
        const __m256i spread =
            _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(escape)),
                                _mm256_set_epi64x(0x0303030303030303, 0x0202020202020202, 0x0101010101010101, 0));
        const __m256i bitOf = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201));
        const __m256i isEscape = _mm256_cmpeq_epi8(_mm256_and_si256(spread, bitOf), bitOf);
        out = StoreKept(_mm256_blendv_epi8(bytes, values, isEscape), keep, out);
        if (stops != 0) return {in + std::countr_zero(stops), out};
        carried = takesTwo >> 30 | takesTwo >> 31 | softLf >> 31;
        in += 32;
    }
    // What the last block covers of the bytes after it is taken here.
    in += std::popcount(carried);
    return DecodeQuotedPrintableRunScalar(in, end, out);
}

}  // namespace wrenfold::mime::kernels
