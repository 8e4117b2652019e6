#include "body.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "exit_status.h"
#include "fault_lines.h"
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
        if (!options.Decode) {
            const TBase64Layout layout{options.Columns, options.Lf ? TLineEnd::Lf : TLineEnd::Crlf};
            return std::make_unique<TCoderOf<TBase64Encoder>>(layout);
        }
        return std::make_unique<TCoderOf<TBase64Decoder>>(
            options.KeepGoing ? TBase64Mode::Lenient : TBase64Mode::StrictLines, std::move(onFault));
    case TCommand::QP:
        if (!options.Decode) {
            return std::make_unique<TCoderOf<TQPEncoder>>(options.Binary ? TQPMode::Binary : TQPMode::Text,
                                                          options.Lf ? TQPSoftBreaks::Lf : TQPSoftBreaks::AsText);
        }
        return std::make_unique<TCoderOf<TQPDecoder>>(std::move(onFault));
    default:
        if (!options.Decode) return std::make_unique<TCoderOf<TQEncoder>>();
        return std::make_unique<TCoderOf<TQDecoder>>(std::move(onFault));
    }
}

// A "Q" text has no line breaks of its own: one that ends the input ends
// a line of the output as it ended the input's, and is no =0A.
class TLastLineBreak {
public:
    // The part of `data` to encode now; a line break at its end is held.
    std::span<const std::uint8_t> Take(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& joined) {
        joined.assign(Held_, Held_ + HeldCount_);
        joined.insert(joined.end(), data.begin(), data.end());
        HeldCount_ = 0;
        std::size_t keep = joined.size();
        if (keep > 0 && joined[keep - 1] == '\n') --keep;
        if (keep > 0 && joined[keep - 1] == '\r') --keep;
        // A lone CR may begin CRLF in the next piece.
        for (std::size_t i = keep; i < joined.size(); ++i) Held_[HeldCount_++] = joined[i];
        joined.resize(keep);
        return joined;
    }
    std::span<const std::uint8_t> Held() const { return {Held_, HeldCount_}; }

private:
    std::uint8_t Held_[2] = {};
    std::size_t HeldCount_ = 0;
};

class TBodyRun {
public:
    TBodyRun(const TOptions& options, bool inputClosed)
        : Options_(options),
          InputClosed_(inputClosed),
          Coder_(NewCoder(options, [this](const mime::TMimeFault& fault) { return Told(fault); }), kBlock),
          In_(kBlock),
          Lines_(options.AllErrors),
          Order_([this] { Output_.Flush(); }) {}

    int Run();

private:
    bool Told(const mime::TMimeFault& fault) {
        Failed_ = true;
        Lines_.Fault(fault.Offset, fault.Message);
        if (fault.Outcome == mime::TFaultOutcome::Skipped || fault.Outcome == mime::TFaultOutcome::Kept) ++Passed_;
        return Options_.KeepGoing;
    }
    bool RunInput(const std::string& name);
    bool Convert(std::FILE* file);
    std::span<const std::uint8_t> Encode(std::span<const std::uint8_t> data);
    bool Written(std::span<const std::uint8_t> output);
    void CountLine();

    const TOptions& Options_;
    const bool InputClosed_;
    mime::TBlockCoder Coder_;
    std::vector<std::uint8_t> In_;
    std::vector<std::uint8_t> Joined_;
    TLastLineBreak LastBreak_;
    TOutput Output_;
    TFaultLines Lines_;
    tools::TOutputBeforeMessages Order_;
    bool Failed_ = false;
    long long Passed_ = 0;  // what -c skipped or kept as it stands
};

int TBodyRun::Run() {
    std::vector<std::string> inputs = Options_.Inputs;
    if (inputs.empty()) inputs.emplace_back("-");
    for (const std::string& name : inputs) {
        if (!RunInput(name)) break;
    }
    // The inputs are one text to encode, but each is decoded on its own.
    if (!Options_.Decode) {
        Output_.Write(Coder_.Finish());
        if (Options_.Command == TCommand::Q) Output_.Write(LastBreak_.Held());
    }
    const bool written = Output_.Finish();
    CountLine();
    return Failed_ || !written ? tools::kExitFailed : tools::kExitOk;
}

// How much -c passed over, when it passed over anything.
void TBodyRun::CountLine() {
    if (!Options_.KeepGoing || !Options_.Decode || Passed_ == 0) return;
    const std::string count = std::to_string(Passed_);
    Complain(Options_.Command == TCommand::Base64 ? "skipped " + count + " characters"
                                                  : "kept " + count + " bad escapes as they stand");
}

// False when the run must stop.
bool TBodyRun::RunInput(const std::string& name) {
    std::FILE* file = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
    Lines_.Begin(name == "-" ? std::string("-") : tools::ShownName(name));
    if (file == nullptr) {
        Failed_ = true;
        Complain(Lines_.Name() + ": cannot open: " + std::strerror(errno));
        return Options_.KeepGoing;
    }
    if (file == stdin && InputClosed_) {
        Failed_ = true;
        Complain("-: standard input is closed");
        return Options_.KeepGoing;
    }
    bool goOn = true;
    if (platform::ReadsBackOutput(file, stdout)) {
        Failed_ = true;
        Complain(Lines_.Name() + ": not read, since standard output writes into it");
        goOn = Options_.KeepGoing;
    } else {
        goOn = Convert(file);
    }
    Lines_.End();
    if (file != stdin) std::fclose(file);
    return goOn;
}

std::span<const std::uint8_t> TBodyRun::Encode(std::span<const std::uint8_t> data) {
    if (Options_.Command == TCommand::Q && !Options_.Decode) data = LastBreak_.Take(data, Joined_);
    return Coder_.Update(data);
}

bool TBodyRun::Convert(std::FILE* file) {
    for (;;) {
        const std::size_t got = std::fread(In_.data(), 1, In_.size(), file);
        if (got > 0 && !Written(Encode({In_.data(), got}))) return false;
        if (got < In_.size()) break;
    }
    if (std::ferror(file)) {
        Failed_ = true;
        Complain(Lines_.Name() + ": cannot read: " + std::strerror(errno));
        return Options_.KeepGoing;
    }
    return !Options_.Decode || Written(Coder_.Finish());
}

// False when the run must stop.
bool TBodyRun::Written(std::span<const std::uint8_t> output) {
    const bool written = Output_.Write(output);
    return written && !Coder_.Faults().Stopped();
}

}  // namespace

int RunBody(const TOptions& options, bool inputClosed) {
    TBodyRun run(options, inputClosed);
    return run.Run();
}

}  // namespace wrenfold::mime_tool
