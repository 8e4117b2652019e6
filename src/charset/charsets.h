#pragma once

// The rows of the two families' registration lists, charsets.toml here and
// standard/charsets.toml, as scripts/gen-code-tables writes them into
// charsets.cpp beside each list. Everything that knows the charsets of a
// family (the registry's sequence, the standard catalog, names and aliases,
// the prebuilt reverse indexes) reads them from here.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "charset/charrw.h"
#include "charset/codec_factory.h"
#include "charset/names.h"
#include "charset/registry.h"
#include "charset/tables/code_table.h"

namespace wrenfold {

// How a row makes its reader and writer.
enum class TRowKind : std::uint8_t {
    Table,    // a single-byte pair over the row's table
    Classes,  // a reader class and a writer class, each made through its Create
    Factory,  // the row's factory, for the row's key
};

struct TCharsetRow {
    std::string_view Key = {};
    TRowKind Kind = TRowKind::Table;
    // Table rows: the table, and its reverse index sorted as the module was
    // built.
    const TCodeTable* Table = nullptr;
    const TReverseIndex* Reverse = nullptr;
    // Classes rows.
    TCharReaderClass ReaderClass = nullptr;
    TCharWriterClass WriterClass = nullptr;
    // Factory rows.
    const TCodecFactory* Factory = nullptr;
    // The label to write in mail.
    std::string_view Mime = {};
    // The names besides the key in iconv's and IANA's meaning, each with
    // this row's key.
    std::span<const TCharsetAlias> Aliases = {};
    // The WHATWG Encoding Standard's labels, lower case.
    std::span<const std::string_view> WebLabels = {};
};

// The registration sequence, in its order, duplicates and all.
std::span<const TCharsetRow> SystemCharsets();
// Sorted by key, each key once.
std::span<const TCharsetRow> StandardCharsets();

}  // namespace wrenfold
