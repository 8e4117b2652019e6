#pragma once

// The table-driven codec of every single-byte charset.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "charset/charrw.h"
#include "charset/tables/code_tables.h"

namespace wrenfold {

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
    TCharRWKind Kind() const override { return TCharRWKind::SingleByte; }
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
    TCharRWKind Kind() const override { return TCharRWKind::SingleByte; }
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
