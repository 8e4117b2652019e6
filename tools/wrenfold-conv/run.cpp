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
#include "charset/standard.h"
#include "exit_status.h"
#include "in_place.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "printable.h"
#include "report.h"
#include "translit.h"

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
    TInputConverter(const TOptions& options, std::string fromKey, TBulkConverter& converter,
                    const TBlockOutputStream& written)
        : Options_(options), FromKey_(std::move(fromKey)), Converter_(converter), Written_(written) {}

    // False when conversion must stop: a failure without -c; with
    // iconv's ways also a failure that //IGNORE passed over, an input cut
    // short at its end, and one that could not be read.
    bool ConvertInput(const std::string& displayName, std::FILE* file, TStream& output) {
        TBlockInputStream input(file);
        long long reported = 0;
        bool cutShort = false;
        const std::int64_t writtenBefore = Written_.Written();
        // Each input starts the reader's run state anew; the writer's
        // carries on into the next input.
        const bool finished = Converter_.ConvertStream(input, output, [&](const TConversionFailure& failure) {
            const bool atEnd = Options_.IconvStyle && failure.Kind == TConversionFailure::TKind::Undecodable &&
                               failure.Message == MalformedMessage(TMalformedKind::Truncated);
            cutShort = cutShort || atEnd;
            if (Reported(atEnd)) {
                ReportAt(displayName, failure.Offset, FailureText(failure, KeyAsShown(FromKey_)));
                ++reported;
            }
            return Options_.KeepGoing;
        });
        const TFailureCounts counts = Converter_.FailureCounts();
        Skipped_ += counts.Undecodable;
        Dropped_ += counts.Unencodable;
        const long long failures = counts.Undecodable + counts.Unencodable;
        Failed_ = Failed_ || Fails(failures, cutShort, Written_.Written() == writtenBefore);
        if (Reported(false) && failures > reported) {
            Report(displayName + ": " + std::to_string(failures - reported) + " more failures not shown" +
                   (Options_.IconvStyle ? "" : " (--all-errors shows every one)"));
        }
        if (input.ReadFailed()) {
            ReportAt(displayName, input.Offset(), std::string("cannot read: ") + std::strerror(input.ReadError()));
            Failed_ = true;
            Unread_ = true;
            if (Options_.IconvStyle) return false;
        }
        if (Options_.IconvStyle && (cutShort || (failures > 0 && !Options_.OmitInvalid))) return false;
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

    // Whether a failure is reported: iconv's -c says nothing but of an
    // input cut short.
    bool Reported(bool cutShort) const {
        return Options_.IconvStyle ? !Options_.OmitInvalid || cutShort : !Options_.Silent;
    }

    // Whether the run fails for what an input lost. iconv's -c fails only
    // for an input cut short, or one of which nothing at all was written.
    bool Fails(long long failures, bool cutShort, bool nothingWritten) const {
        if (!Options_.IconvStyle || !Options_.OmitInvalid) return failures > 0;
        return cutShort || (failures > 0 && nothingWritten);
    }

    const TOptions& Options_;
    const std::string FromKey_;
    TBulkConverter& Converter_;
    const TBlockOutputStream& Written_;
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

// Every input in turn through `converter` into `sink`; false when the run
// stopped before the last one.
bool ConvertEach(const TOptions& options, const TOutputTarget& target, const std::vector<int>& missing,
                 TInputConverter& converter, TStream& sink) {
    // An input that the output writes into would be read on into what has
    // been written, and a run would not end before the disk was full.
    auto convert = [&](const std::string& shown, std::FILE* file) {
        if (platform::ReadsBackOutput(file, target.File())) {
            converter.NotConverted(shown + ": not read, since " + target.Name() + " writes into it");
            return true;
        }
        return converter.ConvertInput(shown, file, sink);
    };
    // An input that cannot be opened is reported and the next one tried, as
    // iconv and cat do; a failure to convert, without -c, stops the run,
    // and with iconv's ways so does one that cannot be read.
    for (std::size_t i = 0; i < options.Files.size(); ++i) {
        const std::string& name = options.Files[i];
        const std::string shown = name == "-" ? name : ShownName(name);
        if (options.Verbose && !options.ImplicitInput) Report(shown + ": converting");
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
            goOn = !options.IconvStyle;
        } else if (std::FILE* file = std::fopen(name.c_str(), "rb")) {
            goOn = convert(shown, file);
            std::fclose(file);
        } else {
            converter.NotConverted(shown + ": cannot open: " + std::strerror(errno));
        }
        if (!goOn) return i + 1 == options.Files.size();
    }
    return true;
}

