#include "in_place.h"

#include <cerrno>
#include <cstring>
#include <string_view>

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
    // Opening to append changes nothing, but fails where the file may not
    // be written.
    if (std::FILE* probe = std::fopen(Target_.c_str(), "ab")) {
        std::fclose(probe);
    } else {
        Complain(Name_ + ": cannot open for writing: " + std::strerror(errno));
        return false;
    }
    return CreateTemporary();
}

bool TOutputTarget::Finish(bool replace) {
    if (File_ == stdout) return true;
    if (Temporary_.empty()) {
        const bool closed = std::fclose(File_) == 0;
        const int error = errno;
        File_ = nullptr;
        if (!closed) Complain(Name_ + ": cannot write: " + std::strerror(error));
        return closed;
    }
    if (std::fflush(File_) != 0 || std::ferror(File_) != 0) {
        Complain(Name_ + ": cannot write the temporary file: " + std::strerror(errno) + "; left as it was");
        return false;
    }
    if (!replace) {
        Complain(Name_ + ": left as it was, since the run failed");
        return true;
    }
    return ReplaceTarget();
}

namespace {

// A temporary file of this tool's: ".wrenfold-conv-PID-N".
constexpr std::string_view kTemporaryPrefix = ".wrenfold-conv-";

bool IsTemporaryName(const std::string& name) {
    if (!name.starts_with(kTemporaryPrefix)) return false;
    const std::string_view rest = std::string_view(name).substr(kTemporaryPrefix.size());
    const std::size_t dash = rest.find('-');
    auto digits = [](std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return dash != std::string_view::npos && digits(rest.substr(0, dash)) && digits(rest.substr(dash + 1));
}

// What runs that were killed left in `folder`: only files of this tool's
// names that no living run holds.
void RemoveAbandoned(const std::string& folder) {
    for (const std::string& name : platform::FolderEntries(folder)) {
        if (IsTemporaryName(name)) platform::RemoveIfAbandoned(folder + name);
    }
}

}  // namespace

bool TOutputTarget::CreateTemporary() {
    const auto slash = Target_.find_last_of(platform::IsWindows() ? "\\/" : "/");
    const std::string beside = slash == std::string::npos ? "" : Target_.substr(0, slash + 1);
    std::string reason;
    // Beside the file, where there is room for it as a rule; else, in a
    // folder that may not be written, the system's temporary folder.
    for (const std::string& folder : {beside, platform::TemporaryFolder()}) {
        RemoveAbandoned(folder);
        for (int n = 0; n < 100; ++n) {
            // Not named after the target, whose name may be as long as the
            // system allows.
            const std::string candidate = folder + std::string(kTemporaryPrefix) +
                                          std::to_string(platform::ProcessId()) + "-" + std::to_string(n);
            File_ = platform::CreateOwnedFile(candidate, reason);
            if (File_ != nullptr) {
                Temporary_ = candidate;
                return true;
            }
        }
    }
    Complain(Name_ + ": cannot make a temporary file: " + reason);
    return false;
}

// The temporary file's contents over the target's; the target's own kept
// in a second one until that has worked, so that a failure on the way
// leaves the target as it was.
bool TOutputTarget::ReplaceTarget() {
    std::string reason;
    std::FILE* original = nullptr;
    std::string saved;
    for (int n = 0; n < 100 && original == nullptr; ++n) {
        saved = Temporary_ + "-" + std::to_string(n);
        original = platform::CreateOwnedFile(saved, reason);
    }
    if (original == nullptr) {
        Complain(Name_ + ": cannot keep its contents while it is replaced: " + reason + "; left as it was");
        return false;
    }
    bool copied = false;
    if (std::FILE* target = std::fopen(Target_.c_str(), "rb")) {
        char block[64 * 1024];
        copied = true;
        while (const std::size_t got = std::fread(block, 1, sizeof block, target)) {
            copied = copied && std::fwrite(block, 1, got, original) == got;
        }
        copied = copied && !std::ferror(target) && std::fflush(original) == 0;
        std::fclose(target);
    }
    if (!copied) {
        Complain(Name_ + ": cannot keep its contents while it is replaced: " + std::strerror(errno) +
                 "; left as it was");
        std::fclose(original);
        std::remove(saved.c_str());
        return false;
    }
    bool done = platform::OverwriteFile(Target_, File_, reason);
    std::string restoreReason;
    const bool restored = done || platform::OverwriteFile(Target_, original, restoreReason);
    std::fclose(original);
    if (done || restored) std::remove(saved.c_str());
    if (done) return true;
    if (restored) {
        Complain(Name_ + ": cannot replace: " + reason + "; left as it was");
    } else {
        Complain(Name_ + ": cannot replace: " + reason + ", nor put back what it held: " + restoreReason +
                 "; what it held is in " + tools::Printable(saved));
    }
    return false;
}

}  // namespace wrenfold::conv
