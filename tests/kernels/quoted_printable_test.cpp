// The quoted-printable decoder's inner loop in every form this processor
// has, against the scalar form, which defines it: each escape, break and
// white space at every place around the vector forms' blocks (32 and 64
// bytes, and the two bytes read after a block), so that a block's end falls
// before, inside and after it; and every input cut at every length, so
// that the end of the input falls inside each. Each form's output room is
// exactly its input's length, its input followed by bytes that would
// complete an escape or a break.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kernels/kernel_test_support.h"
#include "mime/kernels/quoted_printable/quoted_printable.h"

namespace wrenfold::kernel_tests {
namespace {

using mime::kernels::TAdvance;
using TRunCase = TFormCase<mime::kernels::TDecodeQuotedPrintable>;

class QuotedPrintableRun : public ::testing::TestWithParam<TRunCase> {};

// Where a form's run stops and what it writes.
struct TRun {
    std::size_t Taken;
    std::string Out;
};

TRun RunOf(mime::kernels::TDecodeQuotedPrintable* form, const std::string& input, bool& guardsKept) {
    const TPrefix in(input, "1\n=41\r\n y");
    TRoom out(input.size());
    const TAdvance run = form(in.Begin(), in.End(), out.Begin());
    guardsKept = out.GuardsKept();
    return {static_cast<std::size_t>(run.In - in.Begin()), Text(out.Begin(), run.Out)};
}

void CheckRun(const TRunCase& form, const std::string& input) {
    bool scalarKept = false, formKept = false;
    const TRun scalar = RunOf(mime::kernels::DecodeQuotedPrintableRunScalar, input, scalarKept);
    const TRun run = RunOf(form.Function, input, formKept);
    const std::string where = form.Name + " " + Hex(input);
    ASSERT_TRUE(scalarKept) << "scalar " << Hex(input);
    ASSERT_TRUE(formKept) << where;
    ASSERT_LE(run.Taken, input.size()) << where;
    ASSERT_EQ(run.Taken, scalar.Taken) << where;
    ASSERT_EQ(Hex(run.Out), Hex(scalar.Out)) << where;
}

const char* const kPieces[] = {
    "=C3=A9",   "=3d", "=\r\n", "=\n",    "\r\n", "\n",   "\r",   " ",   " \t\r\n", "  ",    "=G1",   "= ",
    "=\r\n=41", "=4",  "=",     "=\n=41", " \n",  "\t\n", "\n\n", "=\r", "\r\r\n",  "=\n\n", "\n=\n", "x\n \n",
};

TEST_P(QuotedPrintableRun, StopsWhereTheScalarFormStopsAroundEveryBlockEdge) {
    for (const char* piece : kPieces) {
        for (std::size_t at = 0; at < 140; ++at) {
            CheckRun(GetParam(), std::string(at, 'x') + piece + std::string(100, 'y'));
            if (HasFatalFailure()) return;
        }
    }
}

TEST_P(QuotedPrintableRun, StopsWhereTheScalarFormStopsAtEveryEnd) {
    for (const char* piece : kPieces) {
        const std::string text = std::string(70, 'x') + piece + std::string(70, 'y') + piece;
        for (std::size_t length = 0; length <= text.size(); ++length) {
            CheckRun(GetParam(), text.substr(0, length));
            if (HasFatalFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, QuotedPrintableRun,
                         ::testing::ValuesIn(FormCases(mime::kernels::kDecodeQuotedPrintable)), FormCaseName());

}  // namespace
}  // namespace wrenfold::kernel_tests
