#include "charset/tables/code_tables.h"

namespace wrenfold {

namespace {

struct TPrebuilt {
    const TCodeTable* Table;
    const TReverseIndex* Index;
};

constexpr TPrebuilt kPrebuilt[] = {
    {&Iso8859_1Table, &Iso8859_1ReverseIndex},   {&Iso8859_2Table, &Iso8859_2ReverseIndex},
    {&Iso8859_3Table, &Iso8859_3ReverseIndex},   {&Iso8859_4Table, &Iso8859_4ReverseIndex},
    {&Iso8859_5Table, &Iso8859_5ReverseIndex},   {&Iso8859_6Table, &Iso8859_6ReverseIndex},
    {&Iso8859_7Table, &Iso8859_7ReverseIndex},   {&Iso8859_8Table, &Iso8859_8ReverseIndex},
    {&Iso8859_9Table, &Iso8859_9ReverseIndex},   {&Iso8859_10Table, &Iso8859_10ReverseIndex},
    {&Iso8859_11Table, &Iso8859_11ReverseIndex}, {&Iso8859_13Table, &Iso8859_13ReverseIndex},
    {&Iso8859_14Table, &Iso8859_14ReverseIndex}, {&Iso8859_15Table, &Iso8859_15ReverseIndex},
    {&Iso8859_16Table, &Iso8859_16ReverseIndex}, {&Cp1250Table, &Cp1250ReverseIndex},
};

}  // namespace

const TReverseIndex* PrebuiltReverseIndex(const TCodeTable& table) {
    for (const TPrebuilt& prebuilt : kPrebuilt) {
        if (prebuilt.Table == &table) return prebuilt.Index;
    }
    return nullptr;
}

}  // namespace wrenfold
