#pragma once

// The bulk path's kernels for the wider registers: AVX2 (32 bytes) and
// AVX-512 (64 bytes, with the byte and word instructions of BW, the 128-entry
// byte permutes of VBMI and the byte and word compression of VBMI2). Each has
// the signature, the contract and the results of the kernel of the same name
// in its scalar form: it takes whole blocks in which no read can fail, stops
// before a block that might, writes scratch bytes only up to `outEnd`.
//
// They are built for their instruction sets by target attributes, whatever
// the build's own target, and may run only where the processor and the
// system have them.

#include <cstddef>
#include <cstdint>

#include "charset/bulk/inverse_table.h"
#include "charset/bulk/kernels.h"
#include "charset/bulk/utf7_kernels.h"

// What each AVX-512 form needs beyond F, BW and VL is said beside it; the
// dispatch's tables say the same.

namespace wrenfold::ascii_runs {

// --- ASCII runs: the contract of CopyScalar, WidenScalar, NarrowScalar ------

std::size_t CopyAvx2(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);
std::size_t WidenAvx2(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);
std::size_t NarrowAvx2(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);
std::size_t CopyAvx512(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);
std::size_t WidenAvx512(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);
std::size_t NarrowAvx512(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::uint8_t lo);

}  // namespace wrenfold::ascii_runs

namespace wrenfold::bulk_kernels {

// --- A single-byte charset and UTF-16LE ------------------------------------
// No AVX2 forms: a table look-up in AVX2 is a gather, which was measured
// slower than the SSE2 forms' loads one by one. The AVX-512 forms need VBMI.
TAdvance SingleByteToUtf16Avx512(const TDecodeTable& table, const std::uint8_t* in, const std::uint8_t* inEnd,
                                 std::uint8_t* out, std::uint8_t* outEnd);
TAdvance Utf16ToSingleByteAvx512(const TInverseTable& inverse, const std::uint8_t* in, const std::uint8_t* inEnd,
                                 std::uint8_t* out, std::uint8_t* outEnd);

// --- UTF-8 and UTF-16LE -------------------------------------------------------
// The AVX-512 forms need VBMI and VBMI2. Like the SSSE3 form, the UTF-8
// readers take only well-formed sequences in their blocks: a read that only
// the reader's leniency gives (a continuation byte's high bits unseen) is
// left to the scalar form.

TAdvance Utf8ToUtf16Avx2(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd);
TAdvance Utf8ToUtf16Avx512(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd);
TAdvance Utf16ToUtf8Avx2(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd);
TAdvance Utf16ToUtf8Avx512(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd);

}  // namespace wrenfold::bulk_kernels

namespace wrenfold::bulk_utf7 {

// --- UTF-7 reading: the contract of ClassifyScalar, DirectBytesScalar,
// DirectUnitsScalar and DecodeRunUnitsScalar -----------------------------------------------------------

void ClassifyAvx2(const std::uint8_t* in, TWindow& window);
void ClassifyAvx512(const std::uint8_t* in, TWindow& window);
std::size_t DirectBytesAvx2(const std::uint8_t* in, std::size_t count, std::uint8_t* out);
std::size_t DirectUnitsAvx2(const std::uint8_t* in, std::size_t count, std::uint8_t* out);
std::size_t DirectBytesAvx512(const std::uint8_t* in, std::size_t count, std::uint8_t* out);
std::size_t DirectUnitsAvx512(const std::uint8_t* in, std::size_t count, std::uint8_t* out);

// The contract of DecodeRunUnitsScalar; the values are the base64 alphabet's
// own, computed from the characters.
bool DecodeRunUnitsAvx2(const TBase64Values& values, const std::uint8_t* in, unsigned chars, unsigned units,
                        std::uint8_t* out);
bool DecodeRunUnitsAvx512(const TBase64Values& values, const std::uint8_t* in, unsigned chars, unsigned units,
                          std::uint8_t* out);

}  // namespace wrenfold::bulk_utf7
