// Quoted-printable encoding 64 bytes a block with AVX-512 VBMI2
// (encode_blocks.h), where bytes and escapes come mixed (text in French or
// German, say) up to 21 bytes at once: each byte spread to three places
// with VPERMB, an escape's "=" and digits put in them, and the places that
// a byte standing for itself leaves empty compressed out with VPCOMPRESSB,
// as many bytes as the line has room for.
#include <immintrin.h>

#include <array>
#include <bit>

#include "cpu/simd_avx512.h"
#include "cpu/target.h"
#include "mime/kernels/quoted_printable/encode.h"
#include "platform/bit_deposit.h"

#define WRENFOLD_FORM_TARGET WRENFOLD_TARGET_AVX512_VBMI2
#include "mime/kernels/quoted_printable/encode_blocks.h"

namespace wrenfold::mime::kernels {

namespace {

// Of the 64 places of three bytes to each input byte (the last unused):
// the first of each three, and the second.
constexpr std::uint64_t kFirsts = 0x1249249249249249u, kSeconds = kFirsts << 1;
constexpr int kMixedBytes = 21;

constexpr std::array<std::uint8_t, 64> Spread() {
    std::array<std::uint8_t, 64> spread{};
    for (int j = 0; j < 63; ++j) spread[j] = static_cast<std::uint8_t>(j / 3);
    return spread;
}
alignas(64) constexpr std::array<std::uint8_t, 64> kSpread = Spread();
alignas(64) constexpr char kHexLanes[65] = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";

struct TBlockAvx512 {
    static constexpr int kBytes = 64;
    // A run of 32 plain bytes or more is copied first: mixed first unless
    // the whole block was plain was as fast on text with escapes and a
    // fifth slower on text with none; below 32, slower on text with escapes.
    static constexpr bool kMixed = true;
    static constexpr int kMixedBelow = 32;

    WRENFOLD_TARGET_AVX512_VBMI2 static qp_encode::TMasks Classes(const std::uint8_t* in, bool text) {
        const __m512i bytes = _mm512_loadu_si512(in);
        const std::uint64_t literal = _mm512_cmpge_epu8_mask(bytes, _mm512_set1_epi8(33)) &
                                      _mm512_cmple_epu8_mask(bytes, _mm512_set1_epi8(126)) &
                                      _mm512_cmpneq_epi8_mask(bytes, _mm512_set1_epi8('='));
        const std::uint64_t spaces = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(' ')) |
                                     _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\t'));
        std::uint64_t breaks = 0, breakAfter = 0;
        if (text) {
            breaks = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\r')) |
                     _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n'));
            breakAfter = breaks >> 1 | std::uint64_t{qp_encode::IsBreak(in[kBytes])} << (kBytes - 1);
        }
        return {literal | (spaces & ~breakAfter), ~(literal | spaces | breaks)};
    }

    WRENFOLD_TARGET_AVX512_VBMI2 static void Copy(std::uint8_t* out, const std::uint8_t* in) {
        _mm512_storeu_si512(out, _mm512_loadu_si512(in));
    }

    // Up to 21 bytes from run.In that are plain or escapes (by `plain` and
    // `escapes`, from run.In on), as many as fit on the line; false where
    // none is taken.
    WRENFOLD_TARGET_AVX512_VBMI2 static bool Mixed(qp_encode::TRun& run, std::uint64_t plain, std::uint64_t escapes) {
        const int valid = std::min(std::countr_one(plain | escapes), kMixedBytes);
        if (valid == 0 || (run.Column == 0 && *run.In == '.')) return false;
        const std::uint64_t firsts = kFirsts & ((std::uint64_t{1} << (3 * valid)) - 1);
        const std::uint64_t escaped = platform::DepositBits(escapes, kFirsts) & firsts;
        const std::uint64_t written = firsts | escaped << 1 | escaped << 2;
        // The tokens before the place of the first byte past the line's room.
        const int room = qp_encode::kMaxLineContent - run.Column;
        const std::uint64_t past = room >= 63 ? 0 : platform::DepositBits(std::uint64_t{1} << room, written);
        const int taken = past == 0 ? valid : std::countr_zero(past) / 3;
        if (taken == 0) return false;
        const std::uint64_t keep = written & ((std::uint64_t{1} << (3 * taken)) - 1);

        const __m512i spread = _mm512_permutexvar_epi8(_mm512_load_si512(kSpread.data()), _mm512_loadu_si512(run.In));
        const __m512i nibbles = _mm512_and_si512(_mm512_mask_blend_epi8(kSeconds, spread, _mm512_srli_epi16(spread, 4)),
                                                 _mm512_set1_epi8(0x0F));
        const __m512i digits = _mm512_shuffle_epi8(_mm512_load_si512(kHexLanes), nibbles);
        const __m512i tokens =
            _mm512_mask_mov_epi8(_mm512_mask_blend_epi8(kFirsts, digits, spread), escaped, _mm512_set1_epi8('='));
        _mm512_storeu_si512(run.Out, _mm512_maskz_compress_epi8(keep, tokens));
        const int length = std::popcount(keep);
        run.In += taken;
        run.Out += length;
        run.Column += length;
        return true;
    }
};

}  // namespace

WRENFOLD_TARGET_AVX512_VBMI2 TAdvance EncodeQuotedPrintableRunAvx512(const std::uint8_t* in, const std::uint8_t* end,
                                                                     std::uint8_t* out, TQPEncodeLine& line) {
    return qp_encode::EncodeBlocks<TBlockAvx512>(in, end, out, line);
}

}  // namespace wrenfold::mime::kernels
