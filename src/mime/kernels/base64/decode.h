#pragma once

// Base64 decoding a register at a time, written once over a width wrapper
// (TSsse3, TAvx2): the characters are checked and turned into their values
// by nibble look-ups, and the values packed into three bytes of every four
// by two multiply-adds and two shuffles (the method of Muła and Lemire). A
// register with anything outside the alphabet goes to the scalar form,
// which stops before its quantum; after a line break, registers again. A
// form's file defines WRENFOLD_FORM_TARGET (cpu/target.h) and includes this
// after base64.h and its width's header.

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
    for (;;) {
        while (end - in >= kMinLeft) {
            const V chars = W::Load(in);
            const V highNibbles = W::And(W::template WordsShiftedRight<4>(chars), mask2F);
            const V lowNibbles = W::And(chars, mask2F);
            if (W::AnyInBoth(W::Shuffle(lutLow, lowNibbles), W::Shuffle(lutHigh, highNibbles))) break;
            const V isSlash = W::Equal(chars, mask2F);
            const V values = W::Add(chars, W::Shuffle(lutRoll, W::Add(isSlash, highNibbles)));
            const V pairs = W::MultiplyAddBytes(values, W::Words(0x01400140));
            const V quads = W::MultiplyAddUnits(pairs, W::Words(0x00011000));
            W::Store(out, W::LaneFronts(W::Shuffle(quads, pack)));
            in += W::kBytes;
            out += W::kBytes / 4 * 3;
        }
        // The rest of a line (or of the input) one quantum at a time.
        const TAdvance rest = DecodeBase64QuantaScalar(in, end, out, false);
        in = rest.In;
        out = rest.Out;
        if (!lineBreaks || in == end || (*in != '\r' && *in != '\n')) return rest;
        while (in < end && (*in == '\r' || *in == '\n')) ++in;
    }
}

}  // namespace
}  // namespace wrenfold::mime::kernels
