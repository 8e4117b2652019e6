#pragma once

// For the AVX-512 forms: a table of 256 units (a single-byte table, or two
// pages of the writer's inverse table) held as its low or high bytes in
// four registers of 64, two 128-entry halves that one VBMI permute over a
// pair reaches, and the bytes' entries looked up there.

#include "cpu/simd_avx512.h"

#include <array>
#include <cstdint>

namespace wrenfold::bulk_kernels::table_registers {

// In each form's file a copy of its own: the index tables are the
// library's constants, which the shared library must not export.
namespace {

using TIndex = std::array<std::uint8_t, 64>;

// Byte `k` of each unit of two registers of 32 units: 64 bytes.
template <int K>
alignas(64) constexpr TIndex kByteOfUnits = [] {
    TIndex index{};
    for (int i = 0; i < 64; ++i) index[i] = static_cast<std::uint8_t>(2 * i + K);
    return index;
}();

// Units 32 * Half up of 64 low and 64 high bytes.
template <int Half>
alignas(64) constexpr TIndex kInterleave = [] {
    TIndex index{};
    for (int i = 0; i < 64; ++i) index[i] = static_cast<std::uint8_t>((i & 1) * 64 + 32 * Half + i / 2);
    return index;
}();

WRENFOLD_TARGET_AVX512_VBMI inline __m512i Index(const TIndex& index) { return _mm512_load_si512(index.data()); }

// A table's low or high bytes as four registers of 64 entries: two
// 128-entry halves, each reached by one VBMI permute over a pair.
struct TTableBytes {
    __m512i Lower0, Lower1, Upper0, Upper1;
};

// Byte K of each of the 64 units at `at`.
template <int K>
WRENFOLD_TARGET_AVX512_VBMI inline __m512i TablePart(const std::uint8_t* at) {
    return _mm512_permutex2var_epi8(_mm512_loadu_si512(at), Index(kByteOfUnits<K>), _mm512_loadu_si512(at + 64));
}

template <int K>
WRENFOLD_TARGET_AVX512_VBMI inline TTableBytes TableBytes(const std::uint16_t* units) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(units);
    return {TablePart<K>(at), TablePart<K>(at + 128), TablePart<K>(at + 256), TablePart<K>(at + 384)};
}

// The bytes' entries, from one half or the other by their high bit.
WRENFOLD_TARGET_AVX512_VBMI inline __m512i Look(const TTableBytes& t, __m512i bytes, __mmask64 upper) {
    return _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(t.Lower0, bytes, t.Lower1),
                                  _mm512_permutex2var_epi8(t.Upper0, bytes, t.Upper1));
}

}  // namespace
}  // namespace wrenfold::bulk_kernels::table_registers
