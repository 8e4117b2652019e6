#include <emmintrin.h>

#include "charset/bulk/kernels/utf7_write/block_writer.h"
#include "charset/bulk/kernels/utf7_write/utf7_write.h"
#include "cpu/simd_sse2.h"

namespace wrenfold::bulk_utf7 {

using cpu::TSse2;

namespace {

// The direct units by ranges of bytes.
template <bool kStandardRules>
struct TSse2Form {
    static constexpr bool kStandard = kStandardRules;
    using TMask = unsigned;
    static constexpr unsigned kBlock = 16;
    WRENFOLD_TARGET_SSE2 static unsigned DirectBlock(const std::uint8_t* in, std::uint8_t* out) {
        const __m128i packed = TSse2::PackedUnits(in);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
        const __m128i letters = TSse2::BytesIn(_mm_or_si128(packed, _mm_set1_epi8(0x20)), 'a', 'z');
        const __m128i digits = TSse2::BytesIn(packed, '-', ':');   // - . / 0-9 :
        const __m128i parens = TSse2::BytesIn(packed, '\'', ')');  // ' ( )
        const __m128i tabs = TSse2::BytesIn(packed, '\t', '\n');
        const __m128i single = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(packed, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(packed, _mm_set1_epi8('?'))),
            _mm_cmpeq_epi8(packed, _mm_set1_epi8('\r')));
        const __m128i direct =
            _mm_or_si128(_mm_or_si128(letters, digits), _mm_or_si128(_mm_or_si128(parens, tabs), single));
        if constexpr (kStandard) {
            return static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(direct, _mm_cmpeq_epi8(packed, _mm_set1_epi8(',')))));
        }
        return static_cast<unsigned>(_mm_movemask_epi8(direct));
    }
    WRENFOLD_TARGET_SSE2 static void StoreDirect(const std::uint8_t* in, unsigned, std::uint8_t* out) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), TSse2::PackedUnits(in));
    }
    static constexpr bool kEncodesRuns = false;
};

}  // namespace

WRENFOLD_TARGET_SSE2 unsigned DirectBlockSse2(const std::uint8_t* in, std::uint8_t* out) {
    return TSse2Form<false>::DirectBlock(in, out);
}

WRENFOLD_TARGET_SSE2 [[gnu::flatten]] TEncoded EncodeUtf16Sse2(TUtf7WriteState& state, const TBase64Pairs& pairs,
                                                               const std::uint8_t* in, std::size_t units,
                                                               std::uint8_t* out, std::size_t room) {
    return TUtf7BlockWriter<TSse2Form<false>>(state, pairs, in, units, out, room).Run();
}

WRENFOLD_TARGET_SSE2 [[gnu::flatten]] TEncoded EncodeUtf16StandardSse2(TUtf7WriteState& state,
                                                                       const TBase64Pairs& pairs,
                                                                       const std::uint8_t* in, std::size_t units,
                                                                       std::uint8_t* out, std::size_t room) {
    return TUtf7BlockWriter<TSse2Form<true>>(state, pairs, in, units, out, room).Run();
}

}  // namespace wrenfold::bulk_utf7
