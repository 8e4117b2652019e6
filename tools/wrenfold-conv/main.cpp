// wrenfold-conv: converts text between the library's registered charsets
// through the bulk path, which gives exactly what a reader and a writer from
// the registry give one code unit at a time.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/exception.h"
#include "block_streams.h"
#include "charset/bulk.h"
#include "charset/registry.h"
#include "charset_names.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "plugin/library.h"
#include "printable.h"

namespace {

using wrenfold::conv::TBlockInputStream;
using wrenfold::conv::TBlockOutputStream;

constexpr int kExitOk = 0;
constexpr int kExitInputError = 1;
constexpr int kExitUsage = 2;

constexpr const char* kHelp =
    "usage: wrenfold-conv -f FROM -t TO [-c] [--char-refs] [-o FILE] [FILE...]\n"
    "       wrenfold-conv -l | -h | --version\n"
    "\n"
    "Converts each FILE in turn, or standard input when there is none (or for\n"
    "a FILE named -), from charset FROM to charset TO, and writes the result\n"
    "to standard output.\n"
    "\n"
    "  -f FROM      the charset of the input\n"
    "  -t TO        the charset of the output\n"
    "  -c           report each place that cannot be converted, skip it and\n"
    "               go on; a last line counts what was lost\n"
    "  --char-refs  write a character that TO cannot represent as &#xHHHH;\n"
    "               (single-byte charsets) instead of failing on it\n"
    "  -o FILE      write to FILE (- for standard output); when FILE is also\n"
    "               an input, it is replaced only after a successful run\n"
    "  -l           list the charsets, each with its aliases\n"
    "  -h, --help   print this text\n"
    "  --version    print the version\n"
    "\n"
    "Charset names are compared without case and without '-', '_' and\n"
    "spaces (UTF8 and utf_8 are utf-8), and the aliases that -l lists are\n"
    "known. The empty name '' is the registry's own: iso-8859-1's table. A\n"
    "name made only of '-', '_' or spaces names no charset.\n"
    "\n"
    "A failure is reported on standard error, one line each:\n"
    "  wrenfold-conv: NAME: byte OFFSET: MESSAGE\n"
    "with NAME the file (- for standard input) and OFFSET counted from 0 in\n"
    "that file; what was converted before it has been written.\n"
    "\n"
    "Exit status: 0 success; 1 input that could not be converted or read, or\n"
    "output that could not be written; 2 a usage error or an unknown charset.\n";

struct Options {
    std::string From;
    std::string To;
    std::string Output;
    bool HaveFrom = false;
    bool HaveTo = false;
    bool HaveOutput = false;
    bool CharRefs = false;
    bool KeepGoing = false;
    bool List = false;
    bool Help = false;
    bool Version = false;
    // The first of -h, --help, -l and --version, which stand alone.
    std::string Alone;
    std::vector<std::string> Files;
};

// One line on standard error, after what standard output holds.
void Complain(const std::string& line) {
    std::fflush(stdout);
    std::fprintf(stderr, "wrenfold-conv: %s\n", line.c_str());
    std::fflush(stderr);
}

using wrenfold::tools::Printable;
using wrenfold::tools::ShownName;

int UsageError(const std::string& problem) {
    Complain(problem + " (see wrenfold-conv -h)");
    return kExitUsage;
}

// 0 when the options are usable; otherwise the exit status, after the
// message.
int ParseOptions(int argc, char** argv, Options& options) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            options.Files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-f" || arg == "-t" || arg == "-o") {
            if (i + 1 >= argc) return UsageError(arg + ": needs " + (arg == "-o" ? "a file name" : "a charset name"));
            const std::string value = argv[++i];
            if (arg == "-f") {
                options.From = value;
                options.HaveFrom = true;
            } else if (arg == "-t") {
                options.To = value;
                options.HaveTo = true;
            } else {
                options.Output = value;
                options.HaveOutput = true;
            }
        } else if (arg == "--char-refs") {
            options.CharRefs = true;
        } else if (arg == "-c") {
            options.KeepGoing = true;
        } else if (arg == "-l" || arg == "-h" || arg == "--help" || arg == "--version") {
            options.List = options.List || arg == "-l";
            options.Version = options.Version || arg == "--version";
            options.Help = options.Help || (arg != "-l" && arg != "--version");
            if (options.Alone.empty()) options.Alone = arg;
        } else {
            return UsageError(Printable(arg) + ": unknown option");
        }
    }
    if (options.Help || options.List || options.Version) {
        if (argc != 2) return UsageError(options.Alone + ": takes no other arguments");
        return 0;
    }
    if (!options.HaveFrom || !options.HaveTo) return UsageError("-f FROM and -t TO are both needed");
    return 0;
}

