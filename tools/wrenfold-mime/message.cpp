// message: each message's header fields and its text. Which parts are its
// text is known only once the whole message has been read (an alternative
// shown depends on those after it), so each input is read twice, by two
// readers in step: the first finds each message's tree, the second, fed
// up to the end of the messages that the first has read, writes them.
// Standard input, or a file that cannot be read twice, is copied to a
// temporary file as the first reading goes, for the second.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "exit_status.h"
#include "message_text.h"
#include "platform/files.h"
#include "reader_run.h"
#include "readers.h"
#include "shown_text.h"
#include "text/ascii.h"

namespace wrenfold::mime_tool {

namespace {

using mime::TBodyWanted;
using mime::TEntity;

struct TDecision {
    std::int64_t Index = 0;
    std::vector<std::string> Shown;
};

// The first reading: each message's tree, and at its end what to show.
class TStructurePass final : public mime::TMessageEvents {
public:
    explicit TStructurePass(std::deque<TDecision>& decisions) : Decisions_(decisions) {}

    bool Ended() const { return Ended_; }
    std::int64_t End() const { return End_; }
    void Took() { Ended_ = false; }

    TBodyWanted HeaderEnd(const TEntity& entity) override {
        Tree_.Open(entity);
        return TBodyWanted::None;
    }
    void EntityEnd(const TEntity&) override { Tree_.Close(); }
    void MessageEnd(std::int64_t index, std::int64_t end) override {
        Decisions_.push_back({index, Tree_.Shown()});
        Tree_.Clear();
        Ended_ = true;
        End_ = end;
    }

private:
    std::deque<TDecision>& Decisions_;
    TMessageTree Tree_;
    bool Ended_ = false;
    std::int64_t End_ = 0;
};

// The second reading: the fields of each message's own header, an empty
// line, the text of the parts chosen, with LF line ends.
class TShowPass final : public mime::TMessageEvents {
public:
    TShowPass(const TOptions& options, std::deque<TDecision>& decisions, TOutput& output, TFaultLines& lines,
              bool& failed)
        : Options_(options), Decisions_(decisions), Output_(output), Lines_(lines), Failed_(failed) {}

    void MessageBegin(std::int64_t index, std::int64_t, std::string_view envelope) override;
    void Field(const TEntity& entity, const mime::THeaderField& field) override;
    TBodyWanted HeaderEnd(const TEntity& entity) override;
    void Body(const TEntity& entity, std::span<const std::uint8_t> data) override;
    void EntityEnd(const TEntity& entity) override;
    void Fault(const mime::TMessageFault& fault) override {
        Failed_ = true;
        Lines_.Fault(fault.Offset, FaultText(fault));
    }

private:
    std::string Shown(std::string_view text, std::int64_t offset);

    const TOptions& Options_;
    std::deque<TDecision>& Decisions_;
    TOutput& Output_;
    TFaultLines& Lines_;
    bool& Failed_;
    std::vector<std::string> Show_;
    std::string Showing_;  // the number of the part being written
    bool HeldCr_ = false;
    bool AtLineStart_ = true;
};

void TShowPass::MessageBegin(std::int64_t index, std::int64_t, std::string_view envelope) {
    Show_.clear();
    while (!Decisions_.empty() && Decisions_.front().Index <= index) {
        if (Decisions_.front().Index == index) Show_ = std::move(Decisions_.front().Shown);
        Decisions_.pop_front();
    }
    if (Options_.Mbox) Output_.Write("From " + Shown(envelope, -1) + "\n");
}

// Text for a line of its own: control characters written \xNN, and said.
std::string TShowPass::Shown(std::string_view text, std::int64_t offset) {
    std::vector<TShown> controls;
    std::string shown = OnOneLine(text, controls);
    for (const TShown& control : controls) {
        Failed_ = true;
        Lines_.Fault(offset, ShownMessage(control));
    }
    return shown;
}

void TShowPass::Field(const TEntity& entity, const mime::THeaderField& field) {
    if (!entity.IsMessage || entity.Depth != 0) return;
    Output_.Write(Shown(field.Name, field.Offset) + ": " + Shown(field.Value, field.Offset) + "\n");
}

TBodyWanted TShowPass::HeaderEnd(const TEntity& entity) {
    if (entity.Depth == 0) Output_.Write(std::string("\n"));
    for (const std::string& number : Show_) {
        if (number != entity.Number || entity.Kind != mime::TEntityKind::Leaf) continue;
        Showing_ = number;
        HeldCr_ = false;
        AtLineStart_ = true;
        return TBodyWanted::Text;
    }
    return TBodyWanted::None;
}

void TShowPass::Body(const TEntity& entity, std::span<const std::uint8_t> data) {
    if (entity.Number != Showing_ || data.empty()) return;
    std::string out;
    out.reserve(data.size() + 1);
    if (HeldCr_ && data.front() != '\n') out += '\r';
    HeldCr_ = false;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\r' && i + 1 == data.size()) {
            HeldCr_ = true;
        } else if (c != '\r' || data[i + 1] != '\n') {
            out += c;
        }
    }
    if (!out.empty()) AtLineStart_ = out.back() == '\n';
    Output_.Write(out);
}

void TShowPass::EntityEnd(const TEntity& entity) {
    if (entity.Number != Showing_ || Showing_.empty()) return;
    Showing_.clear();
    if (HeldCr_) Output_.Write(std::string("\r"));
    // The next part, or the next message, begins on a line of its own.
    if (HeldCr_ || !AtLineStart_) Output_.Write(std::string("\n"));
    HeldCr_ = false;
}

