#include "mime/fault.h"

#include "base/exception.h"
#include "encoding/encoding_tables.h"

namespace wrenfold::mime {

void RequireEncodingTables() {
    // Both marks are zero before the load and set by its last steps.
    if (Base64DecodeTable['='] != Base64PadValue || QEncodeTable['_'].Len != 3) {
        throw Exception("The encoding tables are not filled: initialize the library first");
    }
}

}  // namespace wrenfold::mime
