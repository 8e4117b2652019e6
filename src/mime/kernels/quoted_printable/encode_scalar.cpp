#include "mime/kernels/quoted_printable/encode.h"

namespace wrenfold::mime::kernels {

TAdvance EncodeQuotedPrintableRunScalar(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out,
                                        TQPEncodeLine& line) {
    qp_encode::TRun run(in, end, out, line);
    while (run.In < run.End && run.Token()) {}
    return run.Done(line);
}

}  // namespace wrenfold::mime::kernels
