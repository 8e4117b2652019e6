// Whether bytes are well-formed UTF-8 by RFC 3629, as a whole: the scalar
// form walks the standard reader's step; the SSSE3 form looks up each pair
// of neighbouring bytes' nibbles in three tables (the method of Keiser and
// Lemire, "Validating UTF-8 in less than one instruction per byte"), which
// marks every kind of ill-formed pair, and checks that the third and fourth
// bytes of a sequence are continuation bytes and that none is cut short.
// The AVX2 form does the same for blocks of 32 bytes, each 128-bit lane
// looking up its own copy of the tables, and the AVX-512 form for blocks
// of 64.
#include <immintrin.h>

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

struct TTables {
    __m128i Byte1High;
    __m128i Byte1Low;
    __m128i Byte2High;
};

WRENFOLD_TARGET_SSSE3 inline TTables Tables() {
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
    return {byte1HighTable, byte1LowTable, byte2HighTable};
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
    const TTables tables = Tables();
    const __m128i prev1 = _mm_alignr_epi8(input, c.Previous, 15);
    const __m128i byte1High = _mm_shuffle_epi8(tables.Byte1High, HighNibbles(prev1));
    const __m128i byte1Low = _mm_shuffle_epi8(tables.Byte1Low, _mm_and_si128(prev1, _mm_set1_epi8(0x0F)));
    const __m128i byte2High = _mm_shuffle_epi8(tables.Byte2High, HighNibbles(input));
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

namespace {

WRENFOLD_TARGET_AVX2 inline __m256i Table256(__m128i table) { return _mm256_broadcastsi128_si256(table); }

struct TChecker256 {
    __m256i Error;
    __m256i Previous;
    __m256i PreviousIncomplete;
    __m256i Byte1High;
    __m256i Byte1Low;
    __m256i Byte2High;
};

WRENFOLD_TARGET_AVX2 inline __m256i HighNibbles256(__m256i v) {
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

WRENFOLD_TARGET_AVX2 inline void CheckBlock256(TChecker256& c, __m256i input) {
    if (_mm256_movemask_epi8(input) == 0) {
        c.Error = _mm256_or_si256(c.Error, c.PreviousIncomplete);
        c.PreviousIncomplete = _mm256_setzero_si256();
        c.Previous = input;
        return;
    }
    // The 32 bytes before each of the block's: the last block's high lane,
    // then this block's low lane, from which alignr takes its bytes.
    const __m256i before = _mm256_permute2x128_si256(c.Previous, input, 0x21);
    const __m256i prev1 = _mm256_alignr_epi8(input, before, 15);
    const __m256i byte1High = _mm256_shuffle_epi8(c.Byte1High, HighNibbles256(prev1));
    const __m256i byte1Low = _mm256_shuffle_epi8(c.Byte1Low, _mm256_and_si256(prev1, _mm256_set1_epi8(0x0F)));
    const __m256i byte2High = _mm256_shuffle_epi8(c.Byte2High, HighNibbles256(input));
    const __m256i special = _mm256_and_si256(_mm256_and_si256(byte1High, byte1Low), byte2High);
    const __m256i prev2 = _mm256_alignr_epi8(input, before, 14);
    const __m256i prev3 = _mm256_alignr_epi8(input, before, 13);
    const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(static_cast<char>(0xE0 - 1)));
    const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(static_cast<char>(0xF0 - 1)));
    const __m256i must23 = _mm256_cmpgt_epi8(_mm256_or_si256(third, fourth), _mm256_setzero_si256());
    const __m256i must23With80 = _mm256_and_si256(must23, _mm256_set1_epi8(static_cast<char>(0x80)));
    c.Error = _mm256_or_si256(c.Error, _mm256_xor_si256(must23With80, special));
    const __m256i lastLeads = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                               -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                                               static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
    c.PreviousIncomplete = _mm256_subs_epu8(input, lastLeads);
    c.Previous = input;
}

}  // namespace

WRENFOLD_TARGET_AVX2 bool Utf8WellFormedAvx2(const std::uint8_t* in, std::size_t count) {
    const TTables tables = Tables();
    TChecker256 c{_mm256_setzero_si256(),     _mm256_setzero_si256(),    _mm256_setzero_si256(),
                  Table256(tables.Byte1High), Table256(tables.Byte1Low), Table256(tables.Byte2High)};
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        CheckBlock256(c, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)));
        // Ill-formed text is found early: checked every 1 KiB.
        if ((i & 1023) == 1023 - 31 && !_mm256_testz_si256(c.Error, c.Error)) return false;
    }
    std::uint8_t last[32] = {};
    std::memcpy(last, in + i, count - i);
    CheckBlock256(c, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(last)));
    CheckBlock256(c, _mm256_setzero_si256());
    return _mm256_testz_si256(c.Error, c.Error) != 0;
}

