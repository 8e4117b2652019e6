#include "charset/bulk/kernels/utf7_write/block_writer.h"
#include "charset/bulk/kernels/utf7_write/utf7_write.h"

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

[[gnu::flatten]] TEncoded EncodeUtf16Scalar(TUtf7WriteState& state, const TBase64Pairs& pairs, const std::uint8_t* in,
                                            std::size_t units, std::uint8_t* out, std::size_t room) {
    return TUtf7BlockWriter<TScalarForm>(state, pairs, in, units, out, room).Run();
}

}  // namespace wrenfold::bulk_utf7
