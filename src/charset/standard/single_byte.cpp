#include "charset/standard/single_byte.h"

namespace wrenfold::standard {

TStandardSingleByteReader::TStandardSingleByteReader(std::string_view name, const TCodeTable& table) : Table_(&table) {
    BaseCreate();
    SetName(name);
}

std::unique_ptr<TCharRWBase> TStandardSingleByteReader::Create() const {
    return std::make_unique<TStandardSingleByteReader>(Name(), *Table_);
}

char32_t TStandardSingleByteReader::DecodePoint() {
    std::uint8_t byte = 0;
    if (!NextByte(byte)) Refuse(TMalformedKind::Truncated);
    const std::uint16_t codePoint = (*Table_)[byte];
    if (codePoint == kUndefined) Refuse(TMalformedKind::NoCharacter);
    return codePoint;
}

TStandardSingleByteWriter::TStandardSingleByteWriter(std::string_view name, const TCodeTable& table,
                                                     const TReverseIndex& reverse)
    : Table_(&table), Reverse_(&reverse) {
    SetName(name);
}

std::unique_ptr<TCharRWBase> TStandardSingleByteWriter::Create() const {
    return std::make_unique<TStandardSingleByteWriter>(Name(), *Table_, *Reverse_);
}

bool TStandardSingleByteWriter::CanEncodePoint(char32_t codePoint) const {
    std::uint8_t byte = 0;
    return FindStandardByte(*Reverse_, codePoint, byte);
}

void TStandardSingleByteWriter::EncodePoint(char32_t codePoint) {
    std::uint8_t byte = 0;
    if (FindStandardByte(*Reverse_, codePoint, byte)) WriteBytes(&byte, 1);
}

}  // namespace wrenfold::standard
