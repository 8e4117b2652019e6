#pragma once

// The single-byte charsets by their standards' tables: a byte that the
// standard leaves undefined is refused, byte 0x00 is U+0000.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "charset/standard/codec.h"
#include "charset/standard/tables/standard_tables.h"

namespace wrenfold::standard {

// False where the standard leaves the code point without a byte.
[[gnu::always_inline]] inline bool FindStandardByte(const TReverseIndex& index, char32_t codePoint,
                                                    std::uint8_t& byte) {
    if (codePoint >= kUndefined) return false;
    std::size_t lo = 0;
    std::size_t hi = index.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (index[mid].CodePoint < codePoint) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo == index.size() || index[lo].CodePoint != codePoint) return false;
    byte = index[lo].Byte;
    return true;
}

class TStandardSingleByteReader : public TStandardReader {
public:
    TStandardSingleByteReader(std::string_view name, const TCodeTable& table);
    std::unique_ptr<TCharRWBase> Create() const override;
    TCharRWKind Kind() const override { return TCharRWKind::StandardSingleByte; }
    const TCodeTable& Table() const { return *Table_; }

protected:
    char32_t DecodePoint() override;

private:
    const TCodeTable* Table_;
};

class TStandardSingleByteWriter : public TStandardWriter {
public:
    TStandardSingleByteWriter(std::string_view name, const TCodeTable& table, const TReverseIndex& reverse);
    std::unique_ptr<TCharRWBase> Create() const override;
    TCharRWKind Kind() const override { return TCharRWKind::StandardSingleByte; }
    bool CanEncodePoint(char32_t codePoint) const override;
    const TReverseIndex& Reverse() const { return *Reverse_; }
    const TCodeTable& Table() const { return *Table_; }

protected:
    void EncodePoint(char32_t codePoint) override;

private:
    const TCodeTable* Table_;
    const TReverseIndex* Reverse_;
};

}  // namespace wrenfold::standard
