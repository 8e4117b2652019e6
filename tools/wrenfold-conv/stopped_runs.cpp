#include "stopped_runs.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/files.h"
#include "printable.h"
#include "report.h"

namespace wrenfold::conv {

namespace {

using tools::Printable;

enum class TFileRole { Output, Original, Record };

struct TRunFile {
    std::string Run;  // "P-N"
    TFileRole Role = TFileRole::Output;
};

bool Digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The run and role of one of the files that runs make, by its name.
std::optional<TRunFile> RunFileOf(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix)) return std::nullopt;
    std::string_view rest = name.substr(kTemporaryPrefix.size());
    TRunFile file;
    for (const auto& [suffix, role] :
         {std::pair{kOriginalSuffix, TFileRole::Original}, std::pair{kRecordSuffix, TFileRole::Record}}) {
        if (rest.ends_with(suffix)) {
            rest.remove_suffix(suffix.size());
            file.Role = role;
            break;
        }
    }
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || !Digits(rest.substr(0, dash)) || !Digits(rest.substr(dash + 1))) {
        return std::nullopt;
    }
    file.Run = std::string(rest);
    return file;
}

struct TRecord {
    std::string Target;
    std::int64_t Size = 0;
};

// "SIZE LENGTH\n" and the target's path of LENGTH bytes; nothing for a
// record cut short.
std::optional<TRecord> ReadRecord(std::FILE* file) {
    std::string text;
    char block[4096];
    while (const std::size_t got = std::fread(block, 1, sizeof block, file)) {
        text.append(block, got);
        if (text.size() > 64 * 1024) return std::nullopt;
    }
    long long size = -1;
    unsigned long long length = 0;
    int header = 0;
    if (std::sscanf(text.c_str(), "%lld %llu\n%n", &size, &length, &header) != 2 || header == 0 || size < 0) {
        return std::nullopt;
    }
    if (text.size() - static_cast<std::size_t>(header) != length) return std::nullopt;
    return TRecord{text.substr(static_cast<std::size_t>(header)), size};
}

// What the file holds now against the output and its former contents.
enum class TFileState { Replaced, PartlyReplaced, Otherwise };

struct TReadAlong {
    std::FILE* File = nullptr;
    std::vector<std::uint8_t> Block = std::vector<std::uint8_t>(64 * 1024);
    std::size_t Got = 0;
    std::int64_t Length = 0;
    ~TReadAlong() {
        if (File != nullptr) std::fclose(File);
    }
    void Next() {
        Got = File != nullptr ? std::fread(Block.data(), 1, Block.size(), File) : 0;
        Length += static_cast<std::int64_t>(Got);
    }
};

// The copy writes the output over the file from its start and then cuts
// the file to the output's length: stopped on the way, the file holds the
// output's first k bytes and the former contents after them (or, past
// their end, the output's first k bytes alone).
TFileState StateOf(const std::string& target, const std::string& output, const std::string& original,
                   std::int64_t originalSize) {
    TReadAlong now{std::fopen(target.c_str(), "rb")};
    TReadAlong made{std::fopen(output.c_str(), "rb")};
    TReadAlong before{std::fopen(original.c_str(), "rb")};
    if (now.File == nullptr || made.File == nullptr) return TFileState::Otherwise;
    std::int64_t commonWithOutput = -1;  // the length of the prefix it shares with the output
    std::int64_t lastUnlikeBefore = 0;   // one past the last byte that differs from the former contents
    for (std::int64_t offset = 0;; offset += static_cast<std::int64_t>(now.Got)) {
        now.Next();
        made.Next();
        before.Next();
        for (std::size_t i = 0; i < now.Got; ++i) {
            if (commonWithOutput < 0 && (i >= made.Got || now.Block[i] != made.Block[i])) {
                commonWithOutput = offset + static_cast<std::int64_t>(i);
            }
            if (i < before.Got && now.Block[i] != before.Block[i])
                lastUnlikeBefore = offset + static_cast<std::int64_t>(i) + 1;
        }
        if (now.Got < now.Block.size()) break;
    }
    while (made.Got == made.Block.size()) made.Next();
    while (before.Got == before.Block.size()) before.Next();
    if (commonWithOutput < 0) commonWithOutput = now.Length;
    if (now.Length == made.Length && commonWithOutput == now.Length) return TFileState::Replaced;
    if (before.File == nullptr || before.Length != originalSize) return TFileState::Otherwise;
    const bool beforeTheEnd = now.Length == before.Length && lastUnlikeBefore <= commonWithOutput;
    const bool pastTheEnd = now.Length > before.Length && commonWithOutput == now.Length;
    return beforeTheEnd || pastTheEnd ? TFileState::PartlyReplaced : TFileState::Otherwise;
}

