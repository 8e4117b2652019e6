// Quoted-printable encoding 32 bytes a block with AVX2 (encode_blocks.h),
// where bytes and escapes come mixed eight bytes at once: a table by which
// of them are escapes gives the shuffle that spreads them to their places
// (one, or three for an escape) and what each place holds, the byte, "=",
// or a digit.
#include <immintrin.h>

#include <bit>
#include <cstring>

#include "cpu/target.h"
#include "mime/kernels/quoted_printable/encode.h"

#define WRENFOLD_FORM_TARGET WRENFOLD_TARGET_AVX2
#include "mime/kernels/quoted_printable/encode_blocks.h"

namespace wrenfold::mime::kernels {

namespace {

// By the escapes among eight bytes (bit j for byte j): for each place of
// their output, the byte it comes from and, in bits 4 and 5, what it holds
// of it: the byte (0), "=" (1), the high digit (2), the low digit (3).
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
                for (int part = 1; part <= 3; ++part) Of[m][place++] = static_cast<std::uint8_t>(j | part << 4);
            }
        }
    }
};
constexpr TSpreads kSpreads;
alignas(32) constexpr char kHexLanes[33] = "0123456789ABCDEF0123456789ABCDEF";

struct TBlockAvx2 {
    static constexpr int kBytes = 32;
    // A run of 16 plain bytes or more is copied first: mixed first always
    // was a third slower on text with no escapes.
    static constexpr bool kMixed = true;
    static constexpr int kMixedBelow = 16;

    WRENFOLD_TARGET_AVX2 static qp_encode::TMasks Classes(const std::uint8_t* in, bool text) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        // 33 to 126 but "=": unsigned, as min and max give it.
        const __m256i clamped = _mm256_min_epu8(_mm256_max_epu8(bytes, _mm256_set1_epi8(33)), _mm256_set1_epi8(126));
        const __m256i literal =
            _mm256_andnot_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('=')), _mm256_cmpeq_epi8(clamped, bytes));
        const __m256i spaces = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' ')),
                                               _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\t')));
        const auto literals = static_cast<std::uint32_t>(_mm256_movemask_epi8(literal));
        const auto spaced = static_cast<std::uint32_t>(_mm256_movemask_epi8(spaces));
        std::uint32_t breaks = 0, breakAfter = 0;
        if (text) {
            breaks = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(
                _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r')), _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n')))));
            breakAfter = breaks >> 1 | std::uint32_t{qp_encode::IsBreak(in[kBytes])} << (kBytes - 1);
        }
        return {literals | (spaced & ~breakAfter), ~(literals | spaced | breaks)};
    }

    // Eight bytes at a time from run.In while they are plain or escapes
    // (by `plain` and `escapes`, from run.In on) and fit on the line; false
    // where none is taken.
    WRENFOLD_TARGET_AVX2 static bool Mixed(qp_encode::TRun& run, std::uint64_t plain, std::uint64_t escapes) {
        if (run.Column == 0 && *run.In == '.') return false;
        const std::uint64_t either = plain | escapes;
        const __m256i hex = _mm256_load_si256(reinterpret_cast<const __m256i*>(kHexLanes));
        const __m256i low4 = _mm256_set1_epi8(0x0F), parts = _mm256_set1_epi8(0x30);
        bool taken = false;
        for (int at = 0; at <= kBytes - 8 && (either >> at & 0xFF) == 0xFF; at += 8) {
            const auto m = static_cast<unsigned>(escapes >> at & 0xFF);
            const int length = 8 + 2 * std::popcount(m);
            if (run.Column + length > qp_encode::kMaxLineContent) break;
            std::uint64_t eight;
            std::memcpy(&eight, run.In, 8);
            const __m256i spread = _mm256_load_si256(reinterpret_cast<const __m256i*>(kSpreads.Of[m]));
            const __m256i bytes = _mm256_shuffle_epi8(_mm256_set1_epi64x(static_cast<long long>(eight)), spread);
            const __m256i part = _mm256_and_si256(spread, parts);
            const __m256i high = _mm256_cmpeq_epi8(part, _mm256_set1_epi8(0x20));
            const __m256i nibbles =
                _mm256_and_si256(_mm256_blendv_epi8(bytes, _mm256_srli_epi16(bytes, 4), high), low4);
            __m256i out = _mm256_blendv_epi8(
                bytes, _mm256_shuffle_epi8(hex, nibbles),
                _mm256_cmpeq_epi8(_mm256_and_si256(part, _mm256_set1_epi8(0x20)), _mm256_set1_epi8(0x20)));
            out = _mm256_blendv_epi8(out, _mm256_set1_epi8('='), _mm256_cmpeq_epi8(part, _mm256_set1_epi8(0x10)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(run.Out), out);
            run.In += 8;
            run.Out += length;
            run.Column += length;
            taken = true;
        }
        return taken;
    }

    WRENFOLD_TARGET_AVX2 static void Copy(std::uint8_t* out, const std::uint8_t* in) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)));
    }
};

}  // namespace

WRENFOLD_TARGET_AVX2 TAdvance EncodeQuotedPrintableRunAvx2(const std::uint8_t* in, const std::uint8_t* end,
                                                           std::uint8_t* out, TQPEncodeLine& line) {
    return qp_encode::EncodeBlocks<TBlockAvx2>(in, end, out, line);
}

}  // namespace wrenfold::mime::kernels
