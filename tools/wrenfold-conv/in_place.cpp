#include "in_place.h"

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/platform.h"
#include "printable.h"
#include "report.h"

namespace wrenfold::conv {

namespace {

// Only a regular file is replaced: a device or a pipe that is also an
// input is written to as it is, as `> FILE` would.
bool IsAnInput(const std::string& path, const std::vector<std::string>& files) {
    if (!platform::IsRegularFile(path)) return false;
    for (const std::string& file : files) {
        const bool same = file == "-" ? platform::StandardInputIsFile(path) : platform::SameFile(file, path);
        if (same) return true;
    }
    return false;
}

}  // namespace

TOutputTarget::~TOutputTarget() {
    if (File_ != nullptr && File_ != stdout) std::fclose(File_);
    if (!Temporary_.empty()) std::remove(Temporary_.c_str());
}

bool TOutputTarget::Open(const TOptions& options) {
    if (!options.HaveOutput || options.Output == "-") {
        File_ = stdout;
        Name_ = "standard output";
        return true;
    }
    Name_ = tools::ShownName(options.Output);
    if (!IsAnInput(options.Output, options.Files)) {
        File_ = std::fopen(options.Output.c_str(), "wb");
        if (File_ == nullptr) Complain(Name_ + ": cannot open for writing: " + std::strerror(errno));
        return File_ != nullptr;
    }
    Target_ = platform::ResolvedPath(options.Output);
    // Opening to append changes nothing, but fails where replacing the
    // file would go against its permissions.
    if (std::FILE* probe = std::fopen(Target_.c_str(), "ab")) {
        std::fclose(probe);
    } else {
        Complain(Name_ + ": cannot open for writing: " + std::strerror(errno));
        return false;
    }
    return CreateTemporary();
}

bool TOutputTarget::Finish(bool succeeded) {
    if (File_ == stdout) return true;
    const bool closed = std::fclose(File_) == 0;
    const int error = errno;
    File_ = nullptr;
    if (Temporary_.empty()) {
        if (!closed) Complain(Name_ + ": cannot write: " + std::strerror(error));
        return closed;
    }
    std::string reason = closed ? "" : std::strerror(error);
    if (closed && succeeded && platform::MoveFileOver(Temporary_, Target_, reason)) {
        Temporary_.clear();
        return true;
    }
    std::remove(Temporary_.c_str());
    Temporary_.clear();
    if (!reason.empty()) {
        Complain(Name_ + ": cannot replace: " + reason + "; left as it was");
        return false;
    }
    Complain(Name_ + ": left as it was, since the run failed");
    return true;
}

bool TOutputTarget::CreateTemporary() {
    const auto slash = Target_.find_last_of(platform::IsWindows() ? "\\/" : "/");
    const std::string folder = slash == std::string::npos ? "" : Target_.substr(0, slash + 1);
    std::string reason;
    for (int n = 0; n < 100; ++n) {
        // Not named after the target, whose name may be as long as the
        // system allows.
        const std::string candidate = folder + ".wrenfold-conv-" + std::to_string(n);
        File_ = platform::CreateNewFile(candidate, reason);
        if (File_ != nullptr) {
            Temporary_ = candidate;
            return true;
        }
    }
    Complain(Name_ + ": cannot make a temporary file beside it: " + reason);
    return false;
}

}  // namespace wrenfold::conv
