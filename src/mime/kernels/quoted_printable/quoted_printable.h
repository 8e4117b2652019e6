#pragma once

// The quoted-printable decoder's inner loop, for the decoder in its plain
// state with no white space held: the bytes that stand for themselves,
// complete escapes, soft line breaks ("=" CRLF, "=" LF) and line breaks
// (CRLF, LF), from the front of the input up to the first byte that the
// decoder's step must read: any other "=", a CR that no LF follows, or a
// space or TAB that another one or a line break follows, or that ends the
// input (it may end a line). A form may write no byte past out + (end - in).

#include <bit>
#include <cstdint>
#include <cstring>

#include "cpu/forms.h"
#include "encoding/encoding_tables.h"
#include "mime/kernels/kernel_support.h"

namespace wrenfold::mime::kernels {

using TDecodeQuotedPrintable = TAdvance(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out);

// The scalar form (decode_scalar.cpp) defines the result; the AVX2 and
// AVX-512 forms (decode_SET.cpp) class a block's bytes at once and squeeze
// out what the output drops. No SSSE3 form: a 16-byte form of the same
// method was no faster than the scalar one.
TDecodeQuotedPrintable DecodeQuotedPrintableRunScalar, DecodeQuotedPrintableRunAvx2, DecodeQuotedPrintableRunAvx512;

// The AVX-512 form compresses with VBMI2.
inline constexpr cpu::TForm<TDecodeQuotedPrintable> kDecodeQuotedPrintable[] = {
    {cpu::TInstructionSet::Scalar, DecodeQuotedPrintableRunScalar},
    {cpu::TInstructionSet::Avx2, DecodeQuotedPrintableRunAvx2},
    {cpu::TInstructionSet::Avx512, DecodeQuotedPrintableRunAvx512, cpu::TExtension::Vbmi2},
};

// The bytes that end a run of plain ones: one look-up, where four
// comparisons would cost a branch each. A lone LF is a line break that
// the output keeps as it stands: a plain byte here.
struct TRunEnds {
    bool Ends[256] = {};
    constexpr TRunEnds() {
        for (const char c : {'=', '\r', ' ', '\t'}) Ends[static_cast<unsigned char>(c)] = true;
    }
};
inline constexpr TRunEnds kRunEnds;

inline bool IsBreakOrSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One of the bytes that end a run of plain ones, where the run's rules take
// it (an escape, a soft or hard line break, a space that text follows);
// `in` and `out` as they were where they do not. Inline: every form calls
// it once an escape or so.
inline TAdvance DecodeQuotedPrintableSpecial(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out) {
    const std::ptrdiff_t left = end - in;
    const std::uint8_t c = *in;
    if (c == '=' && left >= 3) {
        const std::uint8_t high = HexHighNibbleTable[in[1]], low = HexValueTable[in[2]];
        if (high != NoTableValue && low != NoTableValue) {
            *out = static_cast<std::uint8_t>(high | low);
            return {in + 3, out + 1};
        }
        if (in[1] == '\r' && in[2] == '\n') return {in + 3, out};
    }
    if (c == '=' && left >= 2 && in[1] == '\n') return {in + 2, out};
    if (c == '\r' && left >= 2 && in[1] == '\n') {
        out[0] = '\r';
        out[1] = '\n';
        return {in + 2, out + 2};
    } else if ((c == ' ' || c == '\t') && left >= 2 && !IsBreakOrSpace(in[1])) {
        *out = c;
        return {in + 1, out + 1};
    }
    return {in, out};
}

// The scalar run up to `stop` (an escape may read on to `end`): what the
// scalar form does, and what the AVX2 form does in a block with a byte
// that ends a run, where blocks are dense with escapes.
inline TAdvance DecodeQuotedPrintableUpTo(const std::uint8_t* in, const std::uint8_t* stop, const std::uint8_t* end,
                                          std::uint8_t* out) {
    const std::uint8_t* high = HexHighNibbleTable.data();
    const std::uint8_t* low = HexValueTable.data();
    while (in < stop) {
        const std::uint8_t c = *in;
        if (!kRunEnds.Ends[c]) {
            *out++ = c;
            ++in;
            continue;
        }
        if (end - in < 3) {
            const TAdvance after = DecodeQuotedPrintableSpecial(in, end, out);
            if (after.In == in) break;
            in = after.In;
            out = after.Out;
            continue;
        }
        if (c == '=') {
            const std::uint8_t h = high[in[1]], l = low[in[2]];
            if ((h != NoTableValue) & (l != NoTableValue)) {
                *out++ = static_cast<std::uint8_t>(h | l);
                in += 3;
                continue;
            }
            if (in[1] == '\n') {
                in += 2;
                continue;
            }
            if (in[1] != '\r' || in[2] != '\n') break;
            in += 3;
        } else if (c == ' ' || c == '\t') {
            // Most often a space between words.
            if (IsBreakOrSpace(in[1])) break;
            *out++ = c;
            ++in;
        } else if (c == '\r' && in[1] == '\n') {
            out[0] = '\r';
            out[1] = '\n';
            out += 2;
            in += 2;
        } else {
            break;
        }
    }
    return {in, out};
}

// Eight bytes at a time in one 64-bit word: each byte that can end a run
// is found by an exact test of the word (no carry crosses a byte), so the
// common bytes, a space between words and a lone LF among them, are copied
// a word at a time and only an escape, a CR or white space that another
// one or a break follows costs a step of its own. Up to `stop` as
// DecodeQuotedPrintableUpTo, whose result it gives; it may read on past
// `stop` to `end`, and take bytes past `stop` where a word reaches there.
namespace words {
constexpr std::uint64_t kOnes = 0x0101010101010101u, kTops = 0x8080808080808080u, kLows = 0x7F7F7F7F7F7F7F7Fu;
// 0x80 in each byte of `word` that is `c`, 0 in every other.
inline std::uint64_t Equal(std::uint64_t word, std::uint8_t c) {
    const std::uint64_t x = word ^ (kOnes * c);
    return ~(((x & kLows) + kLows) | x) & kTops;
}
}  // namespace words

inline TAdvance DecodeQuotedPrintableWordsUpTo(const std::uint8_t* in, const std::uint8_t* stop,
                                               const std::uint8_t* end, std::uint8_t* out) {
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint8_t* high = HexHighNibbleTable.data();
        const std::uint8_t* low = HexValueTable.data();
        // A word reads the byte after it too, and what ends a run the two
        // after that.
        while (in < stop && end - in >= 10) {
            std::uint64_t word;
            std::memcpy(&word, in, 8);
            const std::uint64_t breaks = words::Equal(word, '\r') | words::Equal(word, '\n');
            const std::uint64_t spaces = words::Equal(word, ' ') | words::Equal(word, '\t');
            const std::uint64_t nextBreakOrSpace = (breaks | spaces) >> 8 | std::uint64_t{IsBreakOrSpace(in[8])} << 63;
            const std::uint64_t ends = words::Equal(word, '=') | words::Equal(word, '\r') | (spaces & nextBreakOrSpace);
            std::memcpy(out, &word, 8);
            if (ends == 0) {
                in += 8;
                out += 8;
                continue;
            }
            const int plain = std::countr_zero(ends) >> 3;
            in += plain;
            out += plain;
            const std::uint8_t c = *in;
            if (c == '=') {
                std::uint8_t h = high[in[1]], l = low[in[2]];
                if ((h != NoTableValue) & (l != NoTableValue)) {
                    // UTF-8 text escapes a character's bytes one after another.
                    do {
                        *out++ = static_cast<std::uint8_t>(h | l);
                        in += 3;
                    } while (end - in >= 3 && *in == '=' && (h = high[in[1]]) != NoTableValue &&
                             (l = low[in[2]]) != NoTableValue);
                    continue;
                }
                if (in[1] == '\n') {
                    in += 2;
                    continue;
                }
                if (in[1] != '\r' || in[2] != '\n') return {in, out};
                in += 3;
            } else if (c == '\r' && in[1] == '\n') {
                out[0] = '\r';
                out[1] = '\n';
                out += 2;
                in += 2;
            } else {
                // A lone CR, or white space that may end a line.
                return {in, out};
            }
        }
    }
    return DecodeQuotedPrintableUpTo(in, stop > in ? stop : in, end, out);
}

}  // namespace wrenfold::mime::kernels
