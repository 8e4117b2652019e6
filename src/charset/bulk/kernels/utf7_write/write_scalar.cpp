#include "charset/bulk/utf7_kernels.h"
#include "charset/bulk/utf7_block_writer.h"
#include "encoding/encoding_tables.h"

namespace wrenfold::bulk_utf7 {

namespace {

struct TScalarForm {
    static unsigned DirectBlock(const std::uint8_t* in, std::uint8_t* out) {
        unsigned mask = 0;
        for (std::size_t i = 0; i < 16; ++i) {
            const std::uint16_t unit = Utf16UnitAt(in + 2 * i);
            out[i] = static_cast<std::uint8_t>(unit);
            mask |= IsUtf7DirectUnit(unit) ? 1u << i : 0u;
        }
        return mask;
    }
    static void StoreDirect(const std::uint8_t* in, std::uint8_t* out) {
        for (std::size_t i = 0; i < 16; ++i) out[i] = in[2 * i];
    }
    static constexpr bool kEncodesRuns = false;
};

}  // namespace

unsigned DirectBlockScalar(const std::uint8_t* in, std::uint8_t* out) { return TScalarForm::DirectBlock(in, out); }

void TBase64Pairs::Fill() {
    for (std::size_t bits = 0; bits < Pair.size(); ++bits) {
        Pair[bits] = static_cast<std::uint16_t>(static_cast<std::uint8_t>(Base64Alphabet[bits >> 6]) |
                                                static_cast<std::uint8_t>(Base64Alphabet[bits & 0x3F]) << 8);
    }
}

[[gnu::flatten]] TEncoded EncodeUtf16Scalar(TUtf7WriteState& state, const TBase64Pairs& pairs, const std::uint8_t* in,
                                            std::size_t units, std::uint8_t* out, std::size_t room) {
    return TUtf7BlockWriter<TScalarForm>(state, pairs, in, units, out, room).Run();
}

}  // namespace wrenfold::bulk_utf7
