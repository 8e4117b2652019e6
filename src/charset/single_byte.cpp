#include "charset/single_byte.h"
#include "charset/single_byte_steps.h"

#include <algorithm>

namespace wrenfold {

void MakeReverseIndex(const TCodeTable& table, TReverseIndex& index) {
    // The module's own tables come sorted; the sort is the same.
    if (const TReverseIndex* prebuilt = PrebuiltReverseIndex(table)) {
        index = *prebuilt;
    } else {
        index = SortedReverseIndex(table);
    }
}

void FormatCharRef(char16_t unit, char (&out)[kCharRefLength]) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out[0] = '&';
    out[1] = '#';
    out[2] = 'x';
    out[3] = kDigits[(unit >> 12) & 0x0F];
    out[4] = kDigits[(unit >> 8) & 0x0F];
    out[5] = kDigits[(unit >> 4) & 0x0F];
    out[6] = kDigits[unit & 0x0F];
    out[7] = ';';
}

// --- T8bitReader ---------------------------------------------------------------

T8bitReader::T8bitReader() { BaseCreate(); }

T8bitReader::T8bitReader(std::string_view name, const TCodeTable& table) : Table_(table) {
    BaseCreate();
    SetName(name);
}

std::unique_ptr<T8bitReader> T8bitReader::CreateWithTable(std::string_view name, const TCodeTable& table) {
    return std::make_unique<T8bitReader>(name, table);
}

std::unique_ptr<TCharRWBase> T8bitReader::Clone() const {
    std::unique_ptr<TCharRWBase> copy = TCharRWBase::Clone();
    static_cast<T8bitReader&>(*copy).Table_ = Table_;
    return copy;
}

std::unique_ptr<TCharRWBase> T8bitReader::Create() const { return std::make_unique<T8bitReader>(); }

char16_t T8bitReader::ReadChar() {
    std::uint8_t byte = 0;
    const std::int32_t got = ReadBytes(&byte, 1);
    const TDecodeStep step = DecodeSingleByte(Table_, &byte, static_cast<std::size_t>(std::clamp(got, 0, 1)));
    if (step.Error != TDecodeError::None) RaiseDecodeError(step);
    return step.Unit;
}

// --- T8bitWriter ---------------------------------------------------------------

T8bitWriter::T8bitWriter() { BaseCreate(); }

T8bitWriter::T8bitWriter(std::string_view name, const TCodeTable& table) {
    BaseCreate();
    BuildReverseIndex(table);
    SetName(name);
}

std::unique_ptr<T8bitWriter> T8bitWriter::CreateWithTable(std::string_view name, const TCodeTable& table) {
    return std::make_unique<T8bitWriter>(name, table);
}

std::unique_ptr<TCharRWBase> T8bitWriter::Clone() const {
    std::unique_ptr<TCharRWBase> copy = TCharRWBase::Clone();
    auto& writer = static_cast<T8bitWriter&>(*copy);
    writer.Table_ = Table_;
    writer.ReverseIndex_ = ReverseIndex_;
    return copy;
}

std::unique_ptr<TCharRWBase> T8bitWriter::Create() const { return std::make_unique<T8bitWriter>(); }

void T8bitWriter::BuildReverseIndex(const TCodeTable& table) {
    Table_ = table;
    MakeReverseIndex(table, ReverseIndex_);
}

void T8bitWriter::WriteChar(char16_t unit) {
    std::uint8_t byte = 0;
    if (FindInReverseIndex(ReverseIndex_, unit, byte)) {
        WriteBytes(&byte, 1);
    } else if (UseCharRefs()) {
        char reference[kCharRefLength];
        FormatCharRef(unit, reference);
        WriteBytes(reference, static_cast<std::int32_t>(kCharRefLength));
    }
}

bool T8bitWriter::CanEncode(char16_t unit) const {
    std::uint8_t byte = 0;
    return FindInReverseIndex(ReverseIndex_, unit, byte);
}

}  // namespace wrenfold
