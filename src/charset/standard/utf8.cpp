#include "charset/standard/utf8.h"

namespace wrenfold::standard {

char32_t TStandardUtf8Reader::DecodePoint() {
    std::uint8_t bytes[kUtf8MaxLength];
    if (!NextByte(bytes[0])) Refuse(TMalformedKind::Truncated);
    std::size_t got = 1;
    TUtf8PointStep step = DecodeUtf8Point(bytes, got);
    // More bytes only while the sequence is still well-formed so far: the
    // byte that ends a maximal subpart is given back.
    while (step.Failed && step.Kind == TMalformedKind::Truncated && step.Used == got && got < kUtf8MaxLength &&
           NextByte(bytes[got])) {
        ++got;
        step = DecodeUtf8Point(bytes, got);
    }
    Unread(static_cast<std::int32_t>(got - step.Used));
    if (step.Failed) Refuse(step.Kind);
    return step.CodePoint;
}

void TStandardUtf8Writer::EncodePoint(char32_t codePoint) {
    std::uint8_t bytes[kUtf8MaxLength];
    WriteBytes(bytes, static_cast<std::int32_t>(EncodeUtf8Point(codePoint, bytes)));
}

constexpr TCodecFactory Utf8Codec = {
    [](std::string_view) -> std::unique_ptr<TCharReader> { return std::make_unique<TStandardUtf8Reader>(); },
    [](std::string_view) -> std::unique_ptr<TCharWriter> { return std::make_unique<TStandardUtf8Writer>(); },
};

}  // namespace wrenfold::standard
