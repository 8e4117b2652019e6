// What each encoder writes decodes back to its input, without a fault; a
// header text that is UTF-8 comes back from its encoded words; every form
// of the base64 encoder's kernel writes what its scalar form writes, from
// a column and in lines that the input's second byte picks, and so does
// every form of the quoted-printable encoder's run, from a column and in a
// mode that the same byte picks, and the whole encoder. The first
// byte picks the instruction set of the coders' kernels
// (fuzz::InstructionSetAt), the rest is the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "mime/base64.h"
#include "mime/header_words.h"
#include "mime/kernels/base64/base64.h"
#include "mime/kernels/quoted_printable/encode.h"
#include "mime/q_encoding.h"
#include "mime/quoted_printable.h"
#include "text/utf.h"

namespace {

void EncodeFormsAsTheScalar(const std::uint8_t* data, std::size_t size) {
    namespace k = wrenfold::mime::kernels;
    if (size == 0) return;
    // Lines of 4 to 128 columns, or none; CRLF or LF; any column of a line.
    const std::size_t columns = (data[0] & 31) * 4;
    const k::TEncodeLines start{columns, (data[0] & 32) == 0, columns == 0 ? 0 : (data[0] >> 6) * 4 % (columns + 4)};
    std::vector<std::uint8_t> scalarOut(size * 3 + 16), formOut(size * 3 + 16);
    k::TEncodeLines scalarLines = start;
    const k::TAdvance scalar = k::kEncodeBase64[0].Function(data + 1, data + size, scalarOut.data(), scalarLines);
    for (const wrenfold::cpu::TForm<k::TEncodeBase64>& form : wrenfold::cpu::FormsOf(k::kEncodeBase64)) {
        k::TEncodeLines lines = start;
        const k::TAdvance made = form.Function(data + 1, data + size, formOut.data(), lines);
        FUZZ_CHECK(made.In == scalar.In && made.Out - formOut.data() == scalar.Out - scalarOut.data() &&
                       std::equal(formOut.data(), made.Out, scalarOut.data()) && lines.Column == scalarLines.Column,
                   "base64 encoding " + wrenfold::cpu::FormName(form));
    }
}

void QuotedPrintableFormsAsTheScalar(const std::uint8_t* data, std::size_t size) {
    namespace k = wrenfold::mime::kernels;
    if (size == 0) return;
    // Any column, text or binary, soft breaks in CRLF or LF, following the
    // text's breaks or not.
    const k::TQPEncodeLine start{data[0] % 76, (data[0] & 0x80) != 0, data[0] % 3 != 0, (data[0] & 0x40) != 0};
    const std::size_t room = (size - 1) * 4 + k::kEncodeQuotedPrintableSlack;
    std::vector<std::uint8_t> scalarOut(room), formOut(room);
    k::TQPEncodeLine scalarLine = start;
    const k::TAdvance scalar =
        k::kEncodeQuotedPrintable[0].Function(data + 1, data + size, scalarOut.data(), scalarLine);
    for (const wrenfold::cpu::TForm<k::TEncodeQuotedPrintable>& form :
         wrenfold::cpu::FormsOf(k::kEncodeQuotedPrintable)) {
        k::TQPEncodeLine line = start;
        const k::TAdvance made = form.Function(data + 1, data + size, formOut.data(), line);
        FUZZ_CHECK(made.In == scalar.In && made.Out - formOut.data() == scalar.Out - scalarOut.data() &&
                       std::equal(formOut.data(), made.Out, scalarOut.data()) && line.Column == scalarLine.Column &&
                       line.SoftCrlf == scalarLine.SoftCrlf,
                   "quoted-printable encoding " + wrenfold::cpu::FormName(form));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace mime = wrenfold::mime;
    wrenfold::fuzz::EnsureLoaded();
    if (size == 0) return 0;
    const wrenfold::cpu::TScopedInstructionSet scoped(wrenfold::fuzz::InstructionSetAt(data[0]));
    ++data;
    --size;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    EncodeFormsAsTheScalar(data, size);
    QuotedPrintableFormsAsTheScalar(data, size);

    for (const mime::TBase64Lines lines : {mime::TBase64Lines::Mime76, mime::TBase64Lines::None}) {
        const mime::TDecodeResult back =
            mime::Base64Decode(mime::Base64Encode(bytes, lines), mime::TBase64Mode::StrictLines);
        FUZZ_CHECK(back.Ok && back.Data == bytes, "base64");
    }
    for (const mime::TQPMode mode : {mime::TQPMode::Text, mime::TQPMode::Binary}) {
        const std::string encoded = mime::QPEncode(bytes, mode);
        {
            const wrenfold::cpu::TScopedInstructionSet scalar(wrenfold::cpu::TInstructionSet::Scalar);
            FUZZ_CHECK(mime::QPEncode(bytes, mode) == encoded, "quoted-printable: the scalar form's encoding differs");
        }
        const mime::TDecodeResult back = mime::QPDecode(encoded);
        FUZZ_CHECK(!back.HaveFault && back.Data == bytes, "quoted-printable: " + encoded);
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i <= encoded.size(); ++i) {
            if (i == encoded.size() || encoded[i] == '\n') {
                std::size_t length = i - lineStart;
                if (length > 0 && encoded[i - 1] == '\r') --length;
                FUZZ_CHECK(length <= 76, "quoted-printable line of " + std::to_string(length));
                lineStart = i + 1;
            }
        }
    }
    const mime::TDecodeResult q = mime::QDecode(mime::QEncode(bytes));
    FUZZ_CHECK(!q.HaveFault && q.Data == bytes, "Q");

    std::u16string units;
    if (wrenfold::text::Utf8ToUtf16(bytes, units).Error == wrenfold::text::UtfError::None) {
        const std::string words = mime::EncodeHeader(bytes);
        const mime::TDecodedHeader back = mime::DecodeHeader(words);
        FUZZ_CHECK(back.Faults.empty() && back.Text == bytes, "header words: " + words);
    }
    return 0;
}
