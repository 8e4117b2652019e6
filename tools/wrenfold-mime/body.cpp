#include "body.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "exit_status.h"
#include "messages.h"
#include "mime/base64.h"
#include "mime/coder.h"
#include "mime/q_encoding.h"
#include "mime/quoted_printable.h"
#include "output.h"
#include "platform/files.h"
#include "printable.h"

namespace wrenfold::mime_tool {

namespace {

using tools::Complain;

constexpr std::size_t kBlock = 64 * 1024;

// The one place where the command line picks a coder.
std::unique_ptr<mime::TCoder> NewCoder(const TOptions& options, mime::TFaultHandler onFault) {
    using namespace mime;
    switch (options.Command) {
    case TCommand::Base64:
        if (!options.Decode) return std::make_unique<TCoderOf<TBase64Encoder>>(TBase64Lines::Mime76);
        return std::make_unique<TCoderOf<TBase64Decoder>>(
            options.KeepGoing ? TBase64Mode::Lenient : TBase64Mode::StrictLines, std::move(onFault));
    case TCommand::QP:
        if (!options.Decode) {
            return std::make_unique<TCoderOf<TQPEncoder>>(options.Binary ? TQPMode::Binary : TQPMode::Text);
        }
        return std::make_unique<TCoderOf<TQPDecoder>>(std::move(onFault));
    default:
        if (!options.Decode) return std::make_unique<TCoderOf<TQEncoder>>();
        return std::make_unique<TCoderOf<TQDecoder>>(std::move(onFault));
    }
}

class TBodyRun {
public:
    explicit TBodyRun(const TOptions& options)
        : Options_(options),
          Coder_(NewCoder(options, [this](const mime::TMimeFault& fault) { return Told(fault); }), kBlock),
          In_(kBlock) {}

    int Run();

private:
    // Kept until the output of the block that holds the fault is written.
    bool Told(const mime::TMimeFault& fault) {
        Failed_ = true;
        ++Faults_;
        Messages_.push_back(Current_ + ": byte " + std::to_string(fault.Offset) + ": " + fault.Message);
        return Options_.KeepGoing;
    }
    bool RunInput(const std::string& name);
    bool Convert(std::FILE* file);
    bool Written(std::span<const std::uint8_t> output);

    const TOptions& Options_;
    mime::TBlockCoder Coder_;
    std::vector<std::uint8_t> In_;
    TOutput Output_;
    std::string Current_;
    std::vector<std::string> Messages_;
    bool Failed_ = false;
    long long Faults_ = 0;
};

int TBodyRun::Run() {
    std::vector<std::string> inputs = Options_.Inputs;
    if (inputs.empty()) inputs.emplace_back("-");
    for (const std::string& name : inputs) {
        if (!RunInput(name)) break;
    }
    // The inputs are one text to encode, but each is decoded on its own.
    if (!Options_.Decode) Output_.Write(Coder_.Finish());
    const bool written = Output_.Finish();
    if (Options_.KeepGoing && Options_.Decode) {
        Complain(Options_.Command == TCommand::Base64
                     ? "skipped " + std::to_string(Faults_) + " characters"
                     : "kept " + std::to_string(Faults_) + " bad escapes as they stand");
    }
    return Failed_ || !written ? tools::kExitFailed : tools::kExitOk;
}

// False when the run must stop.
bool TBodyRun::RunInput(const std::string& name) {
    std::FILE* file = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
    Current_ = name == "-" ? std::string("-") : tools::ShownName(name);
    if (file == nullptr) {
        Failed_ = true;
        Complain(Current_ + ": cannot open: " + std::strerror(errno));
        return Options_.KeepGoing;
    }
    bool goOn = true;
    if (platform::ReadsBackOutput(file, stdout)) {
        Failed_ = true;
        Complain(Current_ + ": not read, since standard output writes into it");
        goOn = Options_.KeepGoing;
    } else {
        goOn = Convert(file);
    }
    if (file != stdin) std::fclose(file);
    return goOn;
}

bool TBodyRun::Convert(std::FILE* file) {
    for (;;) {
        const std::size_t got = std::fread(In_.data(), 1, In_.size(), file);
        if (got > 0 && !Written(Coder_.Update({In_.data(), got}))) return false;
        if (got < In_.size()) break;
    }
    if (std::ferror(file)) {
        Failed_ = true;
        Complain(Current_ + ": cannot read: " + std::strerror(errno));
        return Options_.KeepGoing;
    }
    return !Options_.Decode || Written(Coder_.Finish());
}

// The block's output, then its faults' messages; false when the run must
// stop.
bool TBodyRun::Written(std::span<const std::uint8_t> output) {
    const bool written = Output_.Write(output);
    if (!Messages_.empty()) Output_.Flush();
    for (const std::string& message : Messages_) Complain(message);
    Messages_.clear();
    return written && !Coder_.Faults().Stopped();
}

}  // namespace

int RunBody(const TOptions& options) {
    TBodyRun run(options);
    return run.Run();
}

}  // namespace wrenfold::mime_tool
