#pragma once

// Base64 decoding a register at a time, written once over a width wrapper
// (TSsse3, TAvx2): the characters are checked and turned into their values
// by nibble look-ups, and the values packed into three bytes of every four
// by two multiply-adds and two shuffles (the method of Muła and Lemire). A
// register's quanta before its first byte outside the alphabet are taken;
// past a line break between quanta, registers again; anything else goes to
// the scalar form, which stops before its quantum. A
// form's file defines WRENFOLD_FORM_TARGET (cpu/target.h) and includes this
// after base64.h and its width's header.

#include <bit>

namespace wrenfold::mime::kernels {
namespace {

template <class W>
WRENFOLD_FORM_TARGET TAdvance DecodeQuanta(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out,
                                           bool lineBreaks) {
    using V = typename W::TVector;
    // For each low nibble, the high nibbles that do not make an alphabet
    // character, as bits; and the high nibble's bit. A character is in the
    // alphabet when the two have no bit in common.
    const V lutLow =
        W::Table(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const V lutHigh =
        W::Table(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    // What to add to a character of each high nibble ("/" apart) for its value.
    const V lutRoll = W::Table(0, 16, 19, 4, 0xBF, 0xBF, 0xB9, 0xB9, 0, 0, 0, 0, 0, 0, 0, 0);
    const V mask2F = W::Bytes(0x2F);
    const V pack = W::Table(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 0xFF, 0xFF, 0xFF, 0xFF);
    // A store writes a whole register for three quarters of it: only with
    // room for the rest, which the contract's bound on the output gives
    // from this many characters on.
    constexpr std::ptrdiff_t kMinLeft = 4 * ((W::kBytes + 2) / 3);
    const std::uint64_t all = W::kBytes == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << W::kBytes) - 1;
    while (end - in >= kMinLeft) {
        const V chars = W::Load(in);
        const V highNibbles = W::And(W::template WordsShiftedRight<4>(chars), mask2F);
        const V lowNibbles = W::And(chars, mask2F);
        const V outside = W::And(W::Shuffle(lutLow, lowNibbles), W::Shuffle(lutHigh, highNibbles));
        const V isSlash = W::Equal(chars, mask2F);
        const V values = W::Add(chars, W::Shuffle(lutRoll, W::Add(isSlash, highNibbles)));
        const V pairs = W::MultiplyAddBytes(values, W::Words(0x01400140));
        const V quads = W::MultiplyAddUnits(pairs, W::Words(0x00011000));
        W::Store(out, W::LaneFronts(W::Shuffle(quads, pack)));
        const std::uint64_t inAlphabet = W::Mask(W::Equal(outside, W::Zero()));
        if (inAlphabet == all) {
            in += W::kBytes;
            out += W::kBytes / 4 * 3;
            continue;
        }
        // The whole quanta before the first other byte are written already.
        const std::size_t first = static_cast<std::size_t>(std::countr_zero(~inAlphabet));
        in += first / 4 * 4;
        out += first / 4 * 3;
        if (!lineBreaks || first % 4 != 0 || (*in != '\r' && *in != '\n')) break;
        // A line break between quanta, then registers again.
        while (in < end && (*in == '\r' || *in == '\n')) ++in;
    }
    // The rest of a line (or of the input) one quantum at a time.
    return DecodeBase64QuantaScalar(in, end, out, lineBreaks);
}

}  // namespace
}  // namespace wrenfold::mime::kernels
