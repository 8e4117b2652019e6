#include "run.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "block_streams.h"
#include "charset/bulk.h"
#include "charset/names.h"
#include "exit_status.h"
#include "in_place.h"
#include "platform/files.h"
#include "printable.h"
#include "report.h"

namespace wrenfold::conv {

namespace {

using tools::Printable;
using tools::ShownName;

class TInputConverter {
public:
    TInputConverter(const TOptions& options, std::string fromKey, TBulkConverter& converter, TBlockOutputStream& output)
        : Options_(options), FromKey_(std::move(fromKey)), Converter_(converter), Output_(output) {}

    // False when conversion must stop: a failure without -c.
    bool ConvertInput(const std::string& displayName, std::FILE* file) {
        TBlockInputStream input(file);
        // Each input starts the reader's run state anew; the writer's
        // carries on into the next input.
        const bool finished = Converter_.ConvertStream(input, Output_, [&](const TConversionFailure& failure) {
            Report(displayName, failure.Offset, FailureText(failure, KeyAsShown(FromKey_)));
            if (failure.Kind == TConversionFailure::TKind::Undecodable)
                ++Skipped_;
            else
                ++Dropped_;
            return Options_.KeepGoing;
        });
        if (!finished) return false;
        if (input.ReadFailed()) {
            Report(displayName, input.Offset(), std::string("cannot read: ") + std::strerror(input.ReadError()));
            return Options_.KeepGoing;
        }
        return true;
    }

    void Report(const std::string& displayName, std::int64_t offset, const std::string& message) {
        ReportLine(displayName + ": byte " + std::to_string(offset) + ": " + message);
    }

    // Anything written goes out before the message does.
    void ReportLine(const std::string& line) {
        Failed_ = true;
        Output_.Flush();
        Complain(line);
    }

    bool Failed() const { return Failed_; }
    long long Skipped() const { return Skipped_; }
    long long Dropped() const { return Dropped_; }

private:
    const TOptions& Options_;
    const std::string FromKey_;
    TBulkConverter& Converter_;
    TBlockOutputStream& Output_;
    bool Failed_ = false;
    long long Skipped_ = 0;
    long long Dropped_ = 0;
};

struct TRunResult {
    bool Failed = false;
    long long Skipped = 0;
    long long Dropped = 0;
};

// Every input through one converter into the target's file; the streams and
// the converter are gone before the target is finished.
// `missing` holds, for each input, why it was not there before the output
// was made (0 when it was).
TRunResult ConvertAll(const TOptions& options, const std::string& fromKey, const std::string& toKey,
                      const TOutputTarget& target, const std::vector<int>& missing) {
    TBlockOutputStream output(target.File());
    std::unique_ptr<TBulkConverter> bulk =
        TBulkConverter::Create(fromKey, toKey, options.Standard ? TCharsetFamily::Standard : TCharsetFamily::System);
    bulk->SetUseCharRefs(options.CharRefs);
    TInputConverter converter(options, fromKey, *bulk, output);

    // An input that the output writes into would be read on into what has
    // been written, and a run would not end before the disk was full.
    auto convert = [&](const std::string& shown, std::FILE* file) {
        if (platform::ReadsBackOutput(file, target.File())) {
            converter.ReportLine(shown + ": not read, since " + target.Name() + " writes into it");
            return options.KeepGoing;
        }
        return converter.ConvertInput(shown, file);
    };
    for (std::size_t i = 0; i < options.Files.size(); ++i) {
        const std::string& name = options.Files[i];
        bool goOn = true;
        if (name == "-") {
            goOn = convert("-", stdin);
        } else if (missing[i] != 0 && options.HaveOutput && platform::SameFile(name, options.Output)) {
            // Made by the output, it holds nothing of the input.
            converter.ReportLine(ShownName(name) + ": cannot open: " + std::strerror(missing[i]));
            goOn = options.KeepGoing;
        } else if (std::FILE* file = std::fopen(name.c_str(), "rb")) {
            goOn = convert(ShownName(name), file);
            std::fclose(file);
        } else {
            converter.ReportLine(ShownName(name) + ": cannot open: " + std::strerror(errno));
            goOn = options.KeepGoing;
        }
        if (!goOn) break;
    }

    // Once, at the end, also after a failure: a writer may hold output back.
    std::uint8_t held[TBulkConverter::kMinOutput];
    output.Write(held, static_cast<std::int32_t>(bulk->Flush(held)));
    bulk.reset();
    TRunResult result{converter.Failed(), converter.Skipped(), converter.Dropped()};
    if (!output.Flush()) {
        // A reader that has gone wanted no more, and is not told so.
        if (!output.ReaderGone()) Complain(target.Name() + ": cannot write: " + std::strerror(output.WriteError()));
        result.Failed = true;
    }
    return result;
}

std::optional<std::string> CharsetOrComplain(const std::string& name, bool standard) {
    std::optional<std::string> key =
        ResolveCharsetName(name, standard ? TCharsetFamily::Standard : TCharsetFamily::System);
    if (!key) Complain("unknown charset '" + Printable(name) + "'");
    return key;
}

}  // namespace

int RunConversion(TOptions& options) {
    const std::optional<std::string> fromKey = CharsetOrComplain(options.From, options.Standard);
    if (!fromKey) return kExitUsage;
    const std::optional<std::string> toKey = CharsetOrComplain(options.To, options.Standard);
    if (!toKey) return kExitUsage;

    if (options.Files.empty()) options.Files.emplace_back("-");
    // Making the output can create a file that an input names.
    std::vector<int> missing;
    for (const std::string& name : options.Files) {
        missing.push_back(name == "-" ? 0 : platform::MissingReason(name));
    }
    TOutputTarget target;
    if (!target.Open(options)) return kExitInputError;
    TRunResult result = ConvertAll(options, *fromKey, *toKey, target, missing);
    int status = result.Failed ? kExitInputError : kExitOk;
    if (!target.Finish(status == kExitOk)) status = kExitInputError;
    if (options.KeepGoing) {
        Complain("skipped " + std::to_string(result.Skipped) + " undecodable sequences, dropped " +
                 std::to_string(result.Dropped) + " unencodable characters");
    }
    return status;
}

}  // namespace wrenfold::conv
