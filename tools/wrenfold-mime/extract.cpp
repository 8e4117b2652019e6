// extract: every attachment (a part with a filename, or whose disposition
// is "attachment") into the folder, each file created new under a safe
// name. A message in a part is written as it stands, its own parts with
// it rather than apart.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "exit_status.h"
#include "messages.h"
#include "platform/files.h"
#include "printable.h"
#include "raw_copy.h"
#include "reader_run.h"
#include "readers.h"
#include "safe_name.h"

namespace wrenfold::mime_tool {

namespace {

using mime::TBodyWanted;
using mime::TEntity;
using mime::TEntityKind;

// How many numbered names are tried before a part is given up.
constexpr int kMaxNumber = 9999;

bool IsAttachment(const TEntity& entity) {
    return entity.Kind != TEntityKind::Multipart && (!entity.Filename.empty() || entity.Disposition == "attachment");
}

// A name for a part that gives none.
std::string NameFor(const TEntity& entity) {
    const char* extension = entity.Kind == TEntityKind::Message ? ".eml"
                            : entity.Type == "text/plain"       ? ".txt"
                            : entity.Type == "text/html"        ? ".html"
                                                                : ".bin";
    return "part-" + entity.Number + extension;
}

std::string Joined(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + "/" + name;
}

class TExtractRun final : public TReaderRun {
public:
    TExtractRun(const TOptions& options, bool inputClosed) : TReaderRun(options, inputClosed) {}
    ~TExtractRun() override {
        if (File_ != nullptr) std::fclose(File_);
    }
    TExtractRun(const TExtractRun&) = delete;
    TExtractRun& operator=(const TExtractRun&) = delete;

    TBodyWanted HeaderEnd(const TEntity& entity) override;
    void Body(const TEntity& entity, std::span<const std::uint8_t> data) override;
    void EntityEnd(const TEntity& entity) override;

private:
    void BlockBegin(std::span<const std::uint8_t> block, std::int64_t offset) override { Raw_.Fed(block, offset); }
    void BlockEnd(std::int64_t) override { Raw_.Settle(); }
    bool Create(const TEntity& entity);
    void Write(std::span<const std::uint8_t> data);

    TRawCopy Raw_;
    std::FILE* File_ = nullptr;
    std::string Path_;
    std::string Number_;  // the part being written
    bool WriteFailed_ = false;
};

// A new file in the folder; false, after the fault, when none can be made.
bool TExtractRun::Create(const TEntity& entity) {
    std::string name = SafeFileName(entity.Filename);
    if (name.empty()) name = NameFor(entity);
    for (int number = 0; number <= kMaxNumber; ++number) {
        const std::string path = Joined(Options_.Folder, number == 0 ? name : NumberedName(name, number));
        File_ = platform::CreateNewFile(path);
        if (File_ != nullptr) {
            Path_ = path;
            return true;
        }
        if (errno != EEXIST) {
            Failure(entity.BodyOffset, "part " + entity.Number + ": " + tools::Printable(path) +
                                           ": cannot create: " + std::strerror(errno));
            return false;
        }
    }
    Failure(entity.BodyOffset, "part " + entity.Number + ": no free name like " + tools::Printable(name));
    return false;
}

TBodyWanted TExtractRun::HeaderEnd(const TEntity& entity) {
    // Inside a message that is being written, nothing is written apart.
    if (!Number_.empty() || !IsAttachment(entity) || !Create(entity)) return TBodyWanted::None;
    Number_ = entity.Number;
    WriteFailed_ = false;
    if (entity.Kind == TEntityKind::Leaf) return TBodyWanted::Bytes;
    Raw_.Start(entity.BodyOffset, [this](std::span<const std::uint8_t> bytes) { Write(bytes); });
    return TBodyWanted::None;
}

void TExtractRun::Write(std::span<const std::uint8_t> data) {
    if (File_ == nullptr || WriteFailed_ || data.empty()) return;
    WriteFailed_ = std::fwrite(data.data(), 1, data.size(), File_) != data.size();
}

void TExtractRun::Body(const TEntity& entity, std::span<const std::uint8_t> data) {
    if (entity.Number == Number_) Write(data);
}

void TExtractRun::EntityEnd(const TEntity& entity) {
    if (entity.Number != Number_ || Number_.empty()) return;
    Number_.clear();
    const bool whole = Raw_.Stop(entity.EndOffset);
    WriteFailed_ = std::fclose(File_) != 0 || WriteFailed_;
    File_ = nullptr;
    if (WriteFailed_) {
        Failure(entity.EndOffset,
                "part " + entity.Number + ": " + tools::Printable(Path_) + ": cannot write: " + std::strerror(errno));
        return;
    }
    if (!whole) Failure(entity.EndOffset, "part " + entity.Number + ": not all of it could be kept to be written");
    Output_.Write(tools::Printable(Path_) + "\n");
}

}  // namespace

int RunExtract(const TOptions& options, bool inputClosed) {
    if (!platform::MakeFolder(options.Folder)) {
        tools::Complain(tools::ShownName(options.Folder) + ": cannot make the folder: " + std::strerror(errno));
        return tools::kExitFailed;
    }
    TExtractRun run(options, inputClosed);
    return run.Run();
}

}  // namespace wrenfold::mime_tool
