#include "report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "exit_status.h"
#include "platform/files.h"

namespace wrenfold::conv {

namespace {

constexpr std::size_t kMessageBuffer = 16 * 1024;

struct TMessageWriter {
    std::string Pending;
    std::function<void()> FlushOutput;
    // Which tool speaks: its name before each line, and its usage errors.
    std::string Tool = "wrenfold-conv";
    std::string HelpOption = "-h";
    int UsageStatus = kExitUsage;
};

TMessageWriter& Writer() {
    static TMessageWriter writer;
    return writer;
}

}  // namespace

void Report(std::string_view line) {
    TMessageWriter& writer = Writer();
    writer.Pending.append(writer.Tool).append(": ").append(line).push_back('\n');
    if (writer.Pending.size() >= kMessageBuffer) FlushMessages();
}

void Complain(std::string_view line) {
    Report(line);
    FlushMessages();
}

void FlushMessages() {
    TMessageWriter& writer = Writer();
    if (writer.Pending.empty()) return;
    if (writer.FlushOutput)
        writer.FlushOutput();
    else
        std::fflush(stdout);
    std::fwrite(writer.Pending.data(), 1, writer.Pending.size(), stderr);
    std::fflush(stderr);
    writer.Pending.clear();
}

TOutputBeforeMessages::TOutputBeforeMessages(std::function<void()> flushOutput) {
    Writer().FlushOutput = std::move(flushOutput);
}

TOutputBeforeMessages::~TOutputBeforeMessages() {
    FlushMessages();
    Writer().FlushOutput = nullptr;
}

void SetTool(std::string_view name, std::string_view helpOption, int usageStatus) {
    TMessageWriter& writer = Writer();
    writer.Tool = name;
    writer.HelpOption = helpOption;
    writer.UsageStatus = usageStatus;
}

int UsageError(const std::string& problem) {
    const TMessageWriter& writer = Writer();
    Complain(problem + " (see " + writer.Tool + " " + writer.HelpOption + ")");
    return writer.UsageStatus;
}

std::string KeyAsShown(const std::string& key) { return key.empty() ? "''" : key; }

int StandardOutputStatus() {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return kExitOk;
    const int error = errno;
    // A reader that has gone (`-l | head`) wanted no more, and is not told so.
    if (!platform::ReaderHasGone(error)) {
        Complain(std::string("standard output: cannot write: ") + std::strerror(error));
    }
    return kExitInputError;
}

}  // namespace wrenfold::conv
