#include "output.h"

#include <cerrno>

namespace wrenfold::asn1tool {

bool TOutput::Flush() {
    if (Error_ == 0 && !Buffer_.empty()) {
        errno = 0;
        if (std::fwrite(Buffer_.data(), 1, Buffer_.size(), File_) != Buffer_.size() || std::fflush(File_) != 0) {
            Error_ = errno != 0 ? errno : EIO;
        }
    }
    Buffer_.clear();
    return Error_ == 0;
}

}  // namespace wrenfold::asn1tool
