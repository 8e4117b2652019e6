// The base64, quoted-printable and "Q" decoders on any input: the same
// bytes and faults whole and in two pieces cut where the first byte says,
// and every base64 kernel form the same as the scalar one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "charset/bulk/dispatch.h"
#include "fuzz_support.h"
#include "mime/base64.h"
#include "mime/kernels.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wrenfold::fuzz::EnsureLoaded();
    if (size == 0) return 0;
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
    std::vector<std::uint8_t> scalarOut(size), formOut(size);
    for (const bool lineBreaks : {false, true}) {
        const k::TAdvance scalar = k::DecodeBase64QuantaScalar(data, data + size, scalarOut.data(), lineBreaks);
        for (int i = 0; i < k::KernelFormCount; ++i) {
            if (!wrenfold::bulk_dispatch::ProcessorHas(k::KernelForms[i].Set)) continue;
            const k::TAdvance form = k::KernelForms[i].DecodeBase64(data, data + size, formOut.data(), lineBreaks);
            FUZZ_CHECK(form.In == scalar.In && form.Out - formOut.data() == scalar.Out - scalarOut.data() &&
                           std::equal(formOut.data(), form.Out, scalarOut.data()),
                       k::KernelForms[i].Name);
        }
    }

    for (int i = 0; i < k::KernelFormCount; ++i) {
        if (!wrenfold::bulk_dispatch::ProcessorHas(k::KernelForms[i].Set)) continue;
        const k::TAdvance scalar = k::DecodeQuotedPrintableRunScalar(data, data + size, scalarOut.data());
        const k::TAdvance form = k::KernelForms[i].DecodeQuotedPrintableRun(data, data + size, formOut.data());
        FUZZ_CHECK(form.In == scalar.In && form.Out - formOut.data() == scalar.Out - scalarOut.data() &&
                       std::equal(formOut.data(), form.Out, scalarOut.data()),
                   std::string("quoted-printable ") + k::KernelForms[i].Name);
    }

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
