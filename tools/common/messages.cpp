#include "messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "exit_status.h"
#include "platform/files.h"
#include "printable.h"

namespace wrenfold::tools {

namespace {

constexpr std::size_t kMessageBuffer = 16 * 1024;

struct TMessageWriter {
    std::string Tool = "wrenfold";
    TLineBytes Bytes = TLineBytes::AsWritten;
    std::string HelpOption = "-h";
    int UsageStatus = kExitUsage;
    std::string Pending;
    std::function<void()> FlushOutput;
};

TMessageWriter& Writer() {
    static TMessageWriter writer;
    return writer;
}

}  // namespace

void SetMessageSource(std::string_view tool, TLineBytes bytes) {
    Writer().Tool = tool;
    Writer().Bytes = bytes;
}

void Report(std::string_view line) {
    TMessageWriter& writer = Writer();
    writer.Pending.append(writer.Tool).append(": ");
    if (writer.Bytes == TLineBytes::ControlsShown)
        writer.Pending.append(Printable(line));
    else
        writer.Pending.append(line);
    writer.Pending.push_back('\n');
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

void SetUsageHelp(std::string_view helpOption, int usageStatus) {
    Writer().HelpOption = helpOption;
    Writer().UsageStatus = usageStatus;
}

int UsageError(std::string_view problem) {
    const TMessageWriter& writer = Writer();
    Complain(std::string(problem) + " (see " + writer.Tool + " " + writer.HelpOption + ")");
    return writer.UsageStatus;
}

int StandardOutputStatus() {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return kExitOk;
    const int error = errno;
    // A reader that has gone (`-l | head`) wanted no more, and is not told so.
    if (!platform::ReaderHasGone(error)) {
        Complain(std::string("standard output: cannot write: ") + std::strerror(error));
    }
    return kExitFailed;
}

}  // namespace wrenfold::tools
