// Quoted-printable encoding 64 bytes a block with AVX2 (encode_blocks.h),
// where bytes and escapes come mixed eight bytes at once: a table by which
// of them are escapes gives the shuffles that spread them, their digits and
// "=" to their places (one, or three for an escape).
#include <immintrin.h>

#include <array>
#include <bit>

#include "cpu/target.h"
#include "mime/kernels/quoted_printable/encode.h"

#define WRENFOLD_FORM_TARGET WRENFOLD_TARGET_AVX2
#include "mime/kernels/quoted_printable/encode_blocks.h"

namespace wrenfold::mime::kernels {

namespace {

// By the escapes among eight bytes (bit j for byte j): for each place of
// their output, where it comes from: of the bytes and their high digits
// (0 to 7 the bytes, 8 to 15 the digits), or, with the top bit, of their
// low digits and "=" (0 to 7 the digits, 8 to 15 "="), so that two
// shuffles, each giving 0 where the other gives the place, write them all.
struct TSpreads {
    alignas(32) std::uint8_t Of[256][32] = {};
    constexpr TSpreads() {
        for (int m = 0; m < 256; ++m) {
            int place = 0;
            for (int j = 0; j < 8; ++j) {
                if ((m >> j & 1) == 0) {
                    Of[m][place++] = static_cast<std::uint8_t>(j);
                    continue;
                }
                Of[m][place++] = static_cast<std::uint8_t>(0x80 | (8 + j));
                Of[m][place++] = static_cast<std::uint8_t>(8 + j);
                Of[m][place++] = static_cast<std::uint8_t>(0x80 | j);
            }
        }
    }
};
constexpr TSpreads kSpreads;
alignas(16) constexpr char kHex[17] = "0123456789ABCDEF";

struct TBlockAvx2 {
    static constexpr int kBytes = 64;
    // A run of 16 plain bytes or more is copied first: mixed first always
    // was a third slower on text with no escapes.
    static constexpr bool kMixed = true;
    static constexpr int kMixedBelow = 16;

    // Of 32 bytes: those that stand for themselves, the spaces and TABs,
    // and the line breaks, as bits.
    WRENFOLD_TARGET_AVX2 static std::array<std::uint64_t, 3> Half(const std::uint8_t* in) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        // 33 to 126 but "=": unsigned, as min and max give it.
        const __m256i clamped = _mm256_min_epu8(_mm256_max_epu8(bytes, _mm256_set1_epi8(33)), _mm256_set1_epi8(126));
        const __m256i literal =
            _mm256_andnot_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('=')), _mm256_cmpeq_epi8(clamped, bytes));
        const __m256i spaces = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' ')),
                                               _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\t')));
        const __m256i breaks = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r')),
                                               _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n')));
        return {static_cast<std::uint32_t>(_mm256_movemask_epi8(literal)),
                static_cast<std::uint32_t>(_mm256_movemask_epi8(spaces)),
                static_cast<std::uint32_t>(_mm256_movemask_epi8(breaks))};
    }

    // Two halves to a block, so that a walk of mixed bytes turns at a
    // block's end half as often.
    WRENFOLD_TARGET_AVX2 static qp_encode::TMasks Classes(const std::uint8_t* in, bool text) {
        const std::array<std::uint64_t, 3> low = Half(in), high = Half(in + 32);
        const std::uint64_t literals = low[0] | high[0] << 32, spaced = low[1] | high[1] << 32;
        std::uint64_t breaks = 0, breakAfter = 0;
        if (text) {
            breaks = low[2] | high[2] << 32;
            breakAfter = breaks >> 1 | std::uint64_t{qp_encode::IsBreak(in[kBytes])} << (kBytes - 1);
        }
        return {literals | (spaced & ~breakAfter), ~(literals | spaced | breaks)};
    }

    // Eight bytes at a time from run.In while they are plain or escapes
    // (by `plain` and `escapes`, from run.In on) and fit on the line; false
    // where none is taken.
    WRENFOLD_TARGET_AVX2 static bool Mixed(qp_encode::TRun& run, std::uint64_t plain, std::uint64_t escapes) {
        if (run.Column == 0 && *run.In == '.') return false;
        const std::uint64_t either = plain | escapes;
        const __m128i hex = _mm_load_si128(reinterpret_cast<const __m128i*>(kHex));
        const __m128i low4 = _mm_set1_epi8(0x0F), equals = _mm_set1_epi8('=');
        const __m256i top = _mm256_set1_epi8(static_cast<char>(0x80));
        bool taken = false;
        for (int at = 0; at <= kBytes - 8 && (either >> at & 0xFF) == 0xFF; at += 8) {
            const auto m = static_cast<unsigned>(escapes >> at & 0xFF);
            const int length = 8 + 2 * std::popcount(m);
            if (run.Column + length > qp_encode::kMaxLineContent) break;
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(run.In));
            const __m128i high = _mm_shuffle_epi8(hex, _mm_and_si128(_mm_srli_epi16(bytes, 4), low4));
            const __m128i low = _mm_shuffle_epi8(hex, _mm_and_si128(bytes, low4));
            const __m256i first = _mm256_broadcastsi128_si256(_mm_unpacklo_epi64(bytes, high));
            const __m256i second = _mm256_broadcastsi128_si256(_mm_unpacklo_epi64(low, equals));
            const __m256i spread = _mm256_load_si256(reinterpret_cast<const __m256i*>(kSpreads.Of[m]));
            const __m256i out = _mm256_or_si256(_mm256_shuffle_epi8(first, spread),
                                                _mm256_shuffle_epi8(second, _mm256_xor_si256(spread, top)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(run.Out), out);
            run.In += 8;
            run.Out += length;
            run.Column += length;
            taken = true;
        }
        return taken;
    }

    WRENFOLD_TARGET_AVX2 static void Copy(std::uint8_t* out, const std::uint8_t* in) {
        for (int half = 0; half < 64; half += 32) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + half),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + half)));
        }
    }
};

}  // namespace

WRENFOLD_TARGET_AVX2 TAdvance EncodeQuotedPrintableRunAvx2(const std::uint8_t* in, const std::uint8_t* end,
                                                           std::uint8_t* out, TQPEncodeLine& line) {
    return qp_encode::EncodeBlocks<TBlockAvx2>(in, end, out, line);
}

}  // namespace wrenfold::mime::kernels
