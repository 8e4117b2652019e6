#include <emmintrin.h>

#include "charset/bulk/kernels/kernel_support.h"
#include "charset/bulk/kernels/utf7_read/utf7_read.h"
#include "cpu/simd_sse2.h"

namespace wrenfold::bulk_utf7 {

using bulk_kernels::CountTrailingOnes;

namespace {

// Bit i set where byte i of the block is neither "+", 0 nor above 0x7F.
WRENFOLD_TARGET_SSE2 inline unsigned DirectByteMask(__m128i block) {
    // As signed bytes, [1, 0x7F] is "greater than 0".
    const __m128i ascii = _mm_cmpgt_epi8(block, _mm_setzero_si128());
    const __m128i plus = _mm_cmpeq_epi8(block, _mm_set1_epi8('+'));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(plus, ascii)));
}

struct TBlockClasses {
    std::uint64_t Stop, Base64, Dash;
};

// The classes of the 16 bytes at `in`, and the bytes as units to `wide`.
WRENFOLD_TARGET_SSE2 inline TBlockClasses ClassifyBlock(const std::uint8_t* in, std::uint8_t* wide) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(wide), _mm_unpacklo_epi8(block, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(wide + 16), _mm_unpackhi_epi8(block, zero));
    const __m128i plus = _mm_cmpeq_epi8(block, _mm_set1_epi8('+'));
    // Letters, "/" and the digits (0x2F to 0x39), "+".
    const __m128i base64 =
        _mm_or_si128(_mm_or_si128(cpu::TSse2::BytesIn(_mm_or_si128(block, _mm_set1_epi8(0x20)), 'a', 'z'),
                                  cpu::TSse2::BytesIn(block, '/', '9')),
                     plus);
    // As signed bytes, [1, 0x7F] is "greater than 0".
    const __m128i direct = _mm_andnot_si128(plus, _mm_cmpgt_epi8(block, zero));
    const __m128i dash = _mm_cmpeq_epi8(block, _mm_set1_epi8('-'));
    return {static_cast<std::uint64_t>(_mm_movemask_epi8(direct) ^ 0xFFFF),
            static_cast<std::uint64_t>(_mm_movemask_epi8(base64)), static_cast<std::uint64_t>(_mm_movemask_epi8(dash))};
}

}  // namespace

WRENFOLD_TARGET_SSE2 void ClassifySse2(const std::uint8_t* in, TWindow& window) {
    const TBlockClasses c0 = ClassifyBlock(in, window.Wide);
    const TBlockClasses c1 = ClassifyBlock(in + 16, window.Wide + 32);
    const TBlockClasses c2 = ClassifyBlock(in + 32, window.Wide + 64);
    const TBlockClasses c3 = ClassifyBlock(in + 48, window.Wide + 96);
    window.Stop = c0.Stop | c1.Stop << 16 | c2.Stop << 32 | c3.Stop << 48;
    window.Base64 = c0.Base64 | c1.Base64 << 16 | c2.Base64 << 32 | c3.Base64 << 48;
    window.Dash = c0.Dash | c1.Dash << 16 | c2.Dash << 32 | c3.Dash << 48;
}

WRENFOLD_TARGET_SSE2 std::size_t DirectBytesSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), block);
        const unsigned mask = DirectByteMask(block);
        if (mask != 0xFFFFu) return i + CountTrailingOnes(mask);
    }
    return i + DirectBytesScalar(in + i, count - i, out + i);
}

WRENFOLD_TARGET_SSE2 std::size_t DirectUnitsSse2(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi8(block, zero));
        const unsigned mask = DirectByteMask(block);
        if (mask != 0xFFFFu) return i + CountTrailingOnes(mask);
    }
    return i + DirectUnitsScalar(in + i, count - i, out + 2 * i);
}

}  // namespace wrenfold::bulk_utf7
