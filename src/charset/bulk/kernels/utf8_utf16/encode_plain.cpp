#include "charset/bulk/kernels/utf16_surrogates/utf16_surrogates.h"
#include "charset/bulk/kernels/utf8_utf16/utf8_utf16.h"

namespace wrenfold::bulk_kernels {

namespace {

// The units before the first half by `scan`, through `convert`, and the
// blocks that it leaves through the scalar form.
TAdvance ConvertBeforeHalf(bulk_standard::TUnitsBefore* scan, TUtfToUtf* convert, const std::uint8_t* in,
                           const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd) {
    const std::uint8_t* plainEnd = in + 2 * scan(in, Left(in, inEnd) / 2);
    const TAdvance fast = convert(in, plainEnd, out, outEnd);
    return Utf16ToUtf8Scalar(fast.In, plainEnd, fast.Out, outEnd);
}

}  // namespace

TAdvance Utf16ToUtf8PlainScalar(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                                std::uint8_t* outEnd) {
    return ConvertBeforeHalf(bulk_standard::UnitsBeforeSurrogateScalar, Utf16ToUtf8Scalar, in, inEnd, out, outEnd);
}

TAdvance Utf16ToUtf8PlainSsse3(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                               std::uint8_t* outEnd) {
    return ConvertBeforeHalf(bulk_standard::UnitsBeforeSurrogateSse2, Utf16ToUtf8Ssse3, in, inEnd, out, outEnd);
}

TAdvance Utf16ToUtf8PlainAvx2(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out,
                              std::uint8_t* outEnd) {
    return ConvertBeforeHalf(bulk_standard::UnitsBeforeSurrogateAvx2, Utf16ToUtf8Avx2, in, inEnd, out, outEnd);
}

}  // namespace wrenfold::bulk_kernels
