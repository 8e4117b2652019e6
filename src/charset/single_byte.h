#pragma once

// The table-driven codec of every single-byte charset.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "charset/charrw.h"
#include "charset/decode_step.h"
#include "charset/tables/code_tables.h"

namespace wrenfold {

// --- The steps, over bytes and code units ----------------------------------

// One byte through the table; a byte whose value is 0 has no character.
// With no byte available the step is Truncated and uses nothing.
[[gnu::always_inline]] inline TDecodeStep DecodeSingleByte(const TCodeTable& table, const std::uint8_t* bytes,
                                                           std::size_t available) {
    if (available == 0) return {0, 0, TDecodeError::Truncated, 0};
    const std::uint8_t byte = bytes[0];
    const char16_t unit = table[byte];
    if (unit == 0) return {0, 1, TDecodeError::NoCharacter, byte};
    return {unit, 1, TDecodeError::None, byte};
}

void MakeReverseIndex(const TCodeTable& table, TReverseIndex& index);

// Bisection of the whole index; the first entry met with the unit's code
// point wins, so where several bytes share one, the probe order decides.
// False when the unit is not in the index.
[[gnu::always_inline]] inline bool FindInReverseIndex(const TReverseIndex& index, char16_t unit, std::uint8_t& byte) {
    int lo = 0;
    int hi = 255;
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        const std::uint16_t codePoint = index[static_cast<std::size_t>(mid)].CodePoint;
        if (codePoint == unit) {
            byte = index[static_cast<std::size_t>(mid)].Byte;
            return true;
        }
        if (unit < codePoint) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return false;
}

// "&#x" + four upper-case hexadecimal digits + ";".
inline constexpr std::size_t kCharRefLength = 8;
void FormatCharRef(char16_t unit, char (&out)[kCharRefLength]);

// --- The classes -------------------------------------------------------------

class T8bitReader : public TCharReader {
public:
    // Create: Name empty, Table all zero.
    T8bitReader();
    // CreateWithTable.
    T8bitReader(std::string_view name, const TCodeTable& table);
    static std::unique_ptr<T8bitReader> CreateWithTable(std::string_view name, const TCodeTable& table);

    std::unique_ptr<TCharRWBase> Clone() const override;
    std::unique_ptr<TCharRWBase> Create() const override;
    // Raises EIllegalChar with an empty message for a byte without a
    // character; the byte stays consumed.
    char16_t ReadChar() override;

    const TCodeTable& Table() const { return Table_; }

private:
    TCodeTable Table_{};
};

class T8bitWriter : public TCharWriter {
public:
    // Create: Name empty, Table and ReverseIndex all zero.
    T8bitWriter();
    // CreateWithTable.
    T8bitWriter(std::string_view name, const TCodeTable& table);
    static std::unique_ptr<T8bitWriter> CreateWithTable(std::string_view name, const TCodeTable& table);

    // Copies the tables; the index is not rebuilt.
    std::unique_ptr<TCharRWBase> Clone() const override;
    std::unique_ptr<TCharRWBase> Create() const override;
    // A unit outside the table is written as a character reference while
    // UseCharRefs is set, otherwise dropped without notice.
    void WriteChar(char16_t unit) override;
    bool CanEncode(char16_t unit) const override;

    // Fills Table and ReverseIndex from the table.
    void BuildReverseIndex(const TCodeTable& table);

    const TCodeTable& Table() const { return Table_; }
    const TReverseIndex& ReverseIndex() const { return ReverseIndex_; }

private:
    TCodeTable Table_{};
    TReverseIndex ReverseIndex_{};
};

}  // namespace wrenfold
