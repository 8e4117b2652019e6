#include "charset/standard/chinese.h"

#include <algorithm>

#include "charset/standard/indexes/indexes.h"

namespace wrenfold::standard {

namespace {

using TStep = TMultiByteStep;

constexpr bool In(std::uint8_t b, std::uint8_t low, std::uint8_t high) { return b >= low && b <= high; }

// Code points that GB18030-2005 had at these two-byte codes, which the
// 2022 edition gives to others: still written there, so that text written
// before goes on being written as it was.
struct TFormerCode {
    std::uint16_t CodePoint;
    std::uint8_t Bytes[2];
};

constexpr TFormerCode kFormerCodes[] = {
    {0xE78D, {0xA6, 0xD9}}, {0xE78E, {0xA6, 0xDA}}, {0xE78F, {0xA6, 0xDB}}, {0xE790, {0xA6, 0xDC}},
    {0xE791, {0xA6, 0xDD}}, {0xE792, {0xA6, 0xDE}}, {0xE793, {0xA6, 0xDF}}, {0xE794, {0xA6, 0xEC}},
    {0xE795, {0xA6, 0xED}}, {0xE796, {0xA6, 0xF3}}, {0xE81E, {0xFE, 0x59}}, {0xE826, {0xFE, 0x61}},
    {0xE82B, {0xFE, 0x66}}, {0xE82C, {0xFE, 0x67}}, {0xE832, {0xFE, 0x6D}}, {0xE843, {0xFE, 0x7E}},
    {0xE854, {0xFE, 0x90}}, {0xE864, {0xFE, 0xA0}},
};

const TFormerCode* FormerCodeOf(char32_t codePoint) {
    if (codePoint < 0xE78D || codePoint > 0xE864) return nullptr;
    for (const TFormerCode& former : kFormerCodes) {
        if (former.CodePoint == codePoint) return &former;
    }
    return nullptr;
}

TStep DecodeFourByte(const std::uint8_t* bytes, std::size_t available, bool last) {
    // A byte that cannot follow is read again, and so are the ones before
    // it but the first.
    if (available < 3) return last ? TStep::Refused(available, TMalformedKind::Truncated) : TStep::NeedMore();
    if (!In(bytes[2], 0x81, 0xFE)) return TStep::Refused(1, TMalformedKind::BadTrail);
    if (available < 4) return last ? TStep::Refused(available, TMalformedKind::Truncated) : TStep::NeedMore();
    if (!In(bytes[3], 0x30, 0x39)) return TStep::Refused(1, TMalformedKind::BadTrail);
    const std::uint32_t pointer = (bytes[0] - 0x81u) * (10 * 126 * 10) + (bytes[1] - 0x30u) * (10 * 126) +
                                  (bytes[2] - 0x81u) * 10 + (bytes[3] - 0x30u);
    const char32_t codePoint = Gb18030RangesCodePoint(pointer);
    return codePoint != 0 ? TStep::Point(4, codePoint) : TStep::Refused(4, TMalformedKind::Unmapped);
}

}  // namespace

char32_t Gb18030RangesCodePoint(std::uint32_t pointer) {
    if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0;
    if (pointer == 7457) return 0xE7C7;
    const auto& ranges = indexes::kGb18030Ranges;
    const auto next = std::upper_bound(ranges.begin(), ranges.end(), pointer,
                                       [](std::uint32_t p, const indexes::TGb18030Range& r) { return p < r.Pointer; });
    const indexes::TGb18030Range& range = *(next - 1);
    return range.CodePoint + (pointer - range.Pointer);
}

std::uint32_t Gb18030RangesPointer(char32_t codePoint) {
    if (codePoint == 0xE7C7) return 7457;
    const auto& ranges = indexes::kGb18030Ranges;
    const auto next = std::upper_bound(ranges.begin(), ranges.end(), codePoint,
                                       [](char32_t c, const indexes::TGb18030Range& r) { return c < r.CodePoint; });
    const indexes::TGb18030Range& range = *(next - 1);
    return range.Pointer + (codePoint - range.CodePoint);
}

TStep TGb18030Decoder::Decode(TDecoderState&, const std::uint8_t* bytes, std::size_t available, bool last) {
    const std::uint8_t first = bytes[0];
    if (IsAsciiByte(first)) return TStep::Point(1, first);
    if (first == 0x80) return TStep::Point(1, 0x20AC);
    if (first == 0xFF) return TStep::Refused(1, TMalformedKind::NoCharacter);
    if (available < 2) return last ? TStep::Refused(1, TMalformedKind::Truncated) : TStep::NeedMore();
    const std::uint8_t second = bytes[1];
    if (In(second, 0x30, 0x39)) return DecodeFourByte(bytes, available, last);
    if (!In(second, 0x40, 0x7E) && !In(second, 0x80, 0xFE)) return RefuseLead(second, TMalformedKind::BadTrail);
    const std::size_t pointer = static_cast<std::size_t>(first - 0x81) * 190 + second - (second < 0x7F ? 0x40 : 0x41);
    // Every two-byte code has a code point.
    return TStep::Point(2, indexes::kGb18030.At(pointer));
}

template <bool IsGbk>
bool TGb18030Codec<IsGbk>::CanEncode(char32_t codePoint) {
    // 0xA3 0xA0 reads as U+3000, so U+E5E5 has no code.
    if (codePoint == 0xE5E5 || codePoint > 0x10FFFF || IsSurrogate(codePoint)) return false;
    if (!IsGbk || codePoint < 0x80 || codePoint == 0x20AC || FormerCodeOf(codePoint) != nullptr) return true;
    std::uint16_t pointer = 0;
    return indexes::kGb18030Reverse.Find(codePoint, pointer);
}

template <bool IsGbk>
std::size_t TGb18030Codec<IsGbk>::Encode(TEncoderState&, char32_t codePoint, std::uint8_t* out) {
    if (codePoint < 0x80 || (IsGbk && codePoint == 0x20AC)) {
        out[0] = codePoint < 0x80 ? static_cast<std::uint8_t>(codePoint) : 0x80;
        return 1;
    }
    if (const TFormerCode* former = FormerCodeOf(codePoint)) {
        out[0] = former->Bytes[0];
        out[1] = former->Bytes[1];
        return 2;
    }
    std::uint16_t twoByte = 0;
    if (indexes::kGb18030Reverse.Find(codePoint, twoByte)) {
        const unsigned trail = twoByte % 190u;
        out[0] = static_cast<std::uint8_t>(twoByte / 190u + 0x81);
        out[1] = static_cast<std::uint8_t>(trail + (trail < 0x3F ? 0x40 : 0x41));
        return 2;
    }
    std::uint32_t pointer = Gb18030RangesPointer(codePoint);
    out[0] = static_cast<std::uint8_t>(pointer / (10 * 126 * 10) + 0x81);
    pointer %= 10 * 126 * 10;
    out[1] = static_cast<std::uint8_t>(pointer / (10 * 126) + 0x30);
    pointer %= 10 * 126;
    out[2] = static_cast<std::uint8_t>(pointer / 10 + 0x81);
    out[3] = static_cast<std::uint8_t>(pointer % 10 + 0x30);
    return 4;
}

template struct TGb18030Codec<false>;
template struct TGb18030Codec<true>;

// --- Big5 --------------------------------------------------------------------------

TStep TBig5::Decode(TDecoderState&, const std::uint8_t* bytes, std::size_t available, bool last) {
    const std::uint8_t lead = bytes[0];
    if (IsAsciiByte(lead)) return TStep::Point(1, lead);
    if (!In(lead, 0x81, 0xFE)) return TStep::Refused(1, TMalformedKind::NoCharacter);
    if (available < 2) return last ? TStep::Refused(1, TMalformedKind::Truncated) : TStep::NeedMore();
    const std::uint8_t trail = bytes[1];
    if (!In(trail, 0x40, 0x7E) && !In(trail, 0xA1, 0xFE)) return RefuseLead(trail, TMalformedKind::BadTrail);
    const std::size_t pointer = static_cast<std::size_t>(lead - 0x81) * 157 + trail - (trail < 0x7F ? 0x40 : 0x62);
    // Letters with two marks, which have no code point of their own.
    switch (pointer) {
    case 1133: return TStep::Point(2, 0x00CA, 0x0304);
    case 1135: return TStep::Point(2, 0x00CA, 0x030C);
    case 1164: return TStep::Point(2, 0x00EA, 0x0304);
    case 1166: return TStep::Point(2, 0x00EA, 0x030C);
    default: break;
    }
    const char32_t codePoint = indexes::kBig5.At(pointer);
    return codePoint != 0 ? TStep::Point(2, codePoint) : RefuseLead(trail, TMalformedKind::Unmapped);
}

namespace {

bool Big5Pointer(char32_t codePoint, std::uint16_t& pointer) {
    if (codePoint >> 16 == 2) {
        return indexes::FindException(indexes::kBig5Plane2Reverse, static_cast<std::uint16_t>(codePoint), pointer);
    }
    return indexes::kBig5Reverse.Find(codePoint, pointer);
}

}  // namespace

bool TBig5::CanEncode(char32_t codePoint) {
    std::uint16_t pointer = 0;
    return codePoint < 0x80 || Big5Pointer(codePoint, pointer);
}

std::size_t TBig5::Encode(TEncoderState&, char32_t codePoint, std::uint8_t* out) {
    if (codePoint < 0x80) {
        out[0] = static_cast<std::uint8_t>(codePoint);
        return 1;
    }
    std::uint16_t pointer = 0;
    Big5Pointer(codePoint, pointer);
    const unsigned trail = pointer % 157u;
    out[0] = static_cast<std::uint8_t>(pointer / 157u + 0x81);
    out[1] = static_cast<std::uint8_t>(trail + (trail < 0x3F ? 0x40 : 0x62));
    return 2;
}

}  // namespace wrenfold::standard
