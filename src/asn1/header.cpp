#include "asn1/header.h"

namespace wrenfold::asn1 {

namespace {

constexpr THeaderResult kNeedMore{THeaderStatus::NeedMore};

// The tag number of the long form: base 128, most significant group first.
THeaderResult ReadLongTag(std::span<const std::uint8_t> bytes, std::size_t& pos, std::uint64_t& tag) {
    if (pos >= bytes.size()) return kNeedMore;
    if (bytes[pos] == 0x80) return {THeaderStatus::Fault, "a tag number in more bytes than it needs"};
    tag = 0;
    for (;;) {
        if (pos >= bytes.size()) return kNeedMore;
        const std::uint8_t byte = bytes[pos++];
        if (tag > (UINT64_MAX >> 7)) return {THeaderStatus::Fault, "a tag number past 64 bits"};
        tag = (tag << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0) break;
    }
    if (tag < 31) return {THeaderStatus::Fault, "a tag number below 31 in the long form"};
    return {THeaderStatus::Complete};
}

THeaderResult ReadLength(std::span<const std::uint8_t> bytes, std::size_t& pos, THeader& header) {
    if (pos >= bytes.size()) return kNeedMore;
    const std::uint8_t first = bytes[pos++];
    if (first < 0x80) {
        header.Length = first;
        return {THeaderStatus::Complete};
    }
    if (first == 0x80) {
        header.Indefinite = true;
        return {THeaderStatus::Complete};
    }
    if (first == 0xFF) return {THeaderStatus::Fault, "length byte 0xFF, which is reserved"};
    const std::size_t count = first & 0x7F;
    if (count > 8) return {THeaderStatus::Fault, "a length in more than 8 bytes, past 64 bits"};
    if (bytes.size() - pos < count) return kNeedMore;
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < count; ++i) length = (length << 8) | bytes[pos++];
    header.Length = length;
    return {THeaderStatus::Complete};
}

}  // namespace

THeaderResult ParseHeader(std::span<const std::uint8_t> bytes, THeader& header) {
    if (bytes.empty()) return kNeedMore;
    header = THeader{};
    const std::uint8_t first = bytes[0];
    header.Class = static_cast<TAsn1Class>(first >> 6);
    header.Constructed = (first & 0x20) != 0;
    header.Tag = first & 0x1F;
    std::size_t pos = 1;
    if (header.Tag == 31) {
        const THeaderResult tag = ReadLongTag(bytes, pos, header.Tag);
        if (tag.Status != THeaderStatus::Complete) return tag;
    }
    const THeaderResult length = ReadLength(bytes, pos, header);
    if (length.Status != THeaderStatus::Complete) return length;
    header.HeaderLength = static_cast<std::uint32_t>(pos);
    return {THeaderStatus::Complete};
}

}  // namespace wrenfold::asn1
