#include "charset/bulk/kernel_support.h"
#include "charset/bulk/kernels.h"

namespace wrenfold::bulk_kernels {

TDecodeTable MakeDecodeTable(const TCodeTable& table) {
    TDecodeTable marked{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
        marked.Marked[byte] = table[byte] == 0 ? kNoCharacter : table[byte];
    }
    marked.Units = table;
    return marked;
}

namespace {

// One block of 16 bytes through the table; false where a byte has no
// character.
inline bool TableBlock16(const TDecodeTable& table, const std::uint8_t* in, std::uint8_t* out) {
    std::uint32_t marks = 0;
    for (std::size_t k = 0; k < 16; ++k) {
        const std::uint32_t entry = table.Marked[in[k]];
        marks |= entry;
        Store16(out + 2 * k, entry);
    }
    return (marks & kNoCharacter) == 0;
}

// One block of 8 units through the inverse table; false where a unit is
// not in it.
inline bool InverseBlock8(const TInverseTable& inverse, const std::uint8_t* in, std::uint8_t* out) {
    std::uint32_t found = TInverseTable::kFound;
    for (std::size_t k = 0; k < 8; ++k) {
        const std::uint16_t entry = inverse.Entry(static_cast<char16_t>(Load16(in + 2 * k)));
        found &= entry;
        out[k] = static_cast<std::uint8_t>(entry);
    }
    return found != 0;
}

}  // namespace

TAdvance SingleByteToUtf16Scalar(const TDecodeTable& table, const std::uint8_t* in, const std::uint8_t* inEnd,
                                 std::uint8_t* out, std::uint8_t* outEnd) {
    while (Left(in, inEnd) >= 16 && Left(out, outEnd) >= 32) {
        if (!TableBlock16(table, in, out)) break;
        in += 16;
        out += 32;
    }
    return {in, out};
}

TAdvance Utf16ToSingleByteScalar(const TInverseTable& inverse, const std::uint8_t* in, const std::uint8_t* inEnd,
                                 std::uint8_t* out, std::uint8_t* outEnd) {
    while (Left(in, inEnd) >= 16 && Left(out, outEnd) >= 8) {
        if (!InverseBlock8(inverse, in, out)) break;
        in += 16;
        out += 8;
    }
    return {in, out};
}

}  // namespace wrenfold::bulk_kernels
