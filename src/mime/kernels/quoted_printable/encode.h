#pragma once

// The quoted-printable encoder's inner loop, for the encoder with nothing
// held (no white space or CR that may end a line, no token that waits on
// the line's end): the bytes that stand for themselves and the escapes,
// written as tokens on lines of at most 76 characters with soft breaks
// placed by column, and the text's own line breaks, up to the first byte
// whose encoding depends on what the run cannot see: a space or TAB that
// a line break or the end of the input follows, a "." that begins a line,
// a token that is the 76th character unless the line ends after it, a CR
// at the end of the input. The encoder's own step takes that byte. A form
// may write no byte past out + 4 * (end - in) + kEncodeQuotedPrintableSlack.

#include <array>
#include <cstdint>
#include <cstring>

#include "cpu/forms.h"
#include "mime/kernels/kernel_support.h"

namespace wrenfold::mime::kernels {

// Where the encoder's line stands, in and out of a run.
struct TQPEncodeLine {
    int Column = 0;          // 0 to 75, the characters on the line so far
    bool SoftCrlf = true;    // soft breaks end in CRLF, else LF
    bool Text = true;        // CRLF and LF are line breaks, else CR and LF are escaped
    bool FollowText = true;  // soft breaks take the line end of the text's last break
};

using TEncodeQuotedPrintable = TAdvance(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out,
                                        TQPEncodeLine& line);

inline constexpr std::size_t kEncodeQuotedPrintableSlack = 8;

// The scalar form (encode_scalar.cpp) defines the result; the AVX2 and
// AVX-512 forms (encode_SET.cpp, encode_blocks.h) class 64 bytes at once,
// copy runs of bytes that stand for themselves and write bytes and escapes
// mixed as far as the line allows. The AVX-512 form spreads with VBMI and
// compresses with VBMI2.
TEncodeQuotedPrintable EncodeQuotedPrintableRunScalar, EncodeQuotedPrintableRunAvx2, EncodeQuotedPrintableRunAvx512;

inline constexpr cpu::TForm<TEncodeQuotedPrintable> kEncodeQuotedPrintable[] = {
    {cpu::TInstructionSet::Scalar, EncodeQuotedPrintableRunScalar},
    {cpu::TInstructionSet::Avx2, EncodeQuotedPrintableRunAvx2},
    {cpu::TInstructionSet::Avx512, EncodeQuotedPrintableRunAvx512, cpu::TExtension::Vbmi2},
};

namespace qp_encode {

inline constexpr int kMaxLineContent = 75;  // and the soft break's "="

enum TClass : std::uint8_t { Literal, Escape, Space, Cr, Lf };

// Each byte's class and its token, four bytes to a token so that one store
// writes it (the fourth is written over by what follows).
struct TTokens {
    TClass Class[256] = {};
    std::uint8_t Text[256][4] = {};
    constexpr TTokens() {
        constexpr char kHex[] = "0123456789ABCDEF";
        for (int c = 0; c < 256; ++c) {
            const bool literal = c >= 33 && c <= 126 && c != '=';
            Class[c] = literal ? Literal : Escape;
            Text[c][0] = static_cast<std::uint8_t>(literal ? c : '=');
            Text[c][1] = static_cast<std::uint8_t>(kHex[c >> 4]);
            Text[c][2] = static_cast<std::uint8_t>(kHex[c & 15]);
        }
        Class[static_cast<unsigned char>(' ')] = Space;
        Class[static_cast<unsigned char>('\t')] = Space;
        Text[static_cast<unsigned char>(' ')][0] = ' ';
        Text[static_cast<unsigned char>('\t')][0] = '\t';
        Class[static_cast<unsigned char>('\r')] = Cr;
        Class[static_cast<unsigned char>('\n')] = Lf;
    }
};
inline constexpr TTokens kTokens;

inline bool IsBreak(std::uint8_t c) { return c == '\r' || c == '\n'; }

// The run's state in locals, for the forms' loops to keep in registers.
struct TRun {
    const std::uint8_t* In;
    const std::uint8_t* End;
    std::uint8_t* Out;
    int Column;
    bool SoftCrlf;
    const bool Text;
    const bool FollowText;

    explicit TRun(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out, const TQPEncodeLine& line)
        : In(in),
          End(end),
          Out(out),
          Column(line.Column),
          SoftCrlf(line.SoftCrlf),
          Text(line.Text),
          FollowText(line.FollowText) {}

    TAdvance Done(TQPEncodeLine& line) const {
        line.Column = Column;
        line.SoftCrlf = SoftCrlf;
        return {In, Out};
    }

    // Whether the line may end after the byte at `at`: a break (in text)
    // or the end follows it, or may.
    bool LineMayEndAfter(const std::uint8_t* at) const { return at + 1 == End || (Text && IsBreak(at[1])); }

    [[gnu::always_inline]] void HardBreak(bool crlf) {
        Out[0] = crlf ? '\r' : '\n';
        Out[1] = '\n';
        Out += 1 + crlf;
        Column = 0;
        if (FollowText) SoftCrlf = crlf;
    }

    // The token of the byte at In; false where the encoder's step must
    // take it.
    [[gnu::always_inline]] bool Token() {
        const std::uint8_t c = *In;
        int length = 1;
        switch (Text ? kTokens.Class[c] : (kTokens.Class[c] >= Cr ? Escape : kTokens.Class[c])) {
        case Literal:
            if (Column == 0 && c == '.') return false;
            break;
        case Space:
            if (LineMayEndAfter(In)) return false;
            break;
        case Escape: length = 3; break;
        case Cr:
            if (In + 1 == End) return false;
            if (In[1] == '\n') {
                HardBreak(true);
                In += 2;
                return true;
            }
            length = 3;
            break;
        case Lf:
            HardBreak(false);
            ++In;
            return true;
        }
        if (Column + length > kMaxLineContent) {
            // The 76th character where the line ends after it.
            if (Column + length == kMaxLineContent + 1 && LineMayEndAfter(In)) return false;
            Out[0] = '=';
            Out[1] = SoftCrlf ? '\r' : '\n';
            Out[2] = '\n';
            Out += 2 + SoftCrlf;
            Column = 0;
        }
        std::memcpy(Out, kTokens.Text[c], 4);
        Out += length;
        Column += length;
        ++In;
        return true;
    }
};

}  // namespace qp_encode
}  // namespace wrenfold::mime::kernels
