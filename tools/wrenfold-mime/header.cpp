#include "header.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/exception.h"
#include "charset/standard.h"
#include "exit_status.h"
#include "fault_lines.h"
#include "header_lines.h"
#include "messages.h"
#include "mime/charset_text.h"
#include "mime/header_words.h"
#include "output.h"
#include "printable.h"
#include "shown_text.h"

namespace wrenfold::mime_tool {

namespace {

using tools::Complain;
using tools::Printable;

constexpr std::string_view kFold = "\n ";

// Each TEXT, or standard input, through the field or line splitter, each
// piece decoded or encoded as it comes, so memory stays constant whatever
// the length.
class THeaderRun {
public:
    THeaderRun(const TOptions& options, bool inputClosed);
    int Run();

private:
    bool RunArgument(std::size_t index);
    bool RunStandardInput();
    void Piece(std::string_view bytes, std::int64_t offset, bool last);
    void Decode(std::string_view bytes, std::int64_t offset, bool last);
    void Encode(std::string_view bytes, std::int64_t offset, bool first, bool last, bool whole);
    void Fault(std::int64_t offset, std::string_view message);

    const TOptions& Options_;
    const bool InputClosed_;
    const TCharsetFamily Family_;
    TOutput Output_;
    TFaultLines Lines_;
    tools::TOutputBeforeMessages Order_;
    THeaderLines Splitter_;
    bool Stop_ = false;  // a fault without -c: the run ends after this value
    bool Failed_ = false;
    bool LineBegun_ = false;  // a piece of this value has been written
};

THeaderRun::THeaderRun(const TOptions& options, bool inputClosed)
    : Options_(options),
      InputClosed_(inputClosed),
      Family_(options.System ? TCharsetFamily::System : TCharsetFamily::Standard),
      Lines_(options.AllErrors),
      Order_([this] { Output_.Flush(); }),
      Splitter_(options.Decode,
                [this](std::string_view bytes, std::int64_t offset, bool last) { Piece(bytes, offset, last); }) {}

void THeaderRun::Fault(std::int64_t offset, std::string_view message) {
    Failed_ = true;
    if (!Options_.KeepGoing) Stop_ = true;
    Lines_.Fault(offset, message);
}

void THeaderRun::Piece(std::string_view bytes, std::int64_t offset, bool last) {
    if (Stop_) return;
    const bool first = !LineBegun_;
    LineBegun_ = !last;
    if (Options_.Decode) {
        Decode(bytes, offset, last);
    } else {
        Encode(bytes, offset, first, last, first && last);
    }
}

void THeaderRun::Decode(std::string_view bytes, std::int64_t offset, bool last) {
    const mime::TDecodedHeader decoded = mime::DecodeHeader(bytes, Family_, Options_.Fallback);
    std::vector<TShown> shown;
    Output_.Write(OnOneLine(decoded.Text, shown));
    if (last) Output_.Write(std::string("\n"));
    for (const mime::TMimeFault& fault : decoded.Faults) Fault(offset + fault.Offset, fault.Message);
    for (const TShown& control : shown) Fault(offset, ShownMessage(control));
    // What is written of a value ends its line, however the run ends.
    if (Stop_ && !last) Output_.Write(std::string("\n"));
}

// `whole`: the line came in one piece, so that whether it is all ASCII is
// known; a longer one is encoded whatever it holds, since the words of its
// pieces meet at folds, which a plain text's would not.
void THeaderRun::Encode(std::string_view bytes, std::int64_t offset, bool first, bool last, bool whole) {
    mime::THeaderEncoding how;
    how.Charset = Options_.Charset;
    how.Fold = kFold;
    how.Family = Family_;
    how.AsciiAsItIs = whole;
    if (first && Options_.HaveField) how.FirstColumn = Options_.Field.size() + 2;
    std::string words;
    try {
        words = mime::EncodeHeader(bytes, how);
    } catch (const Exception& e) {
        if (!first) Output_.Write(std::string("\n"));
        Fault(offset, e.Message());
        LineBegun_ = false;
        return;
    }
    std::string out;
    if (first && Options_.HaveField) out = Options_.Field + (words.empty() || words.starts_with(kFold) ? ":" : ": ");
    if (!first && !words.empty()) out += kFold;
    out += words;
    if (last) out += '\n';
    Output_.Write(out);
}

bool THeaderRun::RunArgument(std::size_t index) {
    const std::string& text = Options_.Inputs[index];
    Lines_.Begin("argument " + std::to_string(index + 1));
    if (Options_.Decode) {
        Splitter_.Feed(text);
        Splitter_.Finish();
    } else {
        LineBegun_ = false;
        Encode(text, 0, true, true, true);
    }
    Lines_.End();
    return !Stop_;
}

bool THeaderRun::RunStandardInput() {
    Lines_.Begin("-");
    if (InputClosed_) {
        Failed_ = true;
        Complain("-: standard input is closed");
        return false;
    }
    std::vector<char> block(64 * 1024);
    for (std::size_t got; !Stop_ && (got = std::fread(block.data(), 1, block.size(), stdin)) > 0;) {
        Splitter_.Feed({block.data(), got});
    }
    if (!Stop_) Splitter_.Finish();
    if (std::ferror(stdin)) {
        Failed_ = true;
        Complain(std::string("-: cannot read: ") + std::strerror(errno));
    }
    Lines_.End();
    return !Stop_;
}

int THeaderRun::Run() {
    if (Options_.Inputs.empty()) {
        RunStandardInput();
    } else {
        for (std::size_t i = 0; i < Options_.Inputs.size() && RunArgument(i); ++i) {}
    }
    const bool written = Output_.Finish();
    if (Options_.KeepGoing && Lines_.Total() > 0) {
        Complain("went on after " + std::to_string(Lines_.Total()) + " faults");
    }
    return Failed_ || !written ? tools::kExitFailed : tools::kExitOk;
}

}  // namespace

int RunHeader(const TOptions& options, bool inputClosed) {
    const TCharsetFamily family = options.System ? TCharsetFamily::System : TCharsetFamily::Standard;
    if (!options.Decode && !mime::CharsetFor(options.Charset, family)) {
        Complain("unknown charset '" + Printable(options.Charset) + "'");
        return tools::kExitUsage;
    }
    THeaderRun run(options, inputClosed);
    return run.Run();
}

}  // namespace wrenfold::mime_tool