class TMessageRun {
public:
    TMessageRun(const TOptions& options, bool inputClosed)
        : Options_(options),
          InputClosed_(inputClosed),
          Lines_(options.AllErrors),
          Order_([this] { Output_.Flush(); }),
          Block_(kReadBlock) {}

    int Run();

private:
    void ReadInput(const std::string& name, bool first);
    bool OpenSecond(const std::string& name, std::FILE* first);
    void FeedSecond(mime::TMessageReader& reader, std::int64_t upTo);
    void Read(std::FILE* file, mime::TMessageReader& first, mime::TMessageReader& second, TStructurePass& pass);

    const TOptions& Options_;
    const bool InputClosed_;
    TOutput Output_;
    TFaultLines Lines_;
    tools::TOutputBeforeMessages Order_;
    std::vector<std::uint8_t> Block_;
    std::vector<std::uint8_t> Second_;
    bool Failed_ = false;
    std::FILE* SecondFile_ = nullptr;
    std::FILE* Spool_ = nullptr;  // what the first reading read, for the second
    std::string SpoolPath_;
    std::int64_t SecondFed_ = 0;
};

// The second reader's own handle; standard input and what is no regular
// file are copied as they are read.
bool TMessageRun::OpenSecond(const std::string& name, std::FILE* first) {
    if (first != stdin && platform::IsRegularFile(name)) {
        SecondFile_ = std::fopen(name.c_str(), "rb");
    } else {
        static int made = 0;
        SpoolPath_ = platform::TemporaryFolder() + "wrenfold-mime-" + std::to_string(platform::ProcessId()) + "-" +
                     std::to_string(++made) + ".tmp";
        std::string reason;
        Spool_ = platform::CreateOwnedFile(SpoolPath_, reason);
        if (Spool_ == nullptr) {
            tools::Complain(SpoolPath_ + ": cannot create: " + reason);
            return false;
        }
        SecondFile_ = std::fopen(SpoolPath_.c_str(), "rb");
    }
    if (SecondFile_ == nullptr) tools::Complain(ShownInputName(name) + ": cannot open again: " + std::strerror(errno));
    return SecondFile_ != nullptr;
}

void TMessageRun::FeedSecond(mime::TMessageReader& reader, std::int64_t upTo) {
    if (Spool_ != nullptr) std::fflush(Spool_);
    Second_.resize(kReadBlock);
    while (SecondFed_ < upTo) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(upTo - SecondFed_, kReadBlock));
        const std::size_t got = std::fread(Second_.data(), 1, want, SecondFile_);
        if (got == 0) break;
        reader.Feed(std::span<const std::uint8_t>(Second_.data(), got));
        SecondFed_ += static_cast<std::int64_t>(got);
    }
}

void TMessageRun::Read(std::FILE* file, mime::TMessageReader& first, mime::TMessageReader& second,
                       TStructurePass& pass) {
    std::int64_t fed = 0;
    auto settle = [&] {
        if (!pass.Ended()) return;
        pass.Took();
        FeedSecond(second, pass.End());
    };
    for (std::size_t got; (got = std::fread(Block_.data(), 1, Block_.size(), file)) > 0;) {
        if (Spool_ != nullptr && std::fwrite(Block_.data(), 1, got, Spool_) != got) {
            Failed_ = true;
            Lines_.Fault(fed, std::string("cannot keep for the second reading: ") + std::strerror(errno));
            break;
        }
        first.Feed(std::span<const std::uint8_t>(Block_.data(), got));
        fed += static_cast<std::int64_t>(got);
        settle();
    }
    if (std::ferror(file)) {
        Failed_ = true;
        Lines_.Fault(fed, std::string("cannot read: ") + std::strerror(errno));
    }
    first.Finish();
    settle();
    FeedSecond(second, fed);
    second.Finish();
}

void TMessageRun::ReadInput(const std::string& name, bool first) {
    const std::string shown = ShownInputName(name);
    std::FILE* file = OpenInput(name, shown, InputClosed_);
    if (file == nullptr) {
        Failed_ = true;
        return;
    }
    if (Options_.Inputs.size() > 1) Output_.Write((first ? "==> " : "\n==> ") + shown + " <==\n");
    Lines_.Begin(shown);
    SecondFed_ = 0;
    if (OpenSecond(name, file)) {
        std::deque<TDecision> decisions;
        TStructurePass structure(decisions);
        TShowPass show(Options_, decisions, Output_, Lines_, Failed_);
        mime::TMessageReader firstReader(structure, ReaderOptionsOf(Options_));
        mime::TMessageReader secondReader(show, ReaderOptionsOf(Options_));
        Read(file, firstReader, secondReader, structure);
    } else {
        Failed_ = true;
    }
    Lines_.End();
    if (SecondFile_ != nullptr) std::fclose(SecondFile_);
    SecondFile_ = nullptr;
    if (Spool_ != nullptr) {
        std::fclose(Spool_);
        std::remove(SpoolPath_.c_str());
        Spool_ = nullptr;
    }
    CloseInput(file);
}

int TMessageRun::Run() {
    std::vector<std::string> inputs = Options_.Inputs;
    if (inputs.empty()) inputs.emplace_back("-");
    for (std::size_t i = 0; i < inputs.size(); ++i) ReadInput(inputs[i], i == 0);
    const bool written = Output_.Finish();
    return Failed_ || !written ? tools::kExitFailed : tools::kExitOk;
}

}  // namespace

int RunMessage(const TOptions& options, bool inputClosed) {
    TMessageRun run(options, inputClosed);
    return run.Run();
}

}  // namespace wrenfold::mime_tool
