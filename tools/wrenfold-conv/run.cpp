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
#include "platform/platform.h"
#include "printable.h"
#include "report.h"

namespace wrenfold::conv {

namespace {

using tools::Printable;
using tools::ShownName;
using tools::TBlockInputStream;
using tools::TBlockOutputStream;

// Failures of one input reported before the rest are only counted: a
// file full of them would otherwise bury its first lines under millions.
constexpr std::uint64_t kReportedPerInput = 10;

class TInputConverter {
public:
    TInputConverter(const TOptions& options, std::string fromKey, TBulkConverter& converter)
        : Options_(options), FromKey_(std::move(fromKey)), Converter_(converter) {}

    // False when conversion must stop: a failure without -c.
    bool ConvertInput(const std::string& displayName, std::FILE* file, TBlockOutputStream& output) {
        TBlockInputStream input(file);
        long long reported = 0;
        // Each input starts the reader's run state anew; the writer's
        // carries on into the next input.
        const bool finished = Converter_.ConvertStream(input, output, [&](const TConversionFailure& failure) {
            if (!Options_.Silent) {
                ReportAt(displayName, failure.Offset, FailureText(failure, KeyAsShown(FromKey_)));
                ++reported;
            }
            return Options_.KeepGoing;
        });
        const TFailureCounts counts = Converter_.FailureCounts();
        Skipped_ += counts.Undecodable;
        Dropped_ += counts.Unencodable;
        const long long failures = counts.Undecodable + counts.Unencodable;
        Failed_ = Failed_ || failures > 0;
        if (!Options_.Silent && failures > reported) {
            Report(displayName + ": " + std::to_string(failures - reported) +
                   " more failures not shown (--all-errors shows every one)");
        }
        if (input.ReadFailed()) {
            ReportAt(displayName, input.Offset(), std::string("cannot read: ") + std::strerror(input.ReadError()));
            Failed_ = true;
            Unread_ = true;
        }
        return finished;
    }

    // A line about an input that was not converted.
    void NotConverted(const std::string& line) {
        Failed_ = true;
        Unread_ = true;
        Report(line);
    }

    bool Failed() const { return Failed_; }
    // Whether some input was not read to its end.
    bool Unread() const { return Unread_; }
    long long Skipped() const { return Skipped_; }
    long long Dropped() const { return Dropped_; }

private:
    static void ReportAt(const std::string& displayName, std::int64_t offset, const std::string& message) {
        Report(displayName + ": byte " + std::to_string(offset) + ": " + message);
    }

    const TOptions& Options_;
    const std::string FromKey_;
    TBulkConverter& Converter_;
    bool Failed_ = false;
    bool Unread_ = false;
    long long Skipped_ = 0;
    long long Dropped_ = 0;
};

bool IsDirectory(const std::string& path) {
    const std::uint32_t attributes = platform::FileAttributes(path);
    return attributes != platform::kInvalidFileAttributes && (attributes & platform::kFileAttributeDirectory) != 0;
}

struct TRunResult {
    bool Failed = false;
    // Some input not read to its end, or output refused: the output is not
    // what was asked for, whatever -c says.
    bool Incomplete = false;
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
    const TOutputBeforeMessages outputFirst([&output] { output.Flush(); });
    std::unique_ptr<TBulkConverter> bulk =
        TBulkConverter::Create(fromKey, toKey, options.Standard ? TCharsetFamily::Standard : TCharsetFamily::System);
    bulk->SetUseCharRefs(options.CharRefs);
    if (options.KeepGoing && !options.AllErrors) bulk->SetFailuresReturned(options.Silent ? 0 : kReportedPerInput);
    TInputConverter converter(options, fromKey, *bulk);

