#include "charset/charsets.h"
#include "charset/tables/code_tables.h"

namespace wrenfold {

const TReverseIndex* PrebuiltReverseIndex(const TCodeTable& table) {
    for (const TCharsetRow& row : SystemCharsets()) {
        if (row.Table == &table) return row.Reverse;
    }
    return nullptr;
}

}  // namespace wrenfold
