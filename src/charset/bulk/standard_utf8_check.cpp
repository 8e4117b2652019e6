// Whether bytes are well-formed UTF-8 by RFC 3629, as a whole: the scalar
// form walks the standard reader's step; the SSSE3 form looks up each pair
// of neighbouring bytes' nibbles in three tables (the method of Keiser and
// Lemire, "Validating UTF-8 in less than one instruction per byte"), which
// marks every kind of ill-formed pair, and checks that the third and fourth
// bytes of a sequence are continuation bytes and that none is cut short.
#include <tmmintrin.h>

#include <cstring>

#include "charset/bulk/standard_utf.h"
#include "charset/bulk/target.h"
#include "charset/standard/utf8.h"

namespace wrenfold::bulk_standard {

bool Utf8WellFormedScalar(const std::uint8_t* in, std::size_t count) {
    std::size_t i = 0;
    while (i < count) {
        const standard::TUtf8PointStep step = standard::DecodeUtf8Point(in + i, count - i);
        if (step.Failed) return false;
        i += step.Used;
    }
    return true;
}

namespace {

// The marks of ill-formed pairs: a pair is ill-formed where the marks of
// its first byte's high nibble, its first byte's low nibble and its second
// byte's high nibble share a bit.
constexpr std::uint8_t kTooShort = 1 << 0;   // a lead, then no continuation
constexpr std::uint8_t kTooLong = 1 << 1;    // ASCII, then a continuation
constexpr std::uint8_t kOverlong3 = 1 << 2;  // E0 80-9F
constexpr std::uint8_t kTooLarge = 1 << 3;   // F4 90-BF, F5-FF
constexpr std::uint8_t kSurrogate = 1 << 4;  // ED A0-BF
constexpr std::uint8_t kOverlong2 = 1 << 5;  // C0-C1
constexpr std::uint8_t kTooLarge1000 = 1 << 6;
constexpr std::uint8_t kOverlong4 = 1 << 6;  // F0 80-8F
constexpr std::uint8_t kTwoConts = 1 << 7;   // two continuations: right only as a third or fourth byte
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

WRENFOLD_TARGET_SSSE3 inline __m128i Table(std::uint8_t e0, std::uint8_t e1, std::uint8_t e2, std::uint8_t e3,
                                           std::uint8_t e4, std::uint8_t e5, std::uint8_t e6, std::uint8_t e7,
                                           std::uint8_t e8, std::uint8_t e9, std::uint8_t e10, std::uint8_t e11,
                                           std::uint8_t e12, std::uint8_t e13, std::uint8_t e14, std::uint8_t e15) {
    return _mm_setr_epi8(static_cast<char>(e0), static_cast<char>(e1), static_cast<char>(e2), static_cast<char>(e3),
                         static_cast<char>(e4), static_cast<char>(e5), static_cast<char>(e6), static_cast<char>(e7),
                         static_cast<char>(e8), static_cast<char>(e9), static_cast<char>(e10), static_cast<char>(e11),
                         static_cast<char>(e12), static_cast<char>(e13), static_cast<char>(e14),
                         static_cast<char>(e15));
}

struct TChecker {
    __m128i Error;
    __m128i Previous;
    __m128i PreviousIncomplete;
};

WRENFOLD_TARGET_SSSE3 inline __m128i HighNibbles(__m128i v) {
    return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
}

WRENFOLD_TARGET_SSSE3 inline void CheckBlock(TChecker& c, __m128i input) {
    if (_mm_movemask_epi8(input) == 0) {
        // ASCII ends any sequence: one still open before it is cut short.
        c.Error = _mm_or_si128(c.Error, c.PreviousIncomplete);
        c.PreviousIncomplete = _mm_setzero_si128();
        c.Previous = input;
        return;
    }
    const __m128i byte1HighTable =
        Table(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTwoConts, kTwoConts,
              kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
              kTooShort | kTooLarge | kTooLarge1000 | kOverlong4);
    constexpr std::uint8_t kLarge = kCarry | kTooLarge | kTooLarge1000;
    const __m128i byte1LowTable =
        Table(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry, kCarry | kTooLarge,
              kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge | kSurrogate, kLarge, kLarge);
    constexpr std::uint8_t kCont = kTooLong | kOverlong2 | kTwoConts;
    const __m128i byte2HighTable = Table(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                                         kTooShort, kCont | kOverlong3 | kTooLarge1000 | kOverlong4,
                                         kCont | kOverlong3 | kTooLarge, kCont | kSurrogate | kTooLarge,
                                         kCont | kSurrogate | kTooLarge, kTooShort, kTooShort, kTooShort, kTooShort);
    const __m128i prev1 = _mm_alignr_epi8(input, c.Previous, 15);
    const __m128i byte1High = _mm_shuffle_epi8(byte1HighTable, HighNibbles(prev1));
    const __m128i byte1Low = _mm_shuffle_epi8(byte1LowTable, _mm_and_si128(prev1, _mm_set1_epi8(0x0F)));
    const __m128i byte2High = _mm_shuffle_epi8(byte2HighTable, HighNibbles(input));
    const __m128i special = _mm_and_si128(_mm_and_si128(byte1High, byte1Low), byte2High);
    const __m128i prev2 = _mm_alignr_epi8(input, c.Previous, 14);
    const __m128i prev3 = _mm_alignr_epi8(input, c.Previous, 13);
    // Bytes two after a lead of three or four, or three after a lead of
    // four: continuations, which the tables mark as two in a row.
    const __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(static_cast<char>(0xE0 - 1)));
    const __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(static_cast<char>(0xF0 - 1)));
    const __m128i must23 = _mm_cmpgt_epi8(_mm_or_si128(third, fourth), _mm_setzero_si128());
    const __m128i must23With80 = _mm_and_si128(must23, _mm_set1_epi8(static_cast<char>(0x80)));
    c.Error = _mm_or_si128(c.Error, _mm_xor_si128(must23With80, special));
    // A lead in the last three bytes that wants more than the block holds.
    const __m128i lastLeads =
        _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                      static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
    c.PreviousIncomplete = _mm_subs_epu8(input, lastLeads);
    c.Previous = input;
}

}  // namespace

WRENFOLD_TARGET_SSSE3 bool Utf8WellFormedSsse3(const std::uint8_t* in, std::size_t count) {
    TChecker c{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        CheckBlock(c, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
    }
    // The rest, and then ASCII: a sequence open at the end is cut short.
    std::uint8_t last[16] = {};
    std::memcpy(last, in + i, count - i);
    CheckBlock(c, _mm_loadu_si128(reinterpret_cast<const __m128i*>(last)));
    CheckBlock(c, _mm_setzero_si128());
    return _mm_movemask_epi8(_mm_cmpeq_epi8(c.Error, _mm_setzero_si128())) == 0xFFFF;
}

}  // namespace wrenfold::bulk_standard

namespace wrenfold::bulk_standard {

std::size_t UnitsBeforeSurrogateScalar(const std::uint8_t* in, std::size_t units) {
    for (std::size_t i = 0; i < units; ++i) {
        if ((in[2 * i + 1] & 0xF8) == 0xD8) return i;
    }
    return units;
}

WRENFOLD_TARGET_SSE2 std::size_t UnitsBeforeSurrogateSse2(const std::uint8_t* in, std::size_t units) {
    std::size_t i = 0;
    const __m128i mask = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
    for (; i + 8 <= units; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, mask), surrogate)) != 0) break;
    }
    return i + UnitsBeforeSurrogateScalar(in + 2 * i, units - i);
}

}  // namespace wrenfold::bulk_standard
