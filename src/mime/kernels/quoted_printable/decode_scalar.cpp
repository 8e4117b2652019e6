#include "mime/kernels/quoted_printable/quoted_printable.h"

namespace wrenfold::mime::kernels {

TAdvance DecodeQuotedPrintableRunScalar(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out) {
    return DecodeQuotedPrintableWordsUpTo(in, end, end, out);
}

}  // namespace wrenfold::mime::kernels
