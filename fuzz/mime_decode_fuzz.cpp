// The base64, quoted-printable and "Q" decoders on any input: the same
// bytes and faults whole and in two pieces cut where the input's first
// byte says, and every form of each mail kernel the same as the scalar
// one. The byte before the input picks the instruction set of the
// decoders' kernels (fuzz::InstructionSetAt).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cpu/forms.h"
#include "fuzz_support.h"
#include "mime/base64.h"
#include "mime/kernels/dispatch.h"
#include "mime/q_encoding.h"
#include "mime/quoted_printable.h"

namespace {

using wrenfold::mime::TMimeFault;

template <typename TDecoder, typename... Args>
std::string InTwoPieces(const std::uint8_t* data, std::size_t size, std::size_t cut, std::vector<std::int64_t>& at,
                        Args... args) {
    TDecoder decoder(args..., [&](const TMimeFault& f) {
        at.push_back(f.Offset);
        return true;
    });
    std::vector<std::uint8_t> room(TDecoder::MaxOutput(size) + TDecoder::kFinishRoom);
    std::size_t n = decoder.Update({data, cut}, room.data());
    n += decoder.Update({data + cut, size - cut}, room.data() + n);
    n += decoder.Finish(room.data() + n);
    FUZZ_CHECK(n <= room.size(), "output past its room");
    return std::string(reinterpret_cast<const char*>(room.data()), n);
}

// Each form of a kernel on the input against the scalar one, `run` calling
// a form.
template <class F, std::size_t N, class Run>
void EveryFormAsTheScalar(const wrenfold::cpu::TForm<F> (&forms)[N], std::size_t size, const std::string& what,
                          Run run) {
    std::vector<std::uint8_t> scalarOut(size), formOut(size);
    const wrenfold::mime::kernels::TAdvance scalar = run(forms[0].Function, scalarOut.data());
    for (const wrenfold::cpu::TForm<F>& form : wrenfold::cpu::FormsOf(forms)) {
        const wrenfold::mime::kernels::TAdvance made = run(form.Function, formOut.data());
        FUZZ_CHECK(made.In == scalar.In && made.Out - formOut.data() == scalar.Out - scalarOut.data() &&
                       std::equal(formOut.data(), made.Out, scalarOut.data()),
                   what + " " + wrenfold::cpu::FormName(form));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wrenfold::fuzz::EnsureLoaded();
    if (size < 2) return 0;
    const wrenfold::cpu::TScopedInstructionSet scoped(wrenfold::fuzz::InstructionSetAt(data[0]));
    ++data;
    --size;
    const std::size_t cut = data[0] % (size + 1);
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::vector<std::int64_t> whole, pieces;
    const std::string b64 =
        InTwoPieces<wrenfold::mime::TBase64Decoder>(data, size, size, whole, wrenfold::mime::TBase64Mode::Lenient);
    FUZZ_CHECK(InTwoPieces<wrenfold::mime::TBase64Decoder>(data, size, cut, pieces,
                                                           wrenfold::mime::TBase64Mode::Lenient) == b64 &&
                   pieces == whole,
               "base64 in pieces");
    const wrenfold::mime::TDecodeResult strict = wrenfold::mime::Base64Decode(text);
    FUZZ_CHECK(strict.Ok || (strict.Fault.Offset >= 0 && strict.Fault.Offset < static_cast<std::int64_t>(size)),
               "strict fault outside the input");

    namespace k = wrenfold::mime::kernels;
    for (const bool lineBreaks : {false, true}) {
        EveryFormAsTheScalar(k::kDecodeBase64, size, "base64", [&](k::TDecodeBase64* form, std::uint8_t* out) {
            return form(data, data + size, out, lineBreaks);
        });
    }
    EveryFormAsTheScalar(
        k::kDecodeQuotedPrintable, size, "quoted-printable",
        [&](k::TDecodeQuotedPrintable* form, std::uint8_t* out) { return form(data, data + size, out); });

    whole.clear();
    pieces.clear();
    const std::string qp = InTwoPieces<wrenfold::mime::TQPDecoder>(data, size, size, whole);
    FUZZ_CHECK(InTwoPieces<wrenfold::mime::TQPDecoder>(data, size, cut, pieces) == qp && pieces == whole,
               "quoted-printable in pieces");
    FUZZ_CHECK(qp.size() <= size, "quoted-printable output longer than its input");

    whole.clear();
    pieces.clear();
    const std::string q = InTwoPieces<wrenfold::mime::TQDecoder>(data, size, size, whole);
    FUZZ_CHECK(InTwoPieces<wrenfold::mime::TQDecoder>(data, size, cut, pieces) == q && pieces == whole, "Q in pieces");
    return 0;
}
