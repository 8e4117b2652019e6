// GCC 12 takes the intrinsics' own undefined registers (_mm512_undefined_*)
// for uninitialized values (its bug 105593, fixed in GCC 13). Clang, which
// builds the fuzz targets, has no -Wmaybe-uninitialized and GCC no
// -Wunknown-warning-option: each passes over the names it lacks.
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include <immintrin.h>

#include "charset/bulk/kernel_support.h"
#include "charset/bulk/kernels_wide.h"
#include "charset/bulk/target.h"

namespace wrenfold::bulk_kernels {

namespace {

WRENFOLD_TARGET_AVX512_VBMI2 inline __m512i Load512(const std::uint8_t* at) { return _mm512_loadu_si512(at); }
WRENFOLD_TARGET_AVX512_VBMI2 inline void Store512(std::uint8_t* at, __m512i value) { _mm512_storeu_si512(at, value); }
WRENFOLD_TARGET_AVX512_VBMI2 inline __m512i Widen32(const std::uint8_t* at) {
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
}
WRENFOLD_TARGET_AVX512_VBMI2 inline __m512i Bytes(int value) { return _mm512_set1_epi8(static_cast<char>(value)); }

inline unsigned Count(std::uint64_t mask) { return static_cast<unsigned>(__builtin_popcountll(mask)); }

// The units of 32 positions, each read as the lead of its sequence (ASCII,
// two or three bytes), from the bytes at, one after and two after.
WRENFOLD_TARGET_AVX512_VBMI2 inline __m512i UnitsAt(const std::uint8_t* at, __mmask32 lead2, __mmask32 lead3) {
    const __m512i low6 = _mm512_set1_epi16(0x3F);
    const __m512i w0 = Widen32(at);
    const __m512i c1 = _mm512_and_si512(Widen32(at + 1), low6);
    const __m512i c2 = _mm512_and_si512(Widen32(at + 2), low6);
    const __m512i two = _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(w0, _mm512_set1_epi16(0x1F)), 6), c1);
    // The lead's high bits leave the unit in the shift.
    const __m512i three = _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi16(w0, 12), _mm512_slli_epi16(c1, 6)), c2);
    return _mm512_mask_blend_epi16(lead3, _mm512_mask_blend_epi16(lead2, w0, two), three);
}

}  // namespace

// Blocks of 64 bytes in which every sequence is well formed, as in the
// SSSE3 form: a lead of two (C2..DF) or three (E0..EF, not overlong) bytes
// followed by continuation bytes (80..BF), continuation bytes nowhere else;
// there the reads of DecodeUtf8 are exactly those sequences. A sequence that
// the block's end cuts is read whole, from the two bytes after the block,
// which the next block then passes over.
WRENFOLD_TARGET_AVX512_VBMI2 TAdvance Utf8ToUtf16Avx512(const std::uint8_t* in, const std::uint8_t* inEnd,
                                                        std::uint8_t* out, std::uint8_t* outEnd) {
    std::uint64_t carried = 0;  // continuation bytes at the block's start, of the last block's sequence
    while (Left(in, inEnd) >= 66 && Left(out, outEnd) >= 128) {
        const __m512i b0 = Load512(in);
        const std::uint64_t high = _mm512_movepi8_mask(b0);
        if ((high | carried) == 0) {
            Store512(out, _mm512_cvtepu8_epi16(_mm512_castsi512_si256(b0)));
            Store512(out + 64, _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(b0, 1)));
            in += 64;
            out += 128;
            continue;
        }
        const __m512i b1 = Load512(in + 1);
        const __m512i b2 = Load512(in + 2);
        const std::uint64_t cont = _mm512_cmplt_epi8_mask(b0, Bytes(0xC0));  // signed: 80..BF
        const std::uint64_t lead2 = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(b0, Bytes(0xC2)), Bytes(0x1E));
        const std::uint64_t lead3 = _mm512_cmpeq_epi8_mask(_mm512_and_si512(b0, Bytes(0xF0)), Bytes(0xE0));
        // E0 followed by 80..9F gives a unit below U+0800.
        const std::uint64_t overlong =
            _mm512_cmpeq_epi8_mask(b0, Bytes(0xE0)) & _mm512_cmplt_epu8_mask(b1, Bytes(0xA0));
        const std::uint64_t lead = lead2 | lead3;
        const std::uint64_t expected = (lead << 1) | (lead3 << 2) | carried;
        // Of bytes 64 and 65, those that the block's last sequence takes:
        // they must continue it.
        const std::uint64_t after = (lead >> 63) | (lead3 >> 62);
        const std::uint64_t contAfter = _mm512_cmplt_epi8_mask(b2, Bytes(0xC0)) >> 62;
        if (((high & ~(cont | lead)) | overlong | (cont ^ expected) | (after & ~contAfter)) != 0) break;
        const std::uint64_t starts = ~cont;
        const auto starts0 = static_cast<__mmask32>(starts);
        const auto starts1 = static_cast<__mmask32>(starts >> 32);
        Store512(out, _mm512_maskz_compress_epi16(
                          starts0, UnitsAt(in, static_cast<__mmask32>(lead2), static_cast<__mmask32>(lead3))));
        out += 2 * Count(starts0);
        Store512(out, _mm512_maskz_compress_epi16(starts1, UnitsAt(in + 32, static_cast<__mmask32>(lead2 >> 32),
                                                                   static_cast<__mmask32>(lead3 >> 32))));
        out += 2 * Count(starts1);
        carried = after;
        in += 64;
    }
    // Past the continuation bytes of a sequence already read.
    return {in + Count(carried), out};
}