// A registry key as -l lists it and messages name it: the empty key as a
// shell takes it.
std::string KeyAsShown(const std::string& key) { return key.empty() ? "''" : key; }

class Converter {
public:
    Converter(const Options& options, std::string fromKey, wrenfold::TBulkConverter& converter,
              TBlockOutputStream& output)
        : Options_(options), FromKey_(std::move(fromKey)), Converter_(converter), Output_(output) {}

    // False when conversion must stop: a failure without -c.
    bool ConvertInput(const std::string& displayName, std::FILE* file) {
        TBlockInputStream input(file);
        // Each input starts the reader's run state anew; the writer's
        // carries on into the next input.
        const bool finished =
            Converter_.ConvertStream(input, Output_, [&](const wrenfold::TConversionFailure& failure) {
                Report(displayName, failure.Offset, wrenfold::FailureText(failure, KeyAsShown(FromKey_)));
                if (failure.Kind == wrenfold::TConversionFailure::TKind::Undecodable)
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
    const Options& Options_;
    const std::string FromKey_;
    wrenfold::TBulkConverter& Converter_;
    TBlockOutputStream& Output_;
    bool Failed_ = false;
    long long Skipped_ = 0;
    long long Dropped_ = 0;
};

// Where the output goes: standard output; a file, written from its start;
// or, when the file is also an input, a new file beside it that takes its
// place only after a successful run, so that no input is cut short before
// it has been read.
class TOutputTarget {
public:
    ~TOutputTarget() {
        if (File_ != nullptr && File_ != stdout) std::fclose(File_);
        if (!Temporary_.empty()) std::remove(Temporary_.c_str());
    }

    // False, after the message, when the output cannot be opened.
    bool Open(const Options& options) {
        if (!options.HaveOutput || options.Output == "-") {
            File_ = stdout;
            Name_ = "standard output";
            return true;
        }
        Name_ = ShownName(options.Output);
        if (!IsAnInput(options.Output, options.Files)) {
            File_ = std::fopen(options.Output.c_str(), "wb");
            if (File_ == nullptr) Complain(Name_ + ": cannot open for writing: " + std::strerror(errno));
            return File_ != nullptr;
        }
        Target_ = wrenfold::platform::ResolvedPath(options.Output);
        // Opening to append changes nothing, but fails where replacing the
        // file would go against its permissions.
        if (std::FILE* probe = std::fopen(Target_.c_str(), "ab")) {
            std::fclose(probe);
        } else {
            Complain(Name_ + ": cannot open for writing: " + std::strerror(errno));
            return false;
        }
        return CreateTemporary();
    }

    std::FILE* File() const { return File_; }
    const std::string& Name() const { return Name_; }

    // Closes the output; a temporary file replaces the target when the run
    // `succeeded` and is removed otherwise. False, after the message, when
    // the output could not be completed.
    bool Finish(bool succeeded) {
        if (File_ == stdout) return true;
        const bool closed = std::fclose(File_) == 0;
        const int error = errno;
        File_ = nullptr;
        if (Temporary_.empty()) {
            if (!closed) Complain(Name_ + ": cannot write: " + std::strerror(error));
            return closed;
        }
        std::string reason = closed ? "" : std::strerror(error);
        if (closed && succeeded && wrenfold::platform::MoveFileOver(Temporary_, Target_, reason)) {
            Temporary_.clear();
            return true;
        }
        std::remove(Temporary_.c_str());
        Temporary_.clear();
        if (!reason.empty()) {
            Complain(Name_ + ": cannot replace: " + reason + "; left as it was");
            return false;
        }
        Complain(Name_ + ": left as it was, since the run failed");
        return true;
    }

private:
    // Only a regular file is replaced: a device or a pipe that is also an
    // input is written to as it is, as `> FILE` would.
    static bool IsAnInput(const std::string& path, const std::vector<std::string>& files) {
        if (!wrenfold::platform::IsRegularFile(path)) return false;
        for (const std::string& file : files) {
            const bool same =
                file == "-" ? wrenfold::platform::StandardInputIsFile(path) : wrenfold::platform::SameFile(file, path);
            if (same) return true;
        }
        return false;
    }

    bool CreateTemporary() {
        const auto slash = Target_.find_last_of(wrenfold::platform::IsWindows() ? "\\/" : "/");
        const std::string folder = slash == std::string::npos ? "" : Target_.substr(0, slash + 1);
        std::string reason;
        for (int n = 0; n < 100; ++n) {
            // Not named after the target, whose name may be as long as the
            // system allows.
            const std::string candidate = folder + ".wrenfold-conv-" + std::to_string(n);
            File_ = wrenfold::platform::CreateNewFile(candidate, reason);
            if (File_ != nullptr) {
                Temporary_ = candidate;
                return true;
            }
        }
        Complain(Name_ + ": cannot make a temporary file beside it: " + reason);
        return false;
    }

    std::FILE* File_ = nullptr;
    std::string Name_;
    std::string Target_;
    std::string Temporary_;
};

void ListCharsets() {
    const wrenfold::TStringList* keys = wrenfold::CharReaders;
    if (keys == nullptr) return;
    for (std::int32_t i = 0; i < keys->Count(); ++i) {
        const std::string& key = keys->Strings(i);
        std::string line = KeyAsShown(key);
        const std::vector<std::string> aliases = wrenfold::conv::AliasesOf(key);
        for (std::size_t a = 0; a < aliases.size(); ++a) {
            if (a == 0)
                line.resize(std::max<std::size_t>(line.size() + 2, 14), ' ');
            else
                line += ' ';
            line += aliases[a];
        }
        std::printf("%s\n", line.c_str());
    }
}

struct TRunResult {
    bool Failed = false;
    long long Skipped = 0;
    long long Dropped = 0;
};

// Every input through one converter into the target's file; the streams and
// the converter are gone before the target is finished.
// `missing` holds, for each input, why it was not there before the output
// was made (0 when it was).
TRunResult ConvertAll(const Options& options, const std::string& fromKey, const std::string& toKey,
                      const TOutputTarget& target, const std::vector<int>& missing) {
    TBlockOutputStream output(target.File());
    std::unique_ptr<wrenfold::TBulkConverter> bulk = wrenfold::TBulkConverter::Create(fromKey, toKey);
    bulk->SetUseCharRefs(options.CharRefs);
    Converter converter(options, fromKey, *bulk, output);

    // An input that the output writes into would be read on into what has
    // been written, and a run would not end before the disk was full.
    auto convert = [&](const std::string& shown, std::FILE* file) {
        if (wrenfold::platform::ReadsBackOutput(file, target.File())) {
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
        } else if (missing[i] != 0 && options.HaveOutput && wrenfold::platform::SameFile(name, options.Output)) {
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
    std::uint8_t held[wrenfold::TBulkConverter::kMinOutput];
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

// For a run that writes only to standard output: 1, after the message, when
// the system refused some of it.
int StandardOutputStatus() {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return kExitOk;
    const int error = errno;
    // A reader that has gone (`-l | head`) wanted no more, and is not told so.
    if (!wrenfold::platform::ReaderHasGone(error)) {
        Complain(std::string("standard output: cannot write: ") + std::strerror(error));
    }
    return kExitInputError;
}

std::optional<std::string> CharsetOrComplain(const std::string& name) {
    std::optional<std::string> key = wrenfold::conv::ResolveCharsetName(name);
    if (!key) Complain("unknown charset '" + Printable(name) + "'");
    return key;
}

int Run(int argc, char** argv) {
    Options options;
    if (const int status = ParseOptions(argc, argv, options); status != 0) return status;
    if (options.Help) {
        std::fputs(kHelp, stdout);
        return StandardOutputStatus();
    }
    if (options.Version) {
        std::printf("wrenfold-conv %s\n", wrenfold::Version());
        return StandardOutputStatus();
    }
    if (options.List) {
        ListCharsets();
        return StandardOutputStatus();
    }

    const std::optional<std::string> fromKey = CharsetOrComplain(options.From);
    if (!fromKey) return kExitUsage;
    const std::optional<std::string> toKey = CharsetOrComplain(options.To);
    if (!toKey) return kExitUsage;

    if (options.Files.empty()) options.Files.emplace_back("-");
    // Making the output can create a file that an input names.
    std::vector<int> missing;
    for (const std::string& name : options.Files) {
        missing.push_back(name == "-" ? 0 : wrenfold::platform::MissingReason(name));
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

}  // namespace

int main(int argc, char** argv) {
    wrenfold::platform::UseBinaryStandardStreams();
    int status = kExitOk;
    try {
        wrenfold::Initialize();
        status = Run(argc, argv);
    } catch (const std::bad_alloc&) {
        Complain("out of memory");
        status = kExitInputError;
    } catch (const std::exception& e) {
        Complain(e.what());
        status = kExitInputError;
    }
    std::fflush(stdout);
    wrenfold::Finalize();
    return status;
}