    // An input that the output writes into would be read on into what has
    // been written, and a run would not end before the disk was full.
    auto convert = [&](const std::string& shown, std::FILE* file) {
        if (platform::ReadsBackOutput(file, target.File())) {
            converter.NotConverted(shown + ": not read, since " + target.Name() + " writes into it");
            return true;
        }
        return converter.ConvertInput(shown, file, output);
    };
    // An input that cannot be read is reported and the next one tried, as
    // iconv and cat do; only a failure to convert, without -c, stops the
    // run.
    for (std::size_t i = 0; i < options.Files.size(); ++i) {
        const std::string& name = options.Files[i];
        const std::string shown = name == "-" ? name : ShownName(name);
        bool goOn = true;
        if (name == "-" && options.InputClosed) {
            converter.NotConverted("-: standard input is closed");
        } else if (name == "-") {
            goOn = convert(shown, stdin);
        } else if (missing[i] != 0 && options.HaveOutput && platform::SameFile(name, options.Output)) {
            // Made by the output, it holds nothing of the input.
            converter.NotConverted(shown + ": cannot open: " + std::strerror(missing[i]));
        } else if (IsDirectory(name)) {
            // In the same words everywhere: Windows refuses to open one
            // ("Permission denied"), POSIX refuses to read it.
            converter.NotConverted(shown + ": is a directory");
        } else if (std::FILE* file = std::fopen(name.c_str(), "rb")) {
            goOn = convert(shown, file);
            std::fclose(file);
        } else {
            converter.NotConverted(shown + ": cannot open: " + std::strerror(errno));
        }
        if (!goOn) break;
    }

    // Once, at the end, also after a failure: a writer may hold output back.
    std::uint8_t held[TBulkConverter::kMinOutput];
    output.Write(held, static_cast<std::int32_t>(bulk->Flush(held)));
    bulk.reset();
    TRunResult result{converter.Failed(), converter.Unread(), converter.Skipped(), converter.Dropped()};
    if (!output.Flush()) {
        // A reader that has gone wanted no more, and is not told so.
        if (!output.ReaderGone()) Complain(target.Name() + ": cannot write: " + std::strerror(output.WriteError()));
        result.Failed = true;
        result.Incomplete = true;
    }
    return result;
}

// The key of the charset that `option` names; without the option, of the
// locale's charset, as iconv takes it.
std::optional<std::string> CharsetOrComplain(bool given, const std::string& name, const char* option, bool standard) {
    const TCharsetFamily family = standard ? TCharsetFamily::Standard : TCharsetFamily::System;
    if (!given) {
        const std::string locale = platform::LocaleCharset();
        std::optional<std::string> key = ResolveCharsetName(locale, family);
        if (!key) {
            UsageError(std::string(option) + " is missing, and the locale's charset, '" + Printable(locale) +
                       "', is not one that -l lists");
        }
        return key;
    }
    std::optional<std::string> key = ResolveCharsetName(name, family);
    if (!key) Complain("unknown charset '" + Printable(name) + "'");
    return key;
}

}  // namespace

int RunConversion(TOptions& options) {
    const std::optional<std::string> fromKey =
        CharsetOrComplain(options.HaveFrom, options.From, "-f FROM", options.Standard);
    if (!fromKey) return kExitUsage;
    const std::optional<std::string> toKey = CharsetOrComplain(options.HaveTo, options.To, "-t TO", options.Standard);
    if (!toKey) return kExitUsage;

    if (options.Files.empty()) options.Files.emplace_back("-");
    // Making the output can create a file that an input names.
    std::vector<int> missing;
    for (const std::string& name : options.Files) {
        missing.push_back(name == "-" ? 0 : platform::MissingReason(name));
    }
    if (options.OutputClosed && (!options.HaveOutput || options.Output == "-")) {
        Complain("standard output is closed; nothing converted");
        return kExitFailed;
    }
    TOutputTarget target;
    if (!target.Open(options)) return kExitFailed;
    TRunResult result = ConvertAll(options, *fromKey, *toKey, target, missing);
    int status = result.Failed ? kExitFailed : kExitOk;
    // With -c what could not be converted was asked to be left out: the
    // file is replaced all the same, and the count and status say so.
    const bool replace = !result.Failed || (options.KeepGoing && !result.Incomplete);
    if (!target.Finish(replace)) status = kExitFailed;
    if (options.KeepGoing && result.Skipped + result.Dropped > 0) {
        Complain("skipped " + std::to_string(result.Skipped) + " undecodable sequences, dropped " +
                 std::to_string(result.Dropped) + " unencodable characters");
    }
    return status;
}

}  // namespace wrenfold::conv
