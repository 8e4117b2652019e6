#include "charset/bulk/kernels/utf7_write/block_writer.h"
#include "charset/bulk/kernels/utf7_write/utf7_write.h"

namespace wrenfold::bulk_utf7 {

namespace {

template <bool kStandardRules>
struct TScalarForm {
    static constexpr bool kStandard = kStandardRules;
    using TMask = unsigned;
    static constexpr unsigned kBlock = 16;
    static unsigned DirectBlock(const std::uint8_t* in, std::uint8_t* out) {
        unsigned mask = 0;
        for (std::size_t i = 0; i < 16; ++i) {
            const std::uint16_t unit = Utf16UnitAt(in + 2 * i);
            out[i] = static_cast<std::uint8_t>(unit);
            mask |= IsUtf7DirectUnit(unit) || (kStandard && unit == ',') ? 1u << i : 0u;
        }
        return mask;
    }
    static void StoreDirect(const std::uint8_t* in, unsigned, std::uint8_t* out) {
        for (std::size_t i = 0; i < 16; ++i) out[i] = in[2 * i];
    }
    static constexpr bool kEncodesRuns = false;
};

}  // namespace

unsigned DirectBlockScalar(const std::uint8_t* in, std::uint8_t* out) {
    return TScalarForm<false>::DirectBlock(in, out);
}

[[gnu::flatten]] TEncoded EncodeUtf16Scalar(TUtf7WriteState& state, const TBase64Pairs& pairs, const std::uint8_t* in,
                                            std::size_t units, std::uint8_t* out, std::size_t room) {
    return TUtf7BlockWriter<TScalarForm<false>>(state, pairs, in, units, out, room).Run();
}

[[gnu::flatten]] TEncoded EncodeUtf16StandardScalar(TUtf7WriteState& state, const TBase64Pairs& pairs,
                                                    const std::uint8_t* in, std::size_t units, std::uint8_t* out,
                                                    std::size_t room) {
    return TUtf7BlockWriter<TScalarForm<true>>(state, pairs, in, units, out, room).Run();
}

}  // namespace wrenfold::bulk_utf7
