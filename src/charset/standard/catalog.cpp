// The look-up of the standard charsets, over the rows of the family's
// registration list (charsets.toml), kept apart from the registry. Nothing
// here is built at load: the tables are constant data and every object is
// made when it is asked for.

#include <algorithm>

#include "charset/charsets.h"
#include "charset/registry.h"
#include "charset/standard.h"
#include "charset/standard/single_byte.h"

namespace wrenfold {

namespace {

const TCharsetRow* RowOf(std::string_view charset) {
    const std::string key = CharsetKey(charset);
    const std::span<const TCharsetRow> rows = StandardCharsets();
    const auto row = std::lower_bound(rows.begin(), rows.end(), key,
                                      [](const TCharsetRow& r, const std::string& k) { return r.Key < k; });
    return row == rows.end() || row->Key != key ? nullptr : &*row;
}

}  // namespace

std::unique_ptr<TCharReader> NewStandardReader(std::string_view charset) {
    const TCharsetRow* row = RowOf(charset);
    if (row == nullptr) return nullptr;
    if (row->Kind == TRowKind::Table)
        return std::make_unique<standard::TStandardSingleByteReader>(row->Key, *row->Table);
    return row->Factory->Reader(row->Key);
}

std::unique_ptr<TCharWriter> NewStandardWriter(std::string_view charset) {
    const TCharsetRow* row = RowOf(charset);
    if (row == nullptr) return nullptr;
    if (row->Kind == TRowKind::Table) {
        return std::make_unique<standard::TStandardSingleByteWriter>(row->Key, *row->Table, *row->Reverse);
    }
    return row->Factory->Writer(row->Key);
}

std::unique_ptr<TCharReader> NewFamilyReader(TCharsetFamily family, std::string_view charset) {
    return family == TCharsetFamily::Standard ? NewStandardReader(charset) : NewCharReader(charset);
}

std::unique_ptr<TCharWriter> NewFamilyWriter(TCharsetFamily family, std::string_view charset) {
    return family == TCharsetFamily::Standard ? NewStandardWriter(charset) : NewCharWriter(charset);
}

}  // namespace wrenfold
