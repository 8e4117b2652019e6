// What each encoder writes decodes back to its input, without a fault; a
// header text that is UTF-8 comes back from its encoded words. The first
// byte picks the instruction set of the decoders' kernels
// (fuzz::InstructionSetAt), the rest is the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "mime/base64.h"
#include "mime/header_words.h"
#include "mime/q_encoding.h"
#include "mime/quoted_printable.h"
#include "text/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace mime = wrenfold::mime;
    wrenfold::fuzz::EnsureLoaded();
    if (size == 0) return 0;
    const wrenfold::cpu::TScopedInstructionSet scoped(wrenfold::fuzz::InstructionSetAt(data[0]));
    ++data;
    --size;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    for (const mime::TBase64Lines lines : {mime::TBase64Lines::Mime76, mime::TBase64Lines::None}) {
        const mime::TDecodeResult back =
            mime::Base64Decode(mime::Base64Encode(bytes, lines), mime::TBase64Mode::StrictLines);
        FUZZ_CHECK(back.Ok && back.Data == bytes, "base64");
    }
    for (const mime::TQPMode mode : {mime::TQPMode::Text, mime::TQPMode::Binary}) {
        const std::string encoded = mime::QPEncode(bytes, mode);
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
