#include "charset/bulk/kernels/utf8_check/utf8_check.h"
#include "charset/standard/utf8.h"

namespace wrenfold::bulk_standard {

bool Utf8WellFormedScalar(const std::uint8_t* in, std::size_t count) {
    std::size_t i = 0;
    while (i < count) {
        const standard::TUtf8PointStep step = standard::DecodeUtf8Point(in + i, count - i);
        if (step.Failed) return false;
        i += step.Used;
    }
    return true;
}

}  // namespace wrenfold::bulk_standard