// Every input through one converter into the target's file (with
// //TRANSLIT through a second one, from UTF-8, behind the replacements);
// the streams and the converters are gone before the target is finished.
// `missing` holds, for each input, why it was not there before the output
// was made (0 when it was).
TRunResult ConvertAll(const TOptions& options, const std::string& fromKey, const std::string& toKey,
                      const TOutputTarget& target, const std::vector<int>& missing) {
    TBlockOutputStream output(target.File());
    const TOutputBeforeMessages outputFirst([&output] { output.Flush(); });
    const TCharsetFamily family = options.Standard ? TCharsetFamily::Standard : TCharsetFamily::System;
    std::unique_ptr<TBulkConverter> bulk = TBulkConverter::Create(fromKey, options.Translit ? "utf-8" : toKey, family);
    std::unique_ptr<TTranslitStream> translit =
        options.Translit ? std::make_unique<TTranslitStream>(output, toKey) : nullptr;
    TStream& sink = translit ? static_cast<TStream&>(*translit) : output;
    bulk->SetUseCharRefs(options.CharRefs);
    // iconv's -c hears of every failure: one that the end of an input cuts
    // short is still reported.
    if (options.KeepGoing && !options.AllErrors && !(options.IconvStyle && options.OmitInvalid)) {
        bulk->SetFailuresReturned(options.Silent ? 0 : kReportedPerInput);
    }
    TInputConverter converter(options, fromKey, *bulk, output);
    const bool allRead = ConvertEach(options, target, missing, converter, sink);

    // Once, at the end, also after a failure: a writer may hold output back.
    std::uint8_t held[TBulkConverter::kMinOutput];
    sink.Write(held, static_cast<std::int32_t>(bulk->Flush(held)));
    if (translit) translit->Finish();
    bulk.reset();
    translit.reset();
    TRunResult result{converter.Failed(), converter.Unread() || !allRead, converter.Skipped(), converter.Dropped()};
    if (!output.Flush()) {
        // A reader that has gone wanted no more, and is not told so.
        if (!output.ReaderGone()) Complain(target.Name() + ": cannot write: " + std::strerror(output.WriteError()));
        result.Failed = true;
        result.Incomplete = true;
    }
    return result;
}

// The key of the charset that `option` names; without the option (with
// iconv's ways also for an empty name), of the locale's charset, as iconv
// takes it.
std::optional<std::string> CharsetOrComplain(bool given, const std::string& name, const char* option,
                                             const TOptions& options) {
    const bool standard = options.Standard;
    const TCharsetFamily family = standard ? TCharsetFamily::Standard : TCharsetFamily::System;
    const TNameMeaning meaning = options.WebLabels ? TNameMeaning::Web : TNameMeaning::Iana;
    if (!given || (options.IconvStyle && name.empty())) {
        const std::string locale = platform::LocaleCharset();
        std::optional<std::string> key = ResolveCharsetName(locale, family, meaning);
        if (!key) {
            UsageError(std::string(option) + " is missing, and the locale's charset, '" + Printable(locale) +
                       "', is not one that -l lists");
        }
        return key;
    }
    std::optional<std::string> key = ResolveCharsetName(name, family, meaning);
    if (key) return key;
    if (!standard && ResolveCharsetName(name, TCharsetFamily::Standard)) {
        Complain("'" + Printable(name) + "' is a standard charset: use -S");
    } else {
        Complain("unknown charset '" + Printable(name) + "'");
    }
    return key;
}

}  // namespace

int RunConversion(TOptions& options) {
    // iconv ends with 1 for a charset it does not know.
    const int unknownStatus = options.IconvStyle ? kExitFailed : kExitUsage;
    const std::optional<std::string> fromKey = CharsetOrComplain(options.HaveFrom, options.From, "-f FROM", options);
    if (!fromKey) return unknownStatus;
    const std::optional<std::string> toKey = CharsetOrComplain(options.HaveTo, options.To, "-t TO", options);
    if (!toKey) return unknownStatus;

    options.ImplicitInput = options.Files.empty();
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
    if (options.KeepGoing && !options.IconvStyle && result.Skipped + result.Dropped > 0) {
        Complain("skipped " + std::to_string(result.Skipped) + " undecodable sequences, dropped " +
                 std::to_string(result.Dropped) + " unencodable characters");
    }
    return status;
}

}  // namespace wrenfold::conv
