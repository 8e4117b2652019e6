#pragma once

// Base64 decoding a register at a time, written once over a width wrapper
// (TSsse3, TAvx2): the characters are checked and turned into their values
// by nibble look-ups, and the values packed into three bytes of every four
// by two multiply-adds and two shuffles (the method of Muła and Lemire). A
// register's quanta before its first byte outside the alphabet are taken;
// past a line break between quanta, registers again; anything else goes to
// the scalar form, which stops before its quantum. Once two breaks show
// lines of one length, whole lines go at a fixed stride: each line's
// registers, then the register of its last characters and its break,
// checked against the line's form at once. A form's file defines
// WRENFOLD_FORM_TARGET (cpu/target.h) and includes this after base64.h and
// its width's header.

#include <bit>

namespace wrenfold::mime::kernels {
namespace {

template <class W>
struct TRegisterDecoder {
    using V = typename W::TVector;
    // For each low nibble, the high nibbles that do not make an alphabet
    // character, as bits; and the high nibble's bit. A character is in the
    // alphabet when the two have no bit in common.
    V LutLow, LutHigh;
    // What to add to a character of each high nibble ("/" apart) for its value.
    V LutRoll;
    V Mask2F, Pack;

    WRENFOLD_FORM_TARGET static TRegisterDecoder Make() {
        return {
            W::Table(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A),
            W::Table(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10),
            W::Table(0, 16, 19, 4, 0xBF, 0xBF, 0xB9, 0xB9, 0, 0, 0, 0, 0, 0, 0, 0), W::Bytes(0x2F),
            W::Table(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 0xFF, 0xFF, 0xFF, 0xFF)};
    }

    // Stores the register's bytes, whatever it holds (a whole register, of
    // which three quarters count); the characters in the alphabet, as bits.
    WRENFOLD_FORM_TARGET std::uint64_t Decode(V chars, std::uint8_t* out) const {
        const V highNibbles = W::And(W::template WordsShiftedRight<4>(chars), Mask2F);
        const V lowNibbles = W::And(chars, Mask2F);
        const V outside = W::And(W::Shuffle(LutLow, lowNibbles), W::Shuffle(LutHigh, highNibbles));
        const V isSlash = W::Equal(chars, Mask2F);
        const V values = W::Add(chars, W::Shuffle(LutRoll, W::Add(isSlash, highNibbles)));
        const V pairs = W::MultiplyAddBytes(values, W::Words(0x01400140));
        const V quads = W::MultiplyAddUnits(pairs, W::Words(0x00011000));
        W::Store(out, W::LaneFronts(W::Shuffle(quads, Pack)));
        return W::Mask(W::Equal(outside, W::Zero()));
    }
};

inline constexpr std::uint64_t LowBits(std::size_t n) {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// Lines of `Chars` characters (a multiple of four), each ended by CR LF or
// by LF.
struct TLineForm {
    std::size_t Chars = 0;
    std::size_t BreakLength = 0;
};

// Whole lines of `form` from `in`, which begins one, while they keep to it;
// where the lines stop.
template <class W>
WRENFOLD_FORM_TARGET TAdvance DecodeLines(const TRegisterDecoder<W>& d, TLineForm form, const std::uint8_t* in,
                                          const std::uint8_t* end, std::uint8_t* out) {
    using V = typename W::TVector;
    const std::size_t registers = form.Chars / W::kBytes, rest = form.Chars % W::kBytes;
    const std::uint64_t restWindow = LowBits(rest + form.BreakLength);
    const std::uint64_t lfAt = std::uint64_t{1} << (rest + form.BreakLength - 1);
    const std::uint64_t crAt = form.BreakLength == 2 ? std::uint64_t{1} << rest : 0;
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(form.Chars + form.BreakLength);
    const std::size_t lineOut = form.Chars / 4 * 3;
    // The last register's load and its whole store stay within the
    // contract's bounds with this much input past the line.
    while (end - in >= stride + static_cast<std::ptrdiff_t>(2 * W::kBytes)) {
        bool whole = true;
        for (std::size_t k = 0; k < registers; ++k) {
            whole &= d.Decode(W::Load(in + k * W::kBytes), out + k * (W::kBytes / 4 * 3)) == LowBits(W::kBytes);
        }
        const V last = W::Load(in + registers * W::kBytes);
        const std::uint64_t inAlphabet = d.Decode(last, out + registers * (W::kBytes / 4 * 3)) & restWindow;
        const std::uint64_t cr = W::Mask(W::Equal(last, W::Bytes('\r'))) & restWindow;
        const std::uint64_t lf = W::Mask(W::Equal(last, W::Bytes('\n'))) & restWindow;
        if (!whole || inAlphabet != LowBits(rest) || cr != crAt || lf != lfAt) break;
        in += stride;
        out += lineOut;
    }
    return {in, out};
}

template <class W>
WRENFOLD_FORM_TARGET TAdvance DecodeQuanta(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out,
                                           bool lineBreaks) {
    const TRegisterDecoder<W> d = TRegisterDecoder<W>::Make();
    // A store writes a whole register for three quarters of it: only with
    // room for the rest, which the contract's bound on the output gives
    // from this many characters on.
    constexpr std::ptrdiff_t kMinLeft = 4 * ((W::kBytes + 2) / 3);
    const std::uint8_t* lineStart = nullptr;  // after the last break passed over
    while (end - in >= kMinLeft) {
        const std::uint64_t inAlphabet = d.Decode(W::Load(in), out);
        if (inAlphabet == LowBits(W::kBytes)) {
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
        const std::uint8_t* lineEnd = in;
        while (in < end && (*in == '\r' || *in == '\n')) ++in;
        const TLineForm form{static_cast<std::size_t>(lineEnd - lineStart), static_cast<std::size_t>(in - lineEnd)};
        const bool oneBreak =
            (form.BreakLength == 2 && lineEnd[0] == '\r') || (form.BreakLength == 1 && *lineEnd == '\n');
        if (lineStart != nullptr && form.Chars % 4 == 0 && form.Chars >= W::kBytes && oneBreak) {
            const TAdvance lines = DecodeLines<W>(d, form, in, end, out);
            in = lines.In;
            out = lines.Out;
        }
        lineStart = in;
    }
    // The rest of a line (or of the input) one quantum at a time.
    return DecodeBase64QuantaScalar(in, end, out, lineBreaks);
}

}  // namespace
}  // namespace wrenfold::mime::kernels
