#include "charset/standard/korean.h"

#include "charset/standard/indexes/indexes.h"

namespace wrenfold::standard {

TMultiByteStep TEucKr::Decode(TDecoderState&, const std::uint8_t* bytes, std::size_t available, bool last) {
    const std::uint8_t lead = bytes[0];
    if (IsAsciiByte(lead)) return TMultiByteStep::Point(1, lead);
    if (lead < 0x81 || lead > 0xFE) return TMultiByteStep::Refused(1, TMalformedKind::NoCharacter);
    if (available < 2) return last ? TMultiByteStep::Refused(1, TMalformedKind::Truncated) : TMultiByteStep::NeedMore();
    const std::uint8_t trail = bytes[1];
    if (trail < 0x41 || trail > 0xFE) return RefuseLead(trail, TMalformedKind::BadTrail);
    const char16_t codePoint = indexes::kEucKr.At(static_cast<std::size_t>(lead - 0x81) * 190 + trail - 0x41);
    return codePoint != 0 ? TMultiByteStep::Point(2, codePoint) : RefuseLead(trail, TMalformedKind::Unmapped);
}

bool TEucKr::CanEncode(char32_t codePoint) {
    std::uint16_t pointer = 0;
    return codePoint < 0x80 || indexes::kEucKrReverse.Find(codePoint, pointer);
}

std::size_t TEucKr::Encode(TEncoderState&, char32_t codePoint, std::uint8_t* out) {
    if (codePoint < 0x80) {
        out[0] = static_cast<std::uint8_t>(codePoint);
        return 1;
    }
    std::uint16_t pointer = 0;
    indexes::kEucKrReverse.Find(codePoint, pointer);
    out[0] = static_cast<std::uint8_t>(pointer / 190 + 0x81);
    out[1] = static_cast<std::uint8_t>(pointer % 190 + 0x41);
    return 2;
}

}  // namespace wrenfold::standard
