#include "charset/bulk/kernels/single_byte/single_byte.h"

namespace wrenfold::bulk_kernels {

TDecodeTable MakeDecodeTable(const TCodeTable& table) {
    TDecodeTable marked{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
        marked.Marked[byte] = table[byte] == 0 ? kNoCharacter : table[byte];
    }
    marked.Units = table;
    return marked;
}

}  // namespace wrenfold::bulk_kernels