// GCC 12 takes the intrinsics' own undefined registers (_mm512_undefined_*)
// for uninitialized values (its bug 105593, fixed in GCC 13); Clang, which
// builds the fuzz targets, and GCC each pass over the names they lack.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace {

struct TChecker512 {
    __m512i Error;
    __m512i Previous;
    __m512i PreviousIncomplete;
    __m512i Byte1High;
    __m512i Byte1Low;
    __m512i Byte2High;
};

WRENFOLD_TARGET_AVX512 inline __m512i HighNibbles512(__m512i v) {
    return _mm512_and_si512(_mm512_srli_epi16(v, 4), _mm512_set1_epi8(0x0F));
}

WRENFOLD_TARGET_AVX512 inline void CheckBlock512(TChecker512& c, __m512i input) {
    if (_mm512_movepi8_mask(input) == 0) {
        c.Error = _mm512_or_si512(c.Error, c.PreviousIncomplete);
        c.PreviousIncomplete = _mm512_setzero_si512();
        c.Previous = input;
        return;
    }
    // The last block's top lane, then this block's three low lanes.
    const __m512i before = _mm512_alignr_epi64(input, c.Previous, 6);
    const __m512i prev1 = _mm512_alignr_epi8(input, before, 15);
    const __m512i byte1High = _mm512_shuffle_epi8(c.Byte1High, HighNibbles512(prev1));
    const __m512i byte1Low = _mm512_shuffle_epi8(c.Byte1Low, _mm512_and_si512(prev1, _mm512_set1_epi8(0x0F)));
    const __m512i byte2High = _mm512_shuffle_epi8(c.Byte2High, HighNibbles512(input));
    const __m512i special = _mm512_and_si512(_mm512_and_si512(byte1High, byte1Low), byte2High);
    const __m512i prev2 = _mm512_alignr_epi8(input, before, 14);
    const __m512i prev3 = _mm512_alignr_epi8(input, before, 13);
    const __m512i third = _mm512_subs_epu8(prev2, _mm512_set1_epi8(static_cast<char>(0xE0 - 1)));
    const __m512i fourth = _mm512_subs_epu8(prev3, _mm512_set1_epi8(static_cast<char>(0xF0 - 1)));
    const __mmask64 must23 = _mm512_test_epi8_mask(_mm512_or_si512(third, fourth), _mm512_or_si512(third, fourth));
    const __m512i must23With80 = _mm512_maskz_mov_epi8(must23, _mm512_set1_epi8(static_cast<char>(0x80)));
    c.Error = _mm512_or_si512(c.Error, _mm512_xor_si512(must23With80, special));
    // Only the top three bytes can be leads that want more than the block.
    const __m512i lastLeads =
        _mm512_set_epi64(static_cast<long long>(0xBFDFEFFFFFFFFFFFull), -1, -1, -1, -1, -1, -1, -1);
    c.PreviousIncomplete = _mm512_subs_epu8(input, lastLeads);
    c.Previous = input;
}

}  // namespace

WRENFOLD_TARGET_AVX512 bool Utf8WellFormedAvx512(const std::uint8_t* in, std::size_t count) {
    const TTables tables = Tables();
    TChecker512 c{_mm512_setzero_si512(),
                  _mm512_setzero_si512(),
                  _mm512_setzero_si512(),
                  _mm512_broadcast_i32x4(tables.Byte1High),
                  _mm512_broadcast_i32x4(tables.Byte1Low),
                  _mm512_broadcast_i32x4(tables.Byte2High)};
    std::size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        CheckBlock512(c, _mm512_loadu_si512(in + i));
        if ((i & 1023) == 1023 - 63 && _mm512_test_epi8_mask(c.Error, c.Error) != 0) return false;
    }
    // The rest through a masked load, which reads no byte past the end.
    const __mmask64 rest = count - i == 0 ? 0 : ~0ull >> (64 - (count - i));
    CheckBlock512(c, _mm512_maskz_loadu_epi8(rest, in + i));
    CheckBlock512(c, _mm512_setzero_si512());
    return _mm512_test_epi8_mask(c.Error, c.Error) == 0;
}

#pragma GCC diagnostic pop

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

WRENFOLD_TARGET_AVX2 std::size_t UnitsBeforeSurrogateAvx2(const std::uint8_t* in, std::size_t units) {
    std::size_t i = 0;
    const __m256i mask = _mm256_set1_epi16(static_cast<short>(0xF800));
    const __m256i surrogate = _mm256_set1_epi16(static_cast<short>(0xD800));
    for (; i + 16 <= units; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_and_si256(v, mask), surrogate)) != 0) break;
    }
    return i + UnitsBeforeSurrogateSse2(in + 2 * i, units - i);
}

}  // namespace wrenfold::bulk_standard
