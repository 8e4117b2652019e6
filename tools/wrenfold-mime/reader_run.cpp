#include "reader_run.h"

#include <cerrno>
#include <cstring>

#include "exit_status.h"
#include "platform/files.h"
#include "printable.h"

namespace wrenfold::mime_tool {

using tools::Complain;

std::string ShownInputName(const std::string& name) { return name == "-" ? name : tools::ShownName(name); }

std::FILE* OpenInput(const std::string& name, const std::string& shown, bool inputClosed) {
    if (name == "-") {
        if (!inputClosed) return stdin;
        Complain("-: standard input is closed");
        return nullptr;
    }
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) {
        Complain(shown + ": cannot open: " + std::strerror(errno));
    } else if (platform::ReadsBackOutput(file, stdout)) {
        Complain(shown + ": not read, since standard output writes into it");
        std::fclose(file);
        file = nullptr;
    }
    return file;
}

void CloseInput(std::FILE* file) {
    if (file != nullptr && file != stdin) std::fclose(file);
}

mime::TReaderOptions ReaderOptionsOf(const TOptions& options) {
    mime::TReaderOptions reader;
    reader.Mbox = options.Mbox;
    reader.Fallback = options.Fallback;
    return reader;
}

std::string FaultText(const mime::TMessageFault& fault) {
    return fault.Number.empty() ? fault.Message : "part " + fault.Number + ": " + fault.Message;
}

TReaderRun::TReaderRun(const TOptions& options, bool inputClosed)
    : Options_(options),
      Lines_(options.AllErrors),
      InputClosed_(inputClosed),
      Order_([this] { Output_.Flush(); }),
      Block_(kReadBlock) {}

void TReaderRun::Fault(const mime::TMessageFault& fault) {
    Failed_ = true;
    Lines_.Fault(fault.Offset, FaultText(fault));
}

void TReaderRun::Failure(std::int64_t offset, const std::string& message) {
    Failed_ = true;
    Lines_.Fault(offset, message);
}

void TReaderRun::ReadInput(const std::string& name) {
    const std::string shown = ShownInputName(name);
    std::FILE* file = OpenInput(name, shown, InputClosed_);
    if (file == nullptr) {
        Failed_ = true;
        return;
    }
    Lines_.Begin(shown);
    InputBegin(shown);
    mime::TMessageReader reader(*this, ReaderOptionsOf(Options_));
    std::int64_t fed = 0;
    while (WantsMore()) {
        const std::size_t got = std::fread(Block_.data(), 1, Block_.size(), file);
        if (got == 0) break;
        const std::span<const std::uint8_t> block(Block_.data(), got);
        BlockBegin(block, fed);
        reader.Feed(block);
        fed += static_cast<std::int64_t>(got);
        BlockEnd(fed);
    }
    if (std::ferror(file)) {
        Failure(fed, std::string("cannot read: ") + std::strerror(errno));
    }
    if (WantsMore()) reader.Finish();
    InputEnd();
    Lines_.End();
    CloseInput(file);
}

int TReaderRun::Run() {
    std::vector<std::string> inputs = Options_.Inputs;
    if (inputs.empty()) inputs.emplace_back("-");
    for (const std::string& name : inputs) ReadInput(name);
    RunEnd();
    const bool written = Output_.Finish();
    return Failed_ || !written ? tools::kExitFailed : tools::kExitOk;
}

}  // namespace wrenfold::mime_tool