// Settles the copy that run `run` had under way; false when its record
// stays (the file changed since, a living run holds it, or the former
// contents could not be put back), and with it what the run kept.
bool SettleCopy(const std::string& folder, const std::string& run) {
    const std::string stem = folder + std::string(kTemporaryPrefix) + run;
    const std::string recordPath = stem + std::string(kRecordSuffix);
    const std::string originalPath = stem + std::string(kOriginalSuffix);
    std::FILE* record = platform::OpenIfAbandoned(recordPath);
    if (record == nullptr) return false;
    const std::optional<TRecord> parsed = ReadRecord(record);
    auto drop = [&]() {
        std::fclose(record);
        std::remove(recordPath.c_str());
        return true;
    };
    // Cut short: the copy had not begun, and the file is as it was.
    if (!parsed) return drop();
    const std::string shown = Printable(parsed->Target);
    switch (StateOf(parsed->Target, stem, originalPath, parsed->Size)) {
    case TFileState::Replaced:
        std::remove(originalPath.c_str());
        Complain(shown +
                 ": a run that was stopped had replaced it already; what it kept of its former contents "
                 "is removed");
        return drop();
    case TFileState::PartlyReplaced: {
        std::string reason;
        std::FILE* original = std::fopen(originalPath.c_str(), "rb");
        const bool back = original != nullptr && platform::OverwriteFile(parsed->Target, original, reason);
        if (original != nullptr) std::fclose(original);
        if (back) {
            std::remove(originalPath.c_str());
            Complain(shown + ": put back as it was before a run that was stopped while replacing it");
            return drop();
        }
        Complain(shown + ": a run that was stopped while replacing it kept its former contents in " +
                 Printable(originalPath) + ", which cannot be put back: " + reason + "; left as it is");
        break;
    }
    case TFileState::Otherwise:
        Complain(shown + ": changed since a run that was stopped while replacing it; its former contents are in " +
                 Printable(originalPath) + " (" + Printable(recordPath) + " says so); left as it is");
        break;
    }
    std::fclose(record);
    return false;
}

}  // namespace

bool WriteRecord(std::FILE* record, const std::string& target, std::int64_t size) {
    const std::string text = std::to_string(size) + " " + std::to_string(target.size()) + "\n" + target;
    return std::fwrite(text.data(), 1, text.size(), record) == text.size() && std::fflush(record) == 0;
}

void TidyAfterStoppedRuns(const std::string& folder) {
    const std::vector<std::string> names = platform::FolderEntries(folder);
    std::set<std::string> unsettled;
    for (const std::string& name : names) {
        const std::optional<TRunFile> file = RunFileOf(name);
        if (file && file->Role == TFileRole::Record && !SettleCopy(folder, file->Run)) unsettled.insert(file->Run);
    }
    for (const std::string& name : names) {
        const std::optional<TRunFile> file = RunFileOf(name);
        if (file && file->Role != TFileRole::Record && !unsettled.contains(file->Run)) {
            platform::RemoveIfAbandoned(folder + name);
        }
    }
}

}  // namespace wrenfold::conv