namespace {

// Sixteen units as UTF-8, a unit in each 32-bit lane (lead or ASCII, then
// continuation bytes, then zeros), packed together; where the packed bytes
// end.
WRENFOLD_TARGET_AVX512_VBMI2 inline std::uint8_t* WriteUtf8(__m256i units, std::uint8_t* out) {
    const __m512i u = _mm512_cvtepu16_epi32(units);
    const __m512i low6 = _mm512_set1_epi32(0x3F);
    const __mmask16 one = _mm512_testn_epi32_mask(u, _mm512_set1_epi32(0xFF80));
    const __mmask16 upTo2 = _mm512_testn_epi32_mask(u, _mm512_set1_epi32(0xF800));
    const __m512i tail = _mm512_slli_epi32(_mm512_and_si512(u, low6), 8);
    const __m512i two = _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi32(u, 6), tail), _mm512_set1_epi32(0x80C0));
    const __m512i middle = _mm512_slli_epi32(_mm512_and_si512(_mm512_srli_epi32(u, 6), low6), 8);
    const __m512i three = _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi32(u, 12), middle),
                                          _mm512_or_si512(_mm512_slli_epi32(tail, 8), _mm512_set1_epi32(0x8080E0)));
    const __m512i lanes = _mm512_mask_blend_epi32(one, _mm512_mask_blend_epi32(upTo2, three, two), u);
    // A lane's first byte always counts (it is 0 for U+0000); the others
    // where they are not 0, which a continuation byte never is.
    const std::uint64_t keep = _mm512_test_epi8_mask(lanes, lanes) | 0x1111111111111111u;
    Store512(out, _mm512_maskz_compress_epi8(keep, lanes));
    return out + Count(keep);
}

// Thirty-two units below U+0800 as UTF-8, a unit in each 16-bit lane (lead
// or ASCII, then a continuation byte or 0), packed together.
WRENFOLD_TARGET_AVX512_VBMI2 inline std::uint8_t* WriteUtf8UpTo2(__m512i u, __mmask32 one, std::uint8_t* out) {
    const __m512i lead = _mm512_or_si512(_mm512_srli_epi16(u, 6), _mm512_set1_epi16(0xC0));
    const __m512i tail =
        _mm512_slli_epi16(_mm512_or_si512(_mm512_and_si512(u, _mm512_set1_epi16(0x3F)), _mm512_set1_epi16(0x80)), 8);
    const __m512i lanes = _mm512_mask_blend_epi16(one, _mm512_or_si512(lead, tail), u);
    const std::uint64_t keep = _mm512_test_epi8_mask(lanes, lanes) | 0x5555555555555555u;
    Store512(out, _mm512_maskz_compress_epi8(keep, lanes));
    return out + Count(keep);
}

}  // namespace

// Blocks of 32 units, every one encodable (surrogate halves one by one).
WRENFOLD_TARGET_AVX512_VBMI2 TAdvance Utf16ToUtf8Avx512(const std::uint8_t* in, const std::uint8_t* inEnd,
                                                        std::uint8_t* out, std::uint8_t* outEnd) {
    // 32 units give at most 96 bytes, stored 64 at a time.
    while (Left(in, inEnd) >= 64 && Left(out, outEnd) >= 128) {
        const __m512i units = Load512(in);
        in += 64;
        const __mmask32 one = _mm512_testn_epi16_mask(units, _mm512_set1_epi16(static_cast<short>(0xFF80)));
        if (one == 0xFFFFFFFFu) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvtepi16_epi8(units));
            out += 32;
            continue;
        }
        if (_mm512_test_epi16_mask(units, _mm512_set1_epi16(static_cast<short>(0xF800))) == 0) {
            out = WriteUtf8UpTo2(units, one, out);
            continue;
        }
        out = WriteUtf8(_mm512_castsi512_si256(units), out);
        out = WriteUtf8(_mm512_extracti64x4_epi64(units, 1), out);
    }
    return {in, out};
}

}  // namespace wrenfold::bulk_kernels
