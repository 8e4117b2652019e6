// The quoted-printable encoder's run in every form this processor has,
// against the scalar form, which defines it: each escape, white space, line
// break and "." at every place around the vector forms' blocks (32 and 64
// bytes, and the byte read after a block) from many columns, so that a
// block's end and the line's last column fall before, on and after it; and
// every input cut at every length. Each form's output room is exactly what
// the contract allows, its input followed by bytes that would change the
// answer where a form read them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kernels/kernel_test_support.h"
#include "mime/kernels/quoted_printable/encode.h"

namespace wrenfold::kernel_tests {
namespace {

using mime::kernels::TAdvance;
using mime::kernels::TQPEncodeLine;
using TEncodeCase = TFormCase<mime::kernels::TEncodeQuotedPrintable>;

class QuotedPrintableEncodeRun : public ::testing::TestWithParam<TEncodeCase> {};

struct TRun {
    std::size_t Taken;
    std::string Out;
    TQPEncodeLine Line;
};

TRun RunOf(mime::kernels::TEncodeQuotedPrintable* form, const std::string& input, TQPEncodeLine line,
           bool& guardsKept) {
    const TPrefix in(input, "\n\r\n \n");
    TRoom out(input.size() * 4 + mime::kernels::kEncodeQuotedPrintableSlack);
    const TAdvance run = form(in.Begin(), in.End(), out.Begin(), line);
    guardsKept = out.GuardsKept();
    return {static_cast<std::size_t>(run.In - in.Begin()), Text(out.Begin(), run.Out), line};
}

// The four ways the encoder runs: text or binary, soft breaks as the text's
// breaks or LF, the soft break's line end as it stands.
const TQPEncodeLine kLines[] = {
    {0, true, true, true},  {0, false, true, true},   {0, false, true, false},
    {0, true, false, true}, {0, false, false, false},
};

std::string Where(const TEncodeCase& form, const std::string& input, const TQPEncodeLine& line) {
    return form.Name + " column " + std::to_string(line.Column) + (line.Text ? " text" : " binary") +
           (line.SoftCrlf ? " crlf" : " lf") + (line.FollowText ? "" : " fixed") + " " + Hex(input);
}

void CheckRun(const TEncodeCase& form, const std::string& input, TQPEncodeLine line) {
    bool scalarKept = false, formKept = false;
    const TRun scalar = RunOf(mime::kernels::EncodeQuotedPrintableRunScalar, input, line, scalarKept);
    const TRun run = RunOf(form.Function, input, line, formKept);
    // The message only where a check fails: the checks run a million times.
    const bool same = scalarKept && formKept && run.Taken <= input.size() && run.Taken == scalar.Taken &&
                      run.Out == scalar.Out && run.Line.Column == scalar.Line.Column &&
                      run.Line.SoftCrlf == scalar.Line.SoftCrlf;
    if (same) return;
    const std::string where = Where(form, input, line);
    ASSERT_TRUE(scalarKept) << "scalar " << where;
    ASSERT_TRUE(formKept) << where;
    ASSERT_LE(run.Taken, input.size()) << where;
    ASSERT_EQ(run.Taken, scalar.Taken) << where;
    ASSERT_EQ(Hex(run.Out), Hex(scalar.Out)) << where;
    ASSERT_EQ(run.Line.Column, scalar.Line.Column) << where;
    ASSERT_EQ(run.Line.SoftCrlf, scalar.Line.SoftCrlf) << where;
}

const char* const kPieces[] = {
    "=",   "\xC3\xA9", " ",  "\t",   " \r\n", "\t\n", "\r\n", "\n",  "\r",   "\rx", ".",
    "\n.", "\n.\n",    "  ", "\x7F", "\x00",  " \r",  "\n\n", "=\n", "a \n", ". ",
};

const int kColumns[] = {0, 1, 2, 5, 10, 11, 12, 20, 30, 42, 43, 44, 50, 60, 70, 71, 72, 73, 74, 75};

TEST_P(QuotedPrintableEncodeRun, StopsWhereTheScalarFormStopsAroundEveryBlockEdge) {
    for (TQPEncodeLine line : kLines) {
        for (const char* piece : kPieces) {
            const std::string one(piece, piece[0] == 0 ? 1 : std::char_traits<char>::length(piece));
            for (std::size_t at = 0; at < 140; ++at) {
                for (const int column : kColumns) {
                    line.Column = column;
                    CheckRun(GetParam(), std::string(at, 'x') + one + std::string(100, 'y'), line);
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
}

// Words between spaces, so that a space falls at every place of a block
// and of the line; and words dense with escapes, so that bytes and escapes
// mixed reach the line's end at every column.
TEST_P(QuotedPrintableEncodeRun, TakesWordsAtEveryColumn) {
    const std::string texts[] = {
        "ab cde\tf ghij klm=no pq\xC3\xA9rs tu vwx yz. ab\ncd ef\r\ngh ij kl mn op qr st uv",
        "Ch\xC3\xA8re H\xC3\xA9l\xC3\xA8ne, \xC3\xA0 bient\xC3\xB4t=\xE2\x82\xAC \x7F\x01 Gr\xC3\xBC\xC3\x9F"
        "e\r\n. \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 x",
    };
    for (const std::string& words : texts) {
        for (TQPEncodeLine line : kLines) {
            for (std::size_t at = 0; at < words.size(); ++at) {
                for (int column = 0; column <= 75; ++column) {
                    line.Column = column;
                    CheckRun(GetParam(), words.substr(at) + words + words, line);
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
}

TEST_P(QuotedPrintableEncodeRun, StopsWhereTheScalarFormStopsAtEveryEnd) {
    for (TQPEncodeLine line : kLines) {
        for (const char* piece : kPieces) {
            const std::string one(piece, piece[0] == 0 ? 1 : std::char_traits<char>::length(piece));
            const std::string text = std::string(70, 'x') + one + std::string(70, 'y') + one;
            for (std::size_t length = 0; length <= text.size(); ++length) {
                for (const int column : {0, 11, 73, 75}) {
                    line.Column = column;
                    CheckRun(GetParam(), text.substr(0, length), line);
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, QuotedPrintableEncodeRun,
                         ::testing::ValuesIn(FormCases(mime::kernels::kEncodeQuotedPrintable)), FormCaseName());

}  // namespace
}  // namespace wrenfold::kernel_tests
