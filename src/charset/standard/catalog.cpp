// The look-up of the standard charsets: one row per key, kept apart from the
// registry. Nothing here is built at load: the tables are constant data
// and every object is made when it is asked for.

#include <algorithm>
#include <array>

#include "charset/registry.h"
#include "charset/standard.h"
#include "charset/standard/single_byte.h"
#include "charset/standard/utf16.h"
#include "charset/standard/utf7.h"
#include "charset/standard/utf8.h"

namespace wrenfold {

namespace {

using namespace standard;

enum class TStandardCodec : std::uint8_t { SingleByte, Utf8, Utf16Le, Utf16Be, Utf16, Utf7 };

struct TStandardRow {
    std::string_view Key;
    TStandardCodec Codec;
    const TStandardTable* Table = nullptr;
    const TStandardReverse* Reverse = nullptr;
};

// Sorted by key. The registry's keys, each by its standard ("" and
// "iso-8859-1" are Latin-1, "widestring" is UTF-16LE), and the UTF-16
// forms that RFC 2781 names.
constexpr TStandardRow kRows[] = {
    {"", TStandardCodec::SingleByte, &StdIso8859_1Table, &StdIso8859_1Reverse},
    {"cp-1250", TStandardCodec::SingleByte, &StdCp1250Table, &StdCp1250Reverse},
    {"iso-8859-1", TStandardCodec::SingleByte, &StdIso8859_1Table, &StdIso8859_1Reverse},
    {"iso-8859-10", TStandardCodec::SingleByte, &StdIso8859_10Table, &StdIso8859_10Reverse},
    {"iso-8859-11", TStandardCodec::SingleByte, &StdIso8859_11Table, &StdIso8859_11Reverse},
    {"iso-8859-13", TStandardCodec::SingleByte, &StdIso8859_13Table, &StdIso8859_13Reverse},
    {"iso-8859-14", TStandardCodec::SingleByte, &StdIso8859_14Table, &StdIso8859_14Reverse},
    {"iso-8859-15", TStandardCodec::SingleByte, &StdIso8859_15Table, &StdIso8859_15Reverse},
    {"iso-8859-16", TStandardCodec::SingleByte, &StdIso8859_16Table, &StdIso8859_16Reverse},
    {"iso-8859-2", TStandardCodec::SingleByte, &StdIso8859_2Table, &StdIso8859_2Reverse},
    {"iso-8859-3", TStandardCodec::SingleByte, &StdIso8859_3Table, &StdIso8859_3Reverse},
    {"iso-8859-4", TStandardCodec::SingleByte, &StdIso8859_4Table, &StdIso8859_4Reverse},
    {"iso-8859-5", TStandardCodec::SingleByte, &StdIso8859_5Table, &StdIso8859_5Reverse},
    {"iso-8859-6", TStandardCodec::SingleByte, &StdIso8859_6Table, &StdIso8859_6Reverse},
    {"iso-8859-7", TStandardCodec::SingleByte, &StdIso8859_7Table, &StdIso8859_7Reverse},
    {"iso-8859-8", TStandardCodec::SingleByte, &StdIso8859_8Table, &StdIso8859_8Reverse},
    {"iso-8859-9", TStandardCodec::SingleByte, &StdIso8859_9Table, &StdIso8859_9Reverse},
    {"us-ascii", TStandardCodec::SingleByte, &StdUsAsciiTable, &StdUsAsciiReverse},
    {"utf-16", TStandardCodec::Utf16},
    {"utf-16be", TStandardCodec::Utf16Be},
    {"utf-16le", TStandardCodec::Utf16Le},
    {"utf-7", TStandardCodec::Utf7},
    {"utf-8", TStandardCodec::Utf8},
    {"widestring", TStandardCodec::Utf16Le},
    {"windows-1250", TStandardCodec::SingleByte, &StdCp1250Table, &StdCp1250Reverse},
};

constexpr std::array<std::string_view, std::size(kRows)> kKeys = [] {
    std::array<std::string_view, std::size(kRows)> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = kRows[i].Key;
    return keys;
}();
static_assert(std::is_sorted(kKeys.begin(), kKeys.end()));

const TStandardRow* RowOf(std::string_view charset) {
    const std::string key = CharsetKey(charset);
    const auto* row = std::lower_bound(std::begin(kRows), std::end(kRows), key,
                                       [](const TStandardRow& r, const std::string& k) { return r.Key < k; });
    return row == std::end(kRows) || row->Key != key ? nullptr : row;
}

}  // namespace

std::unique_ptr<TCharReader> NewStandardReader(std::string_view charset) {
    const TStandardRow* row = RowOf(charset);
    if (row == nullptr) return nullptr;
    switch (row->Codec) {
    case TStandardCodec::SingleByte: return std::make_unique<TStandardSingleByteReader>(row->Key, *row->Table);
    case TStandardCodec::Utf8: return std::make_unique<TStandardUtf8Reader>();
    case TStandardCodec::Utf7: return std::make_unique<TStandardUtf7Reader>();
    case TStandardCodec::Utf16Le: return std::make_unique<TStandardUtf16Reader>(row->Key, TByteOrder::Little, false);
    case TStandardCodec::Utf16Be: return std::make_unique<TStandardUtf16Reader>(row->Key, TByteOrder::Big, false);
    case TStandardCodec::Utf16: return std::make_unique<TStandardUtf16Reader>(row->Key, TByteOrder::Big, true);
    }
    return nullptr;
}

std::unique_ptr<TCharWriter> NewStandardWriter(std::string_view charset) {
    const TStandardRow* row = RowOf(charset);
    if (row == nullptr) return nullptr;
    switch (row->Codec) {
    case TStandardCodec::SingleByte:
        return std::make_unique<TStandardSingleByteWriter>(row->Key, *row->Table, *row->Reverse);
    case TStandardCodec::Utf8: return std::make_unique<TStandardUtf8Writer>();
    case TStandardCodec::Utf7: return std::make_unique<TStandardUtf7Writer>();
    case TStandardCodec::Utf16Le: return std::make_unique<TStandardUtf16Writer>(row->Key, TByteOrder::Little, false);
    case TStandardCodec::Utf16Be: return std::make_unique<TStandardUtf16Writer>(row->Key, TByteOrder::Big, false);
    // With a little-endian mark, as iconv, uconv and Python write it.
    case TStandardCodec::Utf16: return std::make_unique<TStandardUtf16Writer>(row->Key, TByteOrder::Little, true);
    }
    return nullptr;
}

std::span<const std::string_view> StandardCharsetKeys() { return kKeys; }

std::unique_ptr<TCharReader> NewFamilyReader(TCharsetFamily family, std::string_view charset) {
    return family == TCharsetFamily::Standard ? NewStandardReader(charset) : NewCharReader(charset);
}

std::unique_ptr<TCharWriter> NewFamilyWriter(TCharsetFamily family, std::string_view charset) {
    return family == TCharsetFamily::Standard ? NewStandardWriter(charset) : NewCharWriter(charset);
}

}  // namespace wrenfold
