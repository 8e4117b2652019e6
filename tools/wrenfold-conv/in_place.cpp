#include "in_place.h"

#include <cerrno>
#include <cstring>
#include <cstdint>
#include <cstdio>

#include "platform/files.h"
#include "platform/platform.h"
#include "printable.h"
#include "report.h"
#include "stopped_runs.h"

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

bool TOutputTarget::CreateTemporary() {
    const auto slash = Target_.find_last_of(platform::IsWindows() ? "\\/" : "/");
    const std::string beside = slash == std::string::npos ? "" : Target_.substr(0, slash + 1);
    std::string reason;
    // Beside the file, where there is room for it as a rule; else, in a
    // folder that may not be written, the system's temporary folder.
    for (const std::string& folder : {beside, platform::TemporaryFolder()}) {
        TidyAfterStoppedRuns(folder);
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

namespace {

struct TKeptFile {
    std::FILE* File = nullptr;
    std::string Path;
    // Closed before it is removed: Windows removes no file that is open.
    void Remove() {
        if (File != nullptr) std::fclose(File);
        File = nullptr;
        std::remove(Path.c_str());
    }
    ~TKeptFile() {
        if (File != nullptr) std::fclose(File);
    }
};

// The file at `path` into `into`; its size, or -1 when it cannot be read
// or `into` written.
std::int64_t CopyInto(const std::string& path, std::FILE* into) {
    std::FILE* from = std::fopen(path.c_str(), "rb");
    if (from == nullptr) return -1;
    char block[64 * 1024];
    std::int64_t size = 0;
    bool copied = true;
    while (const std::size_t got = std::fread(block, 1, sizeof block, from)) {
        copied = copied && std::fwrite(block, 1, got, into) == got;
        size += static_cast<std::int64_t>(got);
    }
    copied = copied && !std::ferror(from) && std::fflush(into) == 0;
    std::fclose(from);
    return copied ? size : -1;
}

}  // namespace

// The temporary file's contents over the target's; the target's own kept
// in a second one, and a record of the copy in a third, until that has
// worked, so that a failure on the way puts them back and a run stopped
// on the way leaves what the next one puts back (stopped_runs.h).
bool TOutputTarget::ReplaceTarget() {
    std::string reason;
    TKeptFile original{nullptr, Temporary_ + std::string(kOriginalSuffix)};
    TKeptFile record{nullptr, Temporary_ + std::string(kRecordSuffix)};
    original.File = platform::CreateOwnedFile(original.Path, reason);
    if (original.File == nullptr) {
        Complain(Name_ + ": cannot keep its contents while it is replaced: " + reason + "; left as it was");
        return false;
    }
    const std::int64_t size = CopyInto(Target_, original.File);
    record.File = size < 0 ? nullptr : platform::CreateOwnedFile(record.Path, reason);
    if (size < 0 || record.File == nullptr || !WriteRecord(record.File, Target_, size)) {
        if (size < 0 || record.File != nullptr) reason = std::strerror(errno);
        Complain(Name_ + ": cannot keep its contents while it is replaced: " + reason + "; left as it was");
        original.Remove();
        if (record.File != nullptr) record.Remove();
        return false;
    }
    bool done = platform::OverwriteFile(Target_, File_, reason);
    std::string restoreReason;
    const bool restored = done || platform::OverwriteFile(Target_, original.File, restoreReason);
    if (done || restored) {
        // The kept contents first: a record without them says the copy
        // was over.
        original.Remove();
        record.Remove();
    }
    if (done) return true;
    if (restored) {
        Complain(Name_ + ": cannot replace: " + reason + "; left as it was");
    } else {
        Complain(Name_ + ": cannot replace: " + reason + ", nor put back what it held: " + restoreReason +
                 "; what it held is in " + tools::Printable(original.Path));
    }
    return false;
}

}  // namespace wrenfold::conv
