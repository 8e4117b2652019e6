#include "cpu/simd_avx512.h"

#include "charset/bulk/kernels/kernel_support.h"
#include "charset/bulk/kernels/utf8_utf16/utf8_utf16.h"

namespace wrenfold::bulk_kernels {

namespace {

using W = cpu::TAvx512;

WRENFOLD_TARGET_AVX512_VBMI2 inline __m512i Widen32(const std::uint8_t* at) {
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
}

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
        const __m512i b0 = W::Load(in);
        const std::uint64_t high = _mm512_movepi8_mask(b0);
        if ((high | carried) == 0) {
            W::Store(out, _mm512_cvtepu8_epi16(_mm512_castsi512_si256(b0)));
            W::Store(out + 64, _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(b0, 1)));
            in += 64;
            out += 128;
            continue;
        }
        const __m512i b1 = W::Load(in + 1);
        const __m512i b2 = W::Load(in + 2);
        const std::uint64_t cont = _mm512_cmplt_epi8_mask(b0, W::Bytes(0xC0));  // signed: 80..BF
        const std::uint64_t lead2 = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(b0, W::Bytes(0xC2)), W::Bytes(0x1E));
        const std::uint64_t lead3 = _mm512_cmpeq_epi8_mask(_mm512_and_si512(b0, W::Bytes(0xF0)), W::Bytes(0xE0));
        // E0 followed by 80..9F gives a unit below U+0800.
        const std::uint64_t overlong =
            _mm512_cmpeq_epi8_mask(b0, W::Bytes(0xE0)) & _mm512_cmplt_epu8_mask(b1, W::Bytes(0xA0));
        const std::uint64_t lead = lead2 | lead3;
        const std::uint64_t expected = (lead << 1) | (lead3 << 2) | carried;
        // Of bytes 64 and 65, those that the block's last sequence takes:
        // they must continue it.
        const std::uint64_t after = (lead >> 63) | (lead3 >> 62);
        const std::uint64_t contAfter = _mm512_cmplt_epi8_mask(b2, W::Bytes(0xC0)) >> 62;
        if (((high & ~(cont | lead)) | overlong | (cont ^ expected) | (after & ~contAfter)) != 0) break;
        const std::uint64_t starts = ~cont;
        const auto starts0 = static_cast<__mmask32>(starts);
        const auto starts1 = static_cast<__mmask32>(starts >> 32);
        W::Store(out, _mm512_maskz_compress_epi16(
                          starts0, UnitsAt(in, static_cast<__mmask32>(lead2), static_cast<__mmask32>(lead3))));
        out += 2 * Count(starts0);
        W::Store(out, _mm512_maskz_compress_epi16(starts1, UnitsAt(in + 32, static_cast<__mmask32>(lead2 >> 32),
                                                                   static_cast<__mmask32>(lead3 >> 32))));
        out += 2 * Count(starts1);
        carried = after;
        in += 64;
    }
    // Past the continuation bytes of a sequence already read.
    return {in + Count(carried), out};
}

}  // namespace wrenfold::bulk_kernels
