#include "whatwg_test_support.h"

#include <stdexcept>

#include "base/stream.h"
#include "charset/standard.h"
#include "charset/standard/whatwg.h"
#include "charset_test_support.h"

namespace wrenfold::testing_support {

const std::vector<TWhatwgCodec>& WhatwgCodecs() {
    using namespace standard;
    static const std::vector<TWhatwgCodec> codecs = {
        {"shift_jis", &NewShiftJisReader, &NewShiftJisWriter},
        {"euc-jp", &NewEucJpReader, &NewEucJpWriter},
        {"iso-2022-jp", &NewIso2022JpReader, &NewIso2022JpWriter},
        {"gbk", &NewGbkReader, &NewGbkWriter},
        {"gb18030", &NewGb18030Reader, &NewGb18030Writer},
        {"big5", &NewBig5Reader, &NewBig5Writer},
        {"euc-kr", &NewEucKrReader, &NewEucKrWriter},
        {"utf-32", &NewUtf32Reader, &NewUtf32Writer},
        {"utf-32le", &NewUtf32LeReader, &NewUtf32LeWriter},
        {"utf-32be", &NewUtf32BeReader, &NewUtf32BeWriter},
    };
    return codecs;
}

const TWhatwgCodec& WhatwgCodec(const std::string& name) {
    for (const TWhatwgCodec& codec : WhatwgCodecs()) {
        if (name == codec.Name) return codec;
    }
    throw std::invalid_argument("no codec " + name);
}

TWhatwgReading ReadWhatwg(const TWhatwgCodec& codec, const std::string& bytes) {
    std::unique_ptr<TCharReader> reader = codec.NewReader();
    TMemoryStream* stream = NewStreamOf(bytes);
    reader->AttachStream(stream, true);
    TWhatwgReading reading;
    while (!reader->AtEnd()) {
        const std::int32_t before = stream->Position();
        try {
            reading.Units.push_back(reader->ReadChar());
        } catch (const EMalformed&) {
            reading.Units.push_back(u'\uFFFD');
            ++reading.Refusals;
            if (stream->Position() == before) break;
        }
    }
    return reading;
}

std::string WriteWhatwg(const TWhatwgCodec& codec, const std::u16string& units, std::size_t* refused) {
    std::unique_ptr<TCharWriter> writer = codec.NewWriter();
    auto* out = new TMemoryStream;
    writer->AttachStream(out, true);
    for (const char16_t unit : units) {
        if (writer->CanEncode(unit)) {
            writer->WriteChar(unit);
        } else if (refused != nullptr) {
            ++*refused;
        }
    }
    writer->Flush();
    return ContentsOf(*out);
}

std::u16string UnitsOf(char32_t codePoint) {
    if (codePoint < 0x10000) return std::u16string(1, static_cast<char16_t>(codePoint));
    return {static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)),
            static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF))};
}

}  // namespace wrenfold::testing_support
